/*
 * Checks how app names are ordered under a given locale, how a POSIX locale name is mapped for the
 * collator, and which environment variable supplies it. The sorting cases go through sorted(),
 * which wraps plain names in IndexedApp values, sorts them in place and returns the names. They
 * pass the locale explicitly, so they do not rely on the variables that the environment case
 * changes for the whole process.
 */
#include "core/discovery/app_collation.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace veyra;
using V = std::vector<std::string>;

namespace {

V sorted(const V& names, const std::string& locale)
{
    std::vector<IndexedApp> apps;
    // Paths are numbered by input position, so two apps with equal names are still different apps.
    for (std::size_t i = 0; i < names.size(); ++i)
        apps.emplace_back("/p/" + std::to_string(i), names[i]);
    AppCollation::sortByName(apps, locale);
    V out;
    for (const auto& app : apps)
        out.push_back(app.name);
    return out;
}

TEST(AppCollation, PosixLocalesMapToRoot)
{
    const std::pair<const char*, const char*> cases[] = {
        { "C", "" },
        { "POSIX", "" },
        { "C.UTF-8", "" },
        { "", "" },
        { "zh_CN.UTF-8", "zh_CN.UTF-8" },
        { "de_DE@euro", "de_DE@euro" },
    };
    for (const auto& [posix, icu] : cases)
        EXPECT_EQ(AppCollation::icuLocaleFor(posix), icu) << posix;
}

TEST(AppCollation, EnvironmentOrderOfVariables)
{
    ::setenv("LANG", "sv_SE.UTF-8", 1);
    ::setenv("LC_COLLATE", "de_DE.UTF-8", 1);
    ::setenv("LC_ALL", "", 1);
    // An empty LC_ALL counts as not set, so LC_COLLATE is next in line and beats LANG.
    EXPECT_EQ(AppCollation::environmentLocale(), "de_DE.UTF-8");
    ::setenv("LC_ALL", "C", 1);
    // "C" does win over LC_COLLATE here, and comes back already mapped to the root collation.
    EXPECT_EQ(AppCollation::environmentLocale(), "");
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_COLLATE");
    EXPECT_EQ(AppCollation::environmentLocale(), "sv_SE.UTF-8");
}

TEST(AppCollation, CaseIgnoredAccentsCountDigitsByValue)
{
    EXPECT_EQ(sorted({ "Zed", "app 10", "App 2" }, ""), (V { "App 2", "app 10", "Zed" }));
    EXPECT_EQ(
        sorted({ "Résumé", "resume", "Resume", "rest" }, ""), (V { "rest", "resume", "Resume", "Résumé" }));
    // 9 and 09 have the same value, so those two stay in input order, and 10 follows both.
    EXPECT_EQ(sorted({ "v1.10", "v1.9", "v1.09" }, ""), (V { "v1.9", "v1.09", "v1.10" }));
}

TEST(AppCollation, TheLocaleDecidesChineseOrder)
{
    // Root puts Latin first and Han by code point (中 U+4E2D before 阿 U+963F); Chinese puts Han first,
    // by pinyin (a before zhong).
    EXPECT_EQ(sorted({ "阿里", "中文", "Bear" }, ""), (V { "Bear", "中文", "阿里" }));
    EXPECT_EQ(sorted({ "中文", "Bear", "阿里" }, "zh_CN.UTF-8"), (V { "阿里", "中文", "Bear" }));
    // Swedish puts ä after z.
    EXPECT_EQ(sorted({ "ärm", "zebra" }, "sv_SE.UTF-8"), (V { "zebra", "ärm" }));
    EXPECT_EQ(sorted({ "ärm", "zebra" }, ""), (V { "ärm", "zebra" }));
}

TEST(AppCollation, NamesThatAreNotUtf8StillSort)
{
    // Only the count is checked: no name may be lost, but the place of a malformed one is left
    // open.
    EXPECT_EQ(sorted({ "b", "a\xff" }, "").size(), 2u);
}

} // namespace
