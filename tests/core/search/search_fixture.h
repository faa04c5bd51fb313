#pragma once
// What the search tests share: each test in a locale of its choosing with a clean cache, and apps named
// by their paths "/apps/<name>.app".

#include "core/search/search_rank.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace veyra::testing {

class SearchTest : public ::testing::Test {
protected:
    explicit SearchTest(const char* locale)
        : locale(locale)
    {
    }
    void SetUp() override
    {
        ::setenv("LC_ALL", locale, 1);
        SearchRank::clearCache();
    }
    void TearDown() override { ::unsetenv("LC_ALL"); }

private:
    const char* locale;
};

inline std::vector<SearchRank::NamedPath> apps(std::initializer_list<const char*> names)
{
    std::vector<SearchRank::NamedPath> out;
    for (const char* name : names)
        out.push_back({ std::string("/apps/") + name + ".app", name });
    return out;
}

inline std::vector<std::string> paths(std::initializer_list<const char*> names)
{
    std::vector<std::string> out;
    for (const char* name : names)
        out.push_back(std::string("/apps/") + name + ".app");
    return out;
}

inline std::vector<std::string> search(
    const std::vector<SearchRank::NamedPath>& named, std::string_view query)
{
    return SearchRank::filter(named, query, {}, {}, {});
}

} // namespace veyra::testing
