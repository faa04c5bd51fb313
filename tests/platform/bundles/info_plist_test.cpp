/*
 * Exercises the property list reader with whole bundles on disk and with bytes handed straight to
 * its parsers. The first tests build small bundles in a temporary folder and read them in XML,
 * binary and strings form, where anything unusable must come back as absent rather than as an
 * error. The later ones skip the disk: they damage valid input at random, or build binary lists by
 * hand, to show that nesting, sharing and loops are refused while ordinary lists still read.
 */
#include "platform/bundles/info_plist.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>

using namespace veyra;
namespace fs = std::filesystem;

namespace {

// The version is an integer on purpose, for the test that values of other types are not turned
// into strings.
constexpr const char* xmlPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>com.example.Notes</string>
<key>CFBundleName</key><string>便笺</string>
<key>CFBundleVersion</key><integer>12</integer>
</dict></plist>)";

// The dictionary takes over the nodes put into it, so freeing it frees them too, while the
// serialized buffer needs its own free. The string is built with an explicit length because binary
// lists contain zero bytes.
std::string binaryPlist()
{
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "CFBundleIdentifier", plist_new_string("com.example.Binary"));
    plist_dict_set_item(dict, "LSUIElement", plist_new_bool(1));
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(dict, &bytes, &length);
    std::string out(bytes, length);
    std::free(bytes);
    plist_free(dict);
    return out;
}

// Gives each test an empty folder. The process id in its name keeps test programs running at the
// same time apart, and SetUp first removes whatever an aborted run with the same id left behind.
class InfoPlistTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("veyra-plist-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // Without info the bundle has no Info.plist at all; an empty string instead writes a file of
    // zero bytes. Returns the bundle's path, as InfoPlist::read expects it.
    std::string bundle(const std::string& name, const std::optional<std::string>& info)
    {
        const auto path = root / name;
        fs::create_directories(path / "Contents");
        if (info)
            write(path / "Contents/Info.plist", *info);
        return path.string();
    }
    static void write(const fs::path& file, const std::string& bytes)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    fs::path root;
};

TEST_F(InfoPlistTest, ReadsXmlAndBinaryStrings)
{
    const auto xml = InfoPlist::read(bundle("X.app", xmlPlist));
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->string("CFBundleIdentifier"), "com.example.Notes");
    EXPECT_EQ(xml->string("CFBundleName"), "便笺");

    const auto bin = InfoPlist::read(bundle("B.app", binaryPlist()));
    ASSERT_TRUE(bin);
    EXPECT_EQ(bin->string("CFBundleIdentifier"), "com.example.Binary");
}

TEST_F(InfoPlistTest, NonStringAndMissingKeysReadAsAbsent)
{
    const auto xml = InfoPlist::read(bundle("X.app", xmlPlist));
    ASSERT_TRUE(xml);
    // The integer 12 is not converted to "12".
    EXPECT_FALSE(xml->string("CFBundleVersion"));
    EXPECT_FALSE(xml->string("Nope"));
    EXPECT_FALSE(xml->string(nullptr));
    const auto bin = InfoPlist::read(bundle("B.app", binaryPlist()));
    ASSERT_TRUE(bin);
    EXPECT_FALSE(bin->string("LSUIElement"));
}

TEST_F(InfoPlistTest, BadFilesReadAsAbsent)
{
    // Each row fails at another stage: no file, no bytes, no known format, a binary list without
    // the trailer at its end, a list whose top is not a dictionary, and XML that breaks off.
    const struct {
        const char* name;
        std::optional<std::string> bytes;
    } cases[] = {
        { "missing.app", std::nullopt },
        { "empty.app", std::string() },
        { "garbage.app", std::string("\x01\x02 not a plist \xff") },
        { "truncated-binary.app", binaryPlist().substr(0, 20) },
        { "array-top.app", "<plist version=\"1.0\"><array><string>x</string></array></plist>" },
        { "broken-xml.app", "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>x" },
    };
    for (const auto& c : cases)
        EXPECT_FALSE(InfoPlist::read(bundle(c.name, c.bytes))) << c.name;
}

TEST_F(InfoPlistTest, OversizedFileReadsAsAbsent)
{
    const auto path = bundle("Huge.app", std::nullopt);
    {
        // The inner block closes the stream, so the XML has reached the file before its size is
        // changed below.
        std::ofstream out(path + "/Contents/Info.plist", std::ios::binary);
        out << xmlPlist;
    }
    // Enlarging fills the added part with zero bytes, so no 50 MiB string has to be built in
    // memory.
    fs::resize_file(path + "/Contents/Info.plist", 50 * 1024 * 1024);
    EXPECT_FALSE(InfoPlist::read(path));
}

TEST_F(InfoPlistTest, DirectoryOrFifoInPlaceOfTheFileReadsAsAbsent)
{
    const auto dir = bundle("Dir.app", std::nullopt);
    fs::create_directories(dir + "/Contents/Info.plist");
    EXPECT_FALSE(InfoPlist::read(dir));

    const auto fifo = bundle("Fifo.app", std::nullopt);
    // Opening a FIFO for reading normally waits until someone writes to it. Nobody does here, so a
    // reader that simply opened the path would hang instead of failing.
    ASSERT_EQ(::mkfifo((fifo + "/Contents/Info.plist").c_str(), 0600), 0);
    EXPECT_FALSE(InfoPlist::read(fifo));
}

