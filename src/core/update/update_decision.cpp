/*
 * Turns a manifest body into a verdict, the verdict into an alert, and the button pressed into an
 * action. The path is judge, then alertFor, then actionFor on the same LatestDecision, since the
 * button numbering depends on whether that verdict carries a download. Addresses from the manifest
 * pass the URL checks in judge before they reach the verdict, and each check builds on the weaker
 * one: isSecureDownloadUrl on isWebUrl, that on isValidUrl. Nothing is kept between calls.
 */
#include "core/update/update_decision.h"

#include "core/update/update_manifest.h"
#include "core/update/update_version.h"
#include "core/util/text.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>

namespace veyra::UpdateDecision {

namespace {
// A scheme starts with an ASCII letter; digits, "+", "-" and "." count only from the second
// character on.
bool isSchemeChar(char c, bool first)
{
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return alpha || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}
} // namespace

bool isValidUrl(std::string_view text)
{
    const auto sep = text.find("://");
    // A separator at position 0 means an empty scheme, as in "://host".
    if (sep == 0 || sep == std::string_view::npos)
        return false;
    for (std::size_t i = 0; i < sep; ++i) {
        if (!isSchemeChar(text[i], i == 0))
            return false;
    }
    const auto rest = text.substr(sep + 3);
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#')
        return false;
    for (const char c : text) {
        // Compared unsigned: where char is signed, the bytes of non-ASCII UTF-8 text are negative
        // and would fall under the 0x20 test.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f)
            return false;
    }
    return true;
}

std::string notesExcerpt(std::string_view notes)
{
    // Characters as the reader sees them: a base letter with its combining marks, or an emoji made of
    // several code points, counts once.
    const auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(notes.data(), int32_t(notes.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without a break iterator the notes are returned whole rather than cut at a guessed place.
    if (U_FAILURE(status))
        return std::string(notes);
    it->setText(text);
    std::size_t count = 0;
    int32_t end = it->first();
    // Each step moves over one character. Running out before the limit means the notes are short
    // enough to show as they are.
    while (count < updateNotesLimit) {
        const int32_t next = it->next();
        if (next == icu::BreakIterator::DONE)
            return std::string(notes);
        end = next;
        ++count;
    }
    // One more step tells exactly 400 characters, returned uncut, from 401, which are cut after
    // the 400th.
    if (it->next() == icu::BreakIterator::DONE)
        return std::string(notes);
    std::string out;
    // The iterator counts in UTF-16 units, so the cut is made on the ICU string; `end` is no byte
    // offset into `notes`.
    text.tempSubString(0, end).toUTF8String(out);
    return out + "…";
}

LatestDecision judge(std::string_view body, const std::optional<std::string>& runningVersion,
    const std::string& defaultPage, bool canInstall)
{
    LatestDecision d;
    // Set before parsing, so even an unreadable manifest leaves a page to open. The early return
    // below keeps the kind at its initial `unreadable`.
    d.page = defaultPage;
    const auto manifest = UpdateManifest::parse(body);
    if (!manifest)
        return d;
    d.latest = UpdateVersion::normalized(manifest->version);
    d.current = UpdateVersion::normalized(runningVersion.value_or("0"));
    d.notes = manifest->notes ? trimWhitespace(*manifest->notes) : std::string();
    // A refused address does not spoil the verdict: the version is still announced, only without a
    // download button.
    if (canInstall && manifest->url && isSecureDownloadUrl(*manifest->url))
        d.download = manifest->url;
    if (manifest->page && isWebUrl(*manifest->page))
        d.page = *manifest->page;
    d.signature = manifest->releaseSignature;
    d.olderSignatureOnly = !manifest->releaseSignature && manifest->signature;
    // A manifest version older than the running one also counts as up to date.
    d.kind = UpdateVersion::isNewer(d.latest, d.current) ? LatestDecision::Kind::newer
                                                         : LatestDecision::Kind::upToDate;
    return d;
}

bool isWebUrl(std::string_view text)
{
    if (!isValidUrl(text))
        return false;
    // isValidUrl has already found "://", so this search cannot miss.
    std::string scheme(text.substr(0, text.find("://")));
    for (auto& c : scheme)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return scheme == "https" || scheme == "http";
}

namespace {
// Folds only ASCII letters, independent of the locale; other bytes pass unchanged.
std::string lowered(std::string_view text)
{
    std::string out(text);
    for (auto& c : out)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

// Expects a lower-case host without port, an IPv6 address still in its brackets.
bool isLoopbackHost(const std::string& host)
{
    if (host == "localhost" || host == "[::1]")
        return true;
    // 127.0.0.0/8 written as four decimal parts.
    int parts = 0;
    std::size_t start = 0;
    // The bound includes the end of the text, so "127.0.0." yields an empty last part and is
    // refused.
    while (start <= host.size()) {
        const auto dot = host.find('.', start);
        const std::string part
            = host.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // Length and digits are tested before std::stoi, which therefore neither throws nor
        // overflows.
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos
            || std::stoi(part) > 255)
            return false;
        if (parts == 0 && std::stoi(part) != 127)
            return false;
        ++parts;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return parts == 4;
}
} // namespace

bool isSecureDownloadUrl(std::string_view text)
{
    if (!isWebUrl(text))
        return false;
    const auto sep = text.find("://");
    const std::string scheme = lowered(text.substr(0, sep));
    if (scheme == "https")
        return true;
    std::string_view authority = text.substr(sep + 3);
    // The path is cut off first, so that an "@" or ":" within it cannot be taken for part of the
    // authority.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') {
        // An IPv6 address contains colons itself, so it ends at its bracket, after which only a
        // port may follow: "[::1]:8080" gives "[::1]".
        const auto close = host.find(']');
        if (close == std::string_view::npos || (close + 1 < host.size() && host[close + 1] != ':'))
            return false;
        host = host.substr(0, close + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    return isLoopbackHost(lowered(host));
}

std::optional<UpdateAlert> alertFor(const LatestDecision& d, bool interactive)
{
    using Kind = LatestDecision::Kind;
    const std::string currentLine
        = std::string(UpdateTexts::currentPrefix) + d.current + UpdateTexts::currentSuffix;
    switch (d.kind) {
    case Kind::unreadable:
        if (!interactive)
            return std::nullopt;
        return failureAlert(UpdateTexts::manifestUnreadable);
    case Kind::upToDate:
        if (!interactive)
            return std::nullopt;
        return UpdateAlert { UpdateTexts::upToDate, currentLine, { UpdateTexts::ok } };
    case Kind::newer:
        break;
    }
    UpdateAlert alert { std::string(UpdateTexts::newerPrefix) + d.latest, currentLine, {} };
    if (!d.notes.empty())
        alert.informative += "\n\n" + notesExcerpt(d.notes);
    // This order fixes the responses actionFor reads back. With a download they are 1000 download,
    // 1001 page, 1002 later; without one, 1000 page and 1001 later. Change both functions
    // together.
    if (d.download)
        alert.buttons.emplace_back(UpdateTexts::download);
    alert.buttons.emplace_back(UpdateTexts::openPage);
    alert.buttons.emplace_back(UpdateTexts::later);
    return alert;
}

UpdateAction actionFor(const LatestDecision& d, int response)
{
    // The other verdicts' alerts have a single button that asks for nothing.
    if (d.kind != LatestDecision::Kind::newer)
        return UpdateAction::later;
    const int pageResponse = firstButtonResponse + (d.download ? 1 : 0);
    if (d.download && response == firstButtonResponse)
        return UpdateAction::download;
    if (response == pageResponse)
        return UpdateAction::openPage;
    // Any other response, such as one outside the button range, starts nothing.
    return UpdateAction::later;
}

UpdateAlert downloadingAlert(const std::string& version)
{
    return { std::string(UpdateTexts::downloadingPrefix) + version + UpdateTexts::downloadingSuffix,
        UpdateTexts::downloadingInfo, { UpdateTexts::background } };
}

UpdateAlert failureAlert(std::string informative)
{
    return { UpdateTexts::title, std::move(informative), { UpdateTexts::ok } };
}

} // namespace veyra::UpdateDecision
