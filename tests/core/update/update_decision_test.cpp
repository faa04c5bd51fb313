/*
 * Follows an update manifest from its JSON text to what the user sees. UpdateManifest::parse picks
 * out the members, UpdateDecision::judge compares the version with the running one and settles
 * page, download and signature, and alertFor and actionFor turn that decision into texts, buttons
 * and actions. Most tests go through the local judge helper, so they exercise parsing and judging
 * together; the address checks and the notes excerpt are also called directly.
 */
#include "core/update/update_decision.h"
#include "core/update/update_manifest.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

using Kind = LatestDecision::Kind;
// The fallback page given to each judge call below; a decision carries it whenever the manifest
// names no usable page of its own.
const std::string page = "https://veyra.example/";

// Fills in an ordinary case, version 1.2.0 running and able to install, so that a test spells out
// only what it changes.
LatestDecision judge(
    const std::string& body, std::optional<std::string> running = "1.2.0", bool canInstall = true)
{
    return UpdateDecision::judge(body, running, page, canInstall);
}

std::string repeat(const std::string& unit, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += unit;
    return out;
}

TEST(UpdateManifestTest, MembersAndTheirFallbacks)
{
    // Here tag_name, body and downloadUrl stand in for version, notes and url, and the unknown
    // member "extra" does no harm.
    const auto m = UpdateManifest::parse(R"({"tag_name":"v2","body":"b","downloadUrl":"https://x/a.zip",
        "page":"https://x/p","signature":"c2ln","releaseSignature":"cmVs","extra":[1,2]})");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->version, "v2");
    EXPECT_EQ(m->notes, "b");
    EXPECT_EQ(m->url, "https://x/a.zip");
    EXPECT_EQ(m->page, "https://x/p");
    EXPECT_EQ(m->signature, "c2ln");
    EXPECT_EQ(m->releaseSignature, "cmVs");

    // The first key wins when both are strings; a first key of another type falls through.
    const auto both = UpdateManifest::parse(
        R"({"version":"1","tag_name":"2","notes":"n","body":"b","url":3,"downloadUrl":"https://y/"})");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->version, "1");
    EXPECT_EQ(both->notes, "n");
    // "url" holds the number 3, so the string under "downloadUrl" is taken.
    EXPECT_EQ(both->url, "https://y/");
    EXPECT_EQ(both->page, std::nullopt);
    EXPECT_EQ(both->signature, std::nullopt);
}

TEST(UpdateManifestTest, UnreadableBodies)
{
    // A readable body is a JSON object with a string under "version" or "tag_name". A "name" does
    // not count, and the last body lacks its closing brace.
    for (const char* body : { "", "not json", "[]", "\"1.0\"", "{}", R"({"version":2})",
             R"({"tag_name":null})", R"({"name":"1.0"})", "{\"version\":\"1.0\"" })
        EXPECT_EQ(UpdateManifest::parse(body), std::nullopt) << body;
}

TEST(UpdateDecisionTest, VersionsAgainstTheRunningCopy)
{
    // Version parts compare as numbers, so 1.10 is above 1.9. A leading v in either case and
    // surrounding white space, here a JSON-escaped line break, make no difference.
    const struct {
        const char* body;
        std::optional<std::string> running;
        Kind kind;
    } cases[] = {
        { R"({"version":"v1.2.0"})", "1.2.0", Kind::upToDate },
        { R"({"version":"1.10"})", "1.9", Kind::newer },
        { R"({"version":"1.9"})", "1.10", Kind::upToDate },
        { R"({"tag_name":"v1.3"})", "1.2.0", Kind::newer },
        { R"({"version":" 1.2.1\n"})", "V1.2.0", Kind::newer },
        { R"({"version":"0.1"})", std::nullopt, Kind::newer }, // no running version reads as "0"
        { R"({"notes":"only notes"})", "1.0", Kind::unreadable },
    };
    for (const auto& c : cases)
        EXPECT_EQ(judge(c.body, c.running).kind, c.kind) << c.body;
}

TEST(UpdateDecisionTest, LowerCaseVPrefixedSameVersionIsUpToDate)
{
    const auto d = judge(R"({"version":"v1.2.0"})", "1.2.0");
    // The second argument says whether the user asked for the check; without that, only a newer
    // version is worth an alert.
    const auto interactive = UpdateDecision::alertFor(d, true);
    ASSERT_TRUE(interactive);
    EXPECT_EQ(interactive->message, "已是最新版本");
    EXPECT_EQ(interactive->informative, "当前版本 1.2.0。");
    // A silent check that finds nothing newer shows nothing.
    EXPECT_EQ(UpdateDecision::alertFor(d, false), std::nullopt);
}