TEST_F(InfoPlistTest, LocalizedStringsInEveryForm)
{
    const auto path = bundle("L.app", xmlPlist);
    // Mixes both comment styles with quoted and unquoted keys and values.
    const std::string utf8
        = "/* comment */\nCFBundleDisplayName = \"记事本\";\n// line\n\"CFBundleName\" = Notes;\n";
    write(path + "/Contents/Resources/zh_CN.lproj/InfoPlist.strings", utf8);
    // There is no fr.lproj yet, so the search moves on to the second language.
    auto zh = InfoPlist::readLocalized(path, { "fr", "zh_CN" });
    ASSERT_TRUE(zh);
    EXPECT_EQ(zh->string("CFBundleDisplayName"), "记事本");
    EXPECT_EQ(zh->string("CFBundleName"), "Notes");

    // UTF-16 little endian with a byte-order mark, as editors save them.
    std::string utf16 = "\xFF\xFE";
    // Adding a zero byte to each ASCII character gives its UTF-16 little endian form. The doubled
    // backslash leaves the escape itself in the file, for the parser to turn into "é".
    for (char c : std::string("\"CFBundleDisplayName\" = \"Caf\\U00e9\";"))
        utf16 += std::string { c, '\0' };
    write(path + "/Contents/Resources/fr.lproj/InfoPlist.strings", utf16);
    auto fr = InfoPlist::readLocalized(path, { "fr" });
    ASSERT_TRUE(fr);
    EXPECT_EQ(fr->string("CFBundleDisplayName"), "Café");

    // A strings file may also hold a binary property list; its content decides, not its name.
    write(path + "/Contents/Resources/de.lproj/InfoPlist.strings", binaryPlist());
    auto de = InfoPlist::readLocalized(path, { "de" });
    ASSERT_TRUE(de);
    EXPECT_EQ(de->string("CFBundleIdentifier"), "com.example.Binary");

    EXPECT_FALSE(InfoPlist::readLocalized(path, { "ja", "ko" }));
}

TEST(InfoPlistStrings, MalformedTextIsAbsent)
{
    // In turn: a missing closing quote, a missing semicolon, a missing key and a missing closing
    // brace.
    for (const char* text : { "key = \"unterminated;", "key = value", "= value;", "{ a = b; " })
        EXPECT_FALSE(InfoPlist::parseStrings(text)) << text;
    // Empty text is a valid table without entries, which differs from absent, and the outer braces
    // are optional.
    EXPECT_TRUE(InfoPlist::parseStrings(""));
    EXPECT_TRUE(InfoPlist::parseStrings("{ a = b; }"));
}

TEST(InfoPlistLanguages, LocaleNamesGiveFolderCandidates)
{
    using V = std::vector<std::string>;
    // Candidates run from the most exact name to the most general, in both separator styles, with
    // encoding and modifier removed. Chinese regions add their script: Hans for CN, Hant for TW.
    // The C locale and an empty name mean English, then Base.
    EXPECT_EQ(InfoPlist::languagesFor("zh_CN.UTF-8"), (V { "zh_CN", "zh-CN", "zh-Hans", "zh" }));
    EXPECT_EQ(InfoPlist::languagesFor("zh_TW"), (V { "zh_TW", "zh-TW", "zh-Hant", "zh" }));
    EXPECT_EQ(InfoPlist::languagesFor("de_DE@euro"), (V { "de_DE", "de-DE", "de" }));
    EXPECT_EQ(InfoPlist::languagesFor("en_US.UTF-8"), (V { "en_US", "en-US", "en", "English" }));
    EXPECT_EQ(InfoPlist::languagesFor("C"), (V { "en", "English", "Base" }));
    EXPECT_EQ(InfoPlist::languagesFor(""), (V { "en", "English", "Base" }));
}

} // namespace

namespace {

// Damaged copies of valid files: every one parses or reads as absent, and none crashes (the sanitizer
// build turns a stray read into a failure).
TEST(InfoPlistDamage, MutatedBytesNeverCrash)
{
    // The fixed seed repeats the same damage on every run, so a failure can be reproduced.
    std::mt19937 random(20240501);
    const std::string originals[] = { binaryPlist(), xmlPlist, "\"CFBundleDisplayName\" = \"Caf\\U00e9\";" };
    int parsed = 0;
    for (const auto& original : originals) {
        for (int round = 0; round < 3000; ++round) {
            std::string bytes = original;
            // One to four bytes are overwritten, and about one copy in eight is also cut short by
            // at least one byte.
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int f = 0; f < flips; ++f)
                bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
            if (random() % 8 == 0)
                bytes.resize(random() % bytes.size());
            // Every copy goes through both parsers, whichever format it started as.
            parsed += InfoPlist::parse(bytes).has_value();
            parsed += InfoPlist::parseStrings(bytes).has_value();
        }
    }
    // Some copies must still parse; otherwise the loop would prove nothing beyond early rejection.
    EXPECT_GT(parsed, 0);
}

} // namespace

