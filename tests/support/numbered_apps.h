#pragma once
// Layouts of numbered apps ("/Applications/App 7.app") for the grid's tests.

#include "core/catalog/node.h"

#include <string>

namespace veyra::testing {

inline std::string appPath(int i)
{
    return "/Applications/App " + std::to_string(i) + ".app";
}

inline Layout numberedApps(int count, int from = 0)
{
    Layout nodes;
    for (int i = from; i < from + count; ++i)
        nodes.push_back(Node::app(appPath(i)));
    return nodes;
}

} // namespace veyra::testing
