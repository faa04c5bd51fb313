#pragma once
// The status menu's model as text, for comparing menus in tests: one item a line, submenus indented,
// "[x]" / "[ ]" for check marks, "(off)" for disabled items and "---" for separators.

#include "core/shell/status_menu.h"

#include <ostream>
#include <string>
#include <vector>

namespace veyra::testing {

inline void print(std::ostream& out, const std::vector<StatusMenuItem>& items, int depth)
{
    for (const auto& i : items) {
        out << std::string(std::size_t(depth) * 2, ' ');
        if (i.isSeparator()) {
            out << "---\n";
            continue;
        }
        if (i.checkable)
            out << (i.checked ? "[x] " : "[ ] ");
        out << i.title << (i.enabled ? "" : " (off)") << "\n";
        print(out, i.children, depth + 1);
    }
}

} // namespace veyra::testing