TEST(UpdateDecisionTest, NeitherVersionKeyIsReportedOnlyWhenAsked)
{
    // There is a download address but no version to compare, so the decision is unreadable and a
    // silent check keeps quiet.
    const auto d = judge(R"({"url":"https://x/a.zip"})");
    const auto alert = UpdateDecision::alertFor(d, true);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, "更新");
    EXPECT_EQ(alert->informative, "无法解析更新信息");
    EXPECT_EQ(UpdateDecision::alertFor(d, false), std::nullopt);
}

TEST(UpdateDecisionTest, NewerVersionButtonsAndWhatTheyDo)
{
    // Each row gives the button titles and the actions behind response codes 1000, 1001 and 1002,
    // which count the buttons from the first. The download button needs both a usable address and
    // permission to install. Without it the other buttons move up one place, so 1000 then opens
    // the page, and 1002, which no longer has a button, still means later.
    const struct {
        const char* body;
        bool canInstall;
        std::vector<std::string> buttons;
        UpdateAction first, second, third;
    } cases[] = {
        { R"({"version":"2","url":"https://x/a.zip"})", true, { "下载并安装", "打开产品页", "稍后" },
            UpdateAction::download, UpdateAction::openPage, UpdateAction::later },
        { R"({"version":"2"})", true, { "打开产品页", "稍后" }, UpdateAction::openPage, UpdateAction::later,
            UpdateAction::later },
        { R"({"version":"2","url":"not a url"})", true, { "打开产品页", "稍后" }, UpdateAction::openPage,
            UpdateAction::later, UpdateAction::later },
        // A package install, or a build without keys, only points at the product page.
        { R"({"version":"2","url":"https://x/a.zip"})", false, { "打开产品页", "稍后" },
            UpdateAction::openPage, UpdateAction::later, UpdateAction::later },
    };
    for (const auto& c : cases) {
        const auto d = judge(c.body, "1.2.0", c.canInstall);
        // Unlike the other outcomes, a newer version is announced in a silent check as well, with
        // the same text and buttons.
        for (const bool interactive : { true, false }) {
            const auto alert = UpdateDecision::alertFor(d, interactive);
            ASSERT_TRUE(alert) << c.body;
            EXPECT_EQ(alert->message, "发现新版本 2");
            EXPECT_EQ(alert->informative, "当前版本 1.2.0。");
            EXPECT_EQ(alert->buttons, c.buttons) << c.body;
        }
        EXPECT_EQ(UpdateDecision::actionFor(d, 1000), c.first) << c.body;
        EXPECT_EQ(UpdateDecision::actionFor(d, 1001), c.second) << c.body;
        EXPECT_EQ(UpdateDecision::actionFor(d, 1002), c.third) << c.body;
    }
}

