#include "core/shell/command_line.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

CommandLine parse(std::vector<std::string> args)
{
    args.insert(args.begin(), "/usr/bin/veyra");
    return CommandLine::parse(args);
}

TEST(CommandLineTest, OptionsInAnyOrder)
{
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
    const auto plain = parse({});
    EXPECT_EQ(plain.snapshot, std::nullopt);
    EXPECT_EQ(plain.snapshotWidth, 1440);
    EXPECT_EQ(plain.snapshotHeight, 900);
}

TEST(CommandLineTest, TheLoginMarkerCountsAsQuiet)
{
    const auto login = parse({ "--login" });
    EXPECT_TRUE(login.login);
    EXPECT_FALSE(login.quiet);
    EXPECT_TRUE(login.isQuiet());
    EXPECT_TRUE(parse({ "--quiet" }).isQuiet());
    EXPECT_FALSE(parse({ "--toggle" }).isQuiet());
    EXPECT_FALSE(parse({}).login);
    // Only the exact marker: the program path and look-alikes are not it.
    EXPECT_FALSE(CommandLine::parse(std::vector<std::string> { "--login" }).login);
    EXPECT_FALSE(parse({ "--login=yes", "--Login" }).isQuiet());
}

TEST(CommandLineTest, UnknownOptionsAreErrorsWithTheUsage)
{
    for (const auto& args : std::vector<std::vector<std::string>> {
             { "--whatever" }, { "--quiet", "--toggl" }, { "--help=yes" }, { "--" } }) {
        const auto c = parse(args);
        EXPECT_TRUE(c.usageError) << args.back();
        EXPECT_NE(c.error.find(args.back()), std::string::npos) << c.error;
    }
    // Qt's own single-dash options, plain arguments and the check mode's option pass.
    for (const auto& args :
        std::vector<std::vector<std::string>> { { "-platform", "offscreen" }, { "file.txt" }, { "--check" } })
        EXPECT_TRUE(parse(args).error.empty()) << args[0];
}

TEST(CommandLineTest, HelpVersionAndTheLayoutTransfers)
{
    EXPECT_TRUE(parse({ "--help" }).help);
    EXPECT_TRUE(parse({ "-h" }).help);
    EXPECT_TRUE(parse({ "--version" }).version);
    EXPECT_EQ(parse({ "--export-layout", "out.json" }).exportLayout, "out.json");
    EXPECT_EQ(parse({ "--import-layout", "in.json" }).importLayout, "in.json");
    for (const char* option : { "--export-layout", "--import-layout" }) {
        const auto c = parse({ option });
        EXPECT_FALSE(c.error.empty()) << option;
        EXPECT_FALSE(c.usageError) << option;
    }
    EXPECT_NE(std::string(CommandLine::usage()).find("--import-layout FILE"), std::string::npos);
}

TEST(CommandLineTest, MissingOrBadValuesAreErrors)
{
    for (const auto& args : std::vector<std::vector<std::string>> { { "--snapshot" }, { "--size", "big" },
             { "--snapshot", "a.png", "--size" }, { "--appearance", "Dark" }, { "--search" } })
        EXPECT_FALSE(parse(args).error.empty()) << args[0];
}

TEST(CommandLineTest, Sizes)
{
    EXPECT_EQ(parseSize("1440x900"), std::make_pair(1440, 900));
    EXPECT_EQ(parseSize("1X1"), std::make_pair(1, 1));
    for (const char* bad :
        { "", "x", "0x10", "10x0", "-5x10", "10x", "10 x 10", "99999x10", "10x10x10", "1e3x10" })
        EXPECT_EQ(parseSize(bad), std::nullopt) << bad;
}

} // namespace
} // namespace veyra