namespace {

// A binary property list written by hand: objects given as raw bytes, references and offsets four
// bytes wide, object 0 on top.
std::string handBinary(const std::vector<std::string>& objects)
{
    // Appends the lowest n bytes of v with the highest first, the byte order of the format: the
    // value 258 in four bytes becomes 00 00 01 02.
    auto be = [](std::string& s, std::uint64_t v, int n) {
        for (int i = n - 1; i >= 0; --i)
            s += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const auto& object : objects) {
        // An offset counts from the start of the file, so the eight header bytes are included and
        // it has to be taken before the object is appended.
        offsets.push_back(out.size());
        out += object;
    }
    const std::uint64_t table = out.size();
    for (auto offset : offsets)
        be(out, offset, 4);
    // The trailer is 32 bytes: six zeros, the width of an offset, the width of a reference, then
    // object count, top object and start of the offset table in eight bytes each. Readers find
    // everything else from here, so both widths must match what be and ref write.
    out += std::string(6, '\0');
    out += '\x04';
    out += '\x04';
    be(out, objects.size(), 8);
    be(out, 0, 8);
    be(out, table, 8);
    return out;
}

// An object reference, four bytes with the highest first, matching the width given in the trailer.
std::string ref(std::uint32_t index)
{
    std::string out;
    for (int i = 3; i >= 0; --i)
        out += static_cast<char>((index >> (8 * i)) & 0xff);
    return out;
}

// Top: { "CFBundleIdentifier": "id", "x": object 4 }; objects from 4 on are the caller's.
std::vector<std::string> dictOver(std::vector<std::string> rest)
{
    // A dictionary lists all its key references before its values, hence 1, 3 and then 2, 4. The
    // long key carries its length separately, 0x12 for 18 characters. Its literal is split because
    // the "C" that follows is a hex digit and would become part of the escape.
    std::vector<std::string> objects = { "\xD2" + ref(1) + ref(3) + ref(2) + ref(4),
        "\x5F\x10\x12"
        "CFBundleIdentifier",
        "\x52id", "\x51x" };
    objects.insert(objects.end(), rest.begin(), rest.end());
    return objects;
}

TEST(InfoPlistHostile, HandWrittenBinaryIsRead)
{
    // Object 4 is an empty array here. This shows that the hand-built layout is valid, so the
    // refusals below come from the structure and not from a mistake in the builder.
    const auto list = InfoPlist::parse(handBinary(dictOver({ std::string("\xA0") })));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->string("CFBundleIdentifier"), "id");
}

TEST(InfoPlistHostile, DeepNestingReadsAsAbsent)
{
    std::string xml
        = "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>id</string><key>x</key>";
    for (int i = 0; i < 250000; ++i)
        xml += "<array>";
    for (int i = 0; i < 250000; ++i)
        xml += "</array>";
    xml += "</dict></plist>";
    // Makes sure that the depth is what gets refused, not the size of the text.
    ASSERT_LE(xml.size(), InfoPlist::maxFileBytes);
    EXPECT_FALSE(InfoPlist::parse(xml));

    std::vector<std::string> chain;
    constexpr std::uint32_t levels = 200000;
    // Entry i of the chain is object 4 + i, so an array pointing to 5 + i holds the next level;
    // the last one is empty and ends the chain.
    for (std::uint32_t i = 0; i < levels; ++i)
        chain.push_back(i + 1 < levels ? "\xA1" + ref(5 + i) : std::string("\xA0"));
    EXPECT_FALSE(InfoPlist::parse(handBinary(dictOver(chain))));
}

TEST(InfoPlistHostile, SharedObjectsThatWouldExpandReadAsAbsent)
{
    // Sixty levels of arrays holding the next level twice: a kilobyte that would expand to 2^60 nodes.
    std::vector<std::string> levels;
    // Both references in a level name the same next object. Level 59 points to object 64, the
    // empty array added after the loop.
    for (std::uint32_t i = 0; i < 60; ++i)
        levels.push_back("\xA2" + ref(5 + i) + ref(5 + i));
    levels.push_back("\xA0");
    EXPECT_FALSE(InfoPlist::parse(handBinary(dictOver(levels))));
}

TEST(InfoPlistHostile, ReferenceLoopReadsAsAbsent)
{
    // Object 4 is an array whose only element is object 4 itself, so following references would
    // never end.
    EXPECT_FALSE(InfoPlist::parse(handBinary(dictOver({ "\xA1" + ref(4) }))));
}

TEST(InfoPlistHostile, OrdinaryNestingStillReads)
{
    // The counterpart to the refusals above: twenty nested arrays, each with an empty dictionary
    // beside the next level, must stay within whatever depth limit applies.
    std::string xml
        = "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>id</string><key>x</key>";
    for (int i = 0; i < 20; ++i)
        xml += "<array><dict/>";
    for (int i = 0; i < 20; ++i)
        xml += "</array>";
    xml += "</dict></plist>";
    EXPECT_EQ(InfoPlist::parse(xml)->string("CFBundleIdentifier"), "id");
}

} // namespace