TEST(UpdateDecisionTest, PageFromTheManifestWhenValid)
{
    EXPECT_EQ(judge(R"({"version":"2","page":"https://x/news"})").page, "https://x/news");
    // A relative address, a number and a file address each fall back to the default page.
    EXPECT_EQ(judge(R"({"version":"2","page":"news"})").page, page);
    EXPECT_EQ(judge(R"({"version":"2","page":7})").page, page);
    EXPECT_EQ(judge(R"({"version":"2","page":"file:///home/u/.bashrc"})").page, page);
    // An address that may not be downloaded is dropped on its own, and the rest of the decision
    // stands.
    EXPECT_FALSE(judge(R"({"version":"2","url":"smb://host/Veyra.zip"})").download);
    EXPECT_EQ(judge(R"({"version":"2"})").page, page);
}

TEST(UpdateDecisionTest, NotesFollowAfterTwoLineBreaks)
{
    // "notes" wins over "body" and is trimmed before it is attached. In the raw string the \n is a
    // JSON escape, which becomes a line break only when parsed.
    const auto d = judge(R"({"version":"2","notes":"  修复了若干问题\n","body":"ignored"})");
    EXPECT_EQ(UpdateDecision::alertFor(d, false)->informative, "当前版本 1.2.0。\n\n修复了若干问题");
    // Notes of nothing but white space count as none, so the text must not end in two stray line
    // breaks.
    const auto blank = judge(R"({"version":"2","notes":" \n "})");
    EXPECT_EQ(UpdateDecision::alertFor(blank, false)->informative, "当前版本 1.2.0。");
}

TEST(UpdateDecisionTest, NotesAreCutByCharactersNotBytes)
{
    // The limit is 400 characters as a reader counts them. Text of exactly 400 stays whole and 401
    // loses the last one to an ellipsis. In the fourth row 399 accented letters plus "ab" make
    // 401, so "a" is kept and "b" goes. Cutting by bytes could split a letter and leave broken
    // UTF-8.
    const struct {
        std::string notes;
        std::string shown;
    } cases[] = {
        { repeat("新", 400), repeat("新", 400) },
        { repeat("新", 401), repeat("新", 400) + "…" },
        { repeat("a", 401), repeat("a", 400) + "…" },
        { repeat("é", 399) + "ab", repeat("é", 399) + "a…" },
        // A letter with a combining accent is one character.
        { repeat("e\u0301", 401), repeat("e\u0301", 400) + "…" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateDecision::notesExcerpt(c.notes), c.shown) << c.notes.size();

    // The same cut seen through the whole path from JSON to alert text.
    const auto d = judge(R"({"version":"2","notes":")" + repeat("更", 401) + "\"}");
    EXPECT_EQ(
        UpdateDecision::alertFor(d, true)->informative, "当前版本 1.2.0。\n\n" + repeat("更", 400) + "…");
}

TEST(UpdateDecisionTest, ValidUrls)
{
    for (const char* ok : { "https://veyra.example/a.zip", "http://127.0.0.1:8080/x?y=1", "https://h" })
        EXPECT_TRUE(UpdateDecision::isValidUrl(ok)) << ok;
    for (const char* bad : { "", "a.zip", "/a.zip", "://h", "https://", "https:///a", "1http://h",
             "https://h/a b", "https://h/\n", "ht tp://h" })
        EXPECT_FALSE(UpdateDecision::isValidUrl(bad)) << bad;
    // What the manifest names is downloaded or shown in the browser: the web's schemes only.
    for (const char* web : { "https://veyra.example/a.zip", "HTTP://127.0.0.1:8080/x" })
        EXPECT_TRUE(UpdateDecision::isWebUrl(web)) << web;
    for (const char* other : { "file:///etc/passwd", "smb://host/share", "ssh://host", "x-custom://run", "" })
        EXPECT_FALSE(UpdateDecision::isWebUrl(other)) << other;
}

TEST(UpdateDecisionTest, PlainHttpDownloadsOnlyFromThisMachine)
{
    const struct {
        const char* url;
        bool offered;
    } cases[] = {
        { "https://veyra.example/Veyra.zip", true },
        { "HTTPS://veyra.example:8443/Veyra.zip", true },
        { "http://127.0.0.1:8080/Veyra.zip", true },
        { "http://127.1.2.3/Veyra.zip", true },
        { "http://localhost/Veyra.zip", true },
        { "http://LOCALHOST:81/Veyra.zip", true },
        { "http://[::1]:8080/Veyra.zip", true },
        // Anyone on the path could answer these.
        { "http://veyra.example/Veyra.zip", false },
        { "http://128.0.0.1/Veyra.zip", false },
        { "http://127.0.0.1.evil.example/Veyra.zip", false },
        { "http://localhost.evil.example/Veyra.zip", false },
        { "http://127.0.0.1@evil.example/Veyra.zip", false },
        { "http://[::2]/Veyra.zip", false },
        { "http://127.0.0/Veyra.zip", false },
        { "ftp://127.0.0.1/Veyra.zip", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateDecision::isSecureDownloadUrl(c.url), c.offered) << c.url;
        // The judged decision must agree with the check: a refused address leaves download empty,
        // so no download button can appear.
        const auto d = judge(std::string(R"({"version":"2","url":")") + c.url + "\"}");
        EXPECT_EQ(d.download.has_value(), c.offered) << c.url;
    }
}

TEST(UpdateDecisionTest, TheReleaseSignatureAndTheOlderForm)
{
    // With both present, only the release signature is passed on. An older signature alone is not
    // offered in its place: signature stays empty and the flag tells this case apart from a
    // manifest with no signature at all.
    const auto both = judge(R"({"version":"2","releaseSignature":"cmVs","signature":"b2xk"})");
    EXPECT_EQ(both.signature, "cmVs");
    EXPECT_FALSE(both.olderSignatureOnly);
    const auto older = judge(R"({"version":"2","signature":"b2xk"})");
    EXPECT_EQ(older.signature, std::nullopt);
    EXPECT_TRUE(older.olderSignatureOnly);
    const auto none = judge(R"({"version":"2"})");
    EXPECT_FALSE(none.olderSignatureOnly);
}

TEST(UpdateDecisionTest, DownloadAndFailureAlerts)
{
    const auto downloading = UpdateDecision::downloadingAlert("2.0");
    EXPECT_EQ(downloading.message, "正在下载 2.0…");
    EXPECT_EQ(downloading.informative, "下载完成后会替换应用程序并重新打开。");
    // A single button, so the alert offers no way to cancel the download.
    EXPECT_EQ(downloading.buttons, std::vector<std::string> { "后台进行" });
    EXPECT_EQ(UpdateDecision::failureAlert("下载失败（HTTP 403）").message, "更新");
}

} // namespace
} // namespace veyra
