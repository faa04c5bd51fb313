/*
 * Checks how the arguments of a start are turned into a CommandLine value: which options set which
 * field, what is left at its default, and what is refused. A refused argument does not throw but
 * leaves a text in error and sets usageError, so the tests read the result after each parse.
 * Options of Qt have to pass through without an error, together with their values. parseSize() is
 * tested on its own at the end.
 */
#include "core/shell/command_line.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

// The first entry is taken for the program's path and skipped, so the tests list only what follows
// it.
CommandLine parse(std::vector<std::string> args)
{
    args.insert(args.begin(), "/usr/bin/veyra");
    return CommandLine::parse(args);
}

TEST(CommandLineTest, OptionsInAnyOrder)
{
    // The size comes before the snapshot it belongs to, so an option may not depend on one that
    // was read earlier.
    const auto c = parse({ "--size", "800x600", "--quiet", "--snapshot", "out.png", "--appearance", "light",
        "--search", "微信" });
    EXPECT_TRUE(c.error.empty());
    EXPECT_TRUE(c.quiet);
    EXPECT_FALSE(c.toggle);
    EXPECT_EQ(c.snapshot, "out.png");
    EXPECT_EQ(c.snapshotWidth, 800);
    EXPECT_EQ(c.snapshotHeight, 600);
    EXPECT_EQ(c.appearance, AppearanceMode::light);
    EXPECT_EQ(c.search, "微信");
    EXPECT_TRUE(parse({ "--toggle" }).toggle);
    EXPECT_TRUE(parse({ "--preview" }).preview);
    // Without options the snapshot is absent, yet its size already holds 1440 by 900, so a
    // snapshot asked for without --size has one.
    const auto plain = parse({});
    EXPECT_EQ(plain.snapshot, std::nullopt);
    EXPECT_EQ(plain.snapshotWidth, 1440);
    EXPECT_EQ(plain.snapshotHeight, 900);
}

TEST(CommandLineTest, TheLoginMarkerCountsAsQuiet)
{
    const auto login = parse({ "--login" });
    EXPECT_TRUE(login.login);
    // The two flags stay apart, so a start at login can still be told from a quiet one. Code that
    // wants to know whether to stay quiet has to ask isQuiet(), which joins them.
    EXPECT_FALSE(login.quiet);
    EXPECT_TRUE(login.isQuiet());
    EXPECT_TRUE(parse({ "--quiet" }).isQuiet());
    EXPECT_FALSE(parse({ "--toggle" }).isQuiet());
    EXPECT_FALSE(parse({}).login);
    // Only the exact marker: the program path and look-alikes are not it.
    EXPECT_FALSE(CommandLine::parse(std::vector<std::string> { "--login" }).login);
    EXPECT_FALSE(parse({ "--login=yes", "--Login" }).isQuiet());
}

TEST(CommandLineTest, WhatCannotBeFollowedIsAnErrorWithTheUsage)
{
    // Unknown options of either kind, plain arguments, and options that lack their value.
    struct Case {
        std::vector<std::string> args;
        // Part of the message and not all of it, so most rows only demand that the message names
        // the argument at fault.
        const char* said; // in the error
    } cases[] = {
        { { "--whatever" }, "--whatever" },
        { { "--quiet", "--toggl" }, "--toggl" },
        { { "--help=yes" }, "--help=yes" },
        { { "--" }, "--" },
        { { "-x" }, "unknown option -x" },
        { { "bogus" }, "unexpected argument bogus" },
        { { "--quiet", "file.txt" }, "file.txt" },
        { { "--export-layout" }, "--export-layout needs a file name" },
        { { "--import-layout" }, "--import-layout needs a file name" },
        { { "--snapshot" }, "--snapshot needs a file name" },
        { { "--size", "big" }, "--size" },
        { { "--snapshot", "a.png", "--size" }, "--size" },
        { { "--appearance", "Dark" }, "--appearance" },
        { { "--search" }, "--search" },
        { { "-platform" }, "-platform needs a value" },
    };
    // An option that comes last without its value is refused even when valid ones stand before it,
    // as in the row with a.png. The rows are not empty, so back() has something to name.
    for (const auto& c : cases) {
        const auto line = parse(c.args);
        EXPECT_TRUE(line.usageError) << c.args.back();
        EXPECT_NE(line.error.find(c.said), std::string::npos) << line.error;
    }
    // Qt's own options (with their values), and the check mode's option, pass.
    for (const auto& args : std::vector<std::vector<std::string>> { { "-platform", "offscreen" },
             { "-style", "fusion", "-reverse" }, { "-style=fusion" }, { "--check", "--quiet" } }) {
        // The value after -platform or -style must be taken along with it. Otherwise fusion would
        // be refused as a plain argument, like bogus above.
        const auto line = parse(args);
        EXPECT_TRUE(line.error.empty()) << args[0] << ": " << line.error;
    }
    // The program's own options are still read after one of Qt's and its value.
    EXPECT_TRUE(parse({ "-platform", "offscreen", "--quiet" }).quiet);
}

TEST(CommandLineTest, HelpVersionAndTheLayoutTransfers)
{
    EXPECT_TRUE(parse({ "--help" }).help);
    EXPECT_TRUE(parse({ "-h" }).help);
    EXPECT_TRUE(parse({ "--version" }).version);
    EXPECT_TRUE(parse({ "-v" }).version);
    EXPECT_EQ(parse({ "--export-layout", "out.json" }).exportLayout, "out.json");
    EXPECT_EQ(parse({ "--import-layout", "in.json" }).importLayout, "in.json");
    // The usage text has to name the short forms and the file argument too, so it cannot fall
    // behind what the parser accepts.
    const std::string usage = CommandLine::usage();
    for (const char* documented : { "--import-layout FILE", "-h", "-v" })
        EXPECT_NE(usage.find(documented), std::string::npos) << documented;
}

TEST(CommandLineTest, Sizes)
{
    // The separator may be a small or a capital x, and 1 by 1 is still a valid size.
    EXPECT_EQ(parseSize("1440x900"), std::make_pair(1440, 900));
    EXPECT_EQ(parseSize("1X1"), std::make_pair(1, 1));
    // The whole text must be two plain positive numbers. Zero, a sign, blanks, an exponent, a
    // third part and a missing side are refused, and so is 99999, which has the right form but is
    // too large.
    for (const char* bad :
        { "", "x", "0x10", "10x0", "-5x10", "10x", "10 x 10", "99999x10", "10x10x10", "1e3x10" })
        EXPECT_EQ(parseSize(bad), std::nullopt) << bad;
}

} // namespace
} // namespace veyra
