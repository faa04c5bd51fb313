/*
 * Reads property lists and strings files into one map of strings, leaving out values of other
 * types. Files come in through readCapped; parse then checks nesting before libplist builds its
 * tree, while parseStrings decodes the old text form and runs StringsParser over it.
 * readStringsFile chooses between the two by the content, and readLocalized tries it for one
 * language folder after another. languagesFor and userLanguages produce the folder names in order
 * of preference.
 */
#include "platform/bundles/info_plist.h"

#include <plist/plist.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace veyra {

namespace {

constexpr const char* infoPlistPath = "/Contents/Info.plist";
constexpr const char* resourcesPath = "/Contents/Resources/";
// For the language "de" the whole path ends in "/Contents/Resources/de.lproj/InfoPlist.strings".
constexpr const char* stringsFileName = ".lproj/InfoPlist.strings";

// The whole file, or absent when it is not a readable regular file within the size cap. Opened
// non-blocking so that a FIFO in place of a property list cannot stall the caller.
std::optional<std::string> readCapped(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat st { };
    std::optional<std::string> result;
    // Asked of the open descriptor, not the path, so the file checked is the very one read even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0
        && static_cast<std::size_t>(st.st_size) <= InfoPlist::maxFileBytes) {
        std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
        std::size_t done = 0;
        bool failed = false;
        // read may deliver less than asked, so it is repeated until the size seen by fstat is
        // reached. A file that grows meanwhile is not followed, which keeps the cap.
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // Zero is the end of the file and keeps what was read; a negative result is an
                // error and gives up everything.
                failed = n < 0;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        // A file that shrank while being read is taken as far as it went.
        bytes.resize(done);
        if (!failed)
            result = std::move(bytes);
    }
    ::close(fd);
    return result;
}

// The first byte tells the length and each further one carries six bits: U+20AC becomes E2 82 AC.
// Surrogates are encoded unchecked, so callers replace them with U+FFFD beforehand.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size());
    // Reads two bytes; the callers' bounds guarantee that the second exists.
    auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    // An odd byte at the end is ignored.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const char16_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                // U+1F600.
                appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
                // With the loop's own step this passes both units. A high surrogate without its
                // partner consumes only itself, so the unit after it is still read.
                i += 2;
                continue;
            }
        }
        appendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? char32_t(0xFFFD) : char32_t(u));
    }
    return out;
}

// Strings files come in UTF-16 as often as in UTF-8; without a byte-order mark, a zero byte among
// the first two tells UTF-16 and its byte order.
std::string decodeText(std::string_view bytes)
{
    if (bytes.size() >= 2) {
        const auto a = static_cast<unsigned char>(bytes[0]);
        const auto b = static_cast<unsigned char>(bytes[1]);
        if (a == 0xFE && b == 0xFF)
            return utf16ToUtf8(bytes.substr(2), true);
        if (a == 0xFF && b == 0xFE)
            return utf16ToUtf8(bytes.substr(2), false);
        // The punctuation or ASCII letter such a file starts with has one zero byte in UTF-16: 00
        // 22 is a big-endian quote, 22 00 a little-endian one.
        if (a == 0 && b != 0)
            return utf16ToUtf8(bytes, true);
        if (a != 0 && b == 0)
            return utf16ToUtf8(bytes, false);
    }
    // The mark has to go, because the parser accepts it neither as space nor as part of a bare
    // word.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return std::string(bytes.substr(3));
    return std::string(bytes);
}

// The old text form: a sequence of `key = value;` with quoted or bare words and C comments.
class StringsParser {
public:
    // Holds only a view, so the text must outlive the parser.
    explicit StringsParser(std::string_view text)
        : text(text)
    {
    }

    // Succeeds only when the whole text has been understood; an empty text is a valid file without
    // pairs. On failure `out` may already hold earlier pairs, so the caller has to discard it, as
    // parseStrings does.
    bool parse(std::map<std::string, std::string, std::less<>>& out)
    {
        // A strings file may also wrap its pairs in one pair of braces.
        skipSpace();
        bool braced = false;
        if (pos < text.size() && text[pos] == '{') {
            braced = true;
            ++pos;
        }
        while (true) {
            skipSpace();
            if (pos >= text.size())
                return !braced;
            if (braced && text[pos] == '}') {
                ++pos;
                skipSpace();
                // Only white space and comments may follow the closing brace.
                return pos >= text.size();
            }
            std::string key;
            std::string value;
            if (!word(key))
                return false;
            skipSpace();
            if (pos < text.size() && text[pos] == '=') {
                ++pos;
                skipSpace();
                if (!word(value))
                    return false;
                skipSpace();
            } else {
                // A key without "=" stands for itself: `Name;` reads as "Name" = "Name".
                value = key;
            }
            // The semicolon is required after the last pair as well.
            if (pos >= text.size() || text[pos] != ';')
                return false;
            ++pos;
            // A repeated key takes its last value.
            out.insert_or_assign(std::move(key), std::move(value));
        }
    }

private:
    void skipSpace()
    {
        while (pos < text.size()) {
            const char c = text[pos];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++pos;
            } else if (text.substr(pos, 2) == "//") {
                const auto end = text.find('\n', pos);
                // A comment that never ends swallows the rest of the text, here and in the block
                // form below.
                pos = end == std::string_view::npos ? text.size() : end + 1;
            } else if (text.substr(pos, 2) == "/*") {
                const auto end = text.find("*/", pos + 2);
                pos = end == std::string_view::npos ? text.size() : end + 2;
            } else {
                return;
            }
        }
    }

    static bool bareChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
            || c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
    }

    // Gives -1 for anything but a hexadecimal digit, which word uses to find the end of an escape.
    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Reads one word at the current position, after skipSpace. A bare word needs at least one
    // character, while a quoted one may be empty but must be closed.
    bool word(std::string& out)
    {
        if (pos >= text.size())
            return false;
        if (text[pos] != '"') {
            const std::size_t start = pos;
            while (pos < text.size() && bareChar(text[pos]))
                ++pos;
            out = std::string(text.substr(start, pos - start));
            return pos > start;
        }
        ++pos;
        while (pos < text.size()) {
            const char c = text[pos++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos >= text.size())
                return false;
            const char e = text[pos++];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'U':
            case 'u': {
                char32_t code = 0;
                int digits = 0;
                // Takes at most four digits and accepts fewer: "\U00e9" gives 0xE9, written as the
                // two bytes C3 A9. A fifth hexadecimal digit belongs to the text again.
                while (digits < 4 && pos < text.size() && hexValue(text[pos]) >= 0) {
                    code = code * 16 + static_cast<char32_t>(hexValue(text[pos++]));
                    ++digits;
                }
                if (digits == 0)
                    return false;
                // A surrogate has no UTF-8 form of its own.
                appendUtf8(out, (code >= 0xD800 && code <= 0xDFFF) ? char32_t(0xFFFD) : code);
                break;
            }
            // Any other escaped character stands for itself, which covers the quote and the
            // backslash.
            default:
                out += e;
            }
        }
        return false;
    }

    std::string_view text;
    std::size_t pos = 0;
};

// XML nesting, counted over the array and dict tags without parsing; tags inside comments count too,
// which can only make the estimate deeper.
bool xmlWithinDepth(std::string_view text, int limit)
{
    int depth = 0;
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        const bool closing = at + 1 < text.size() && text[at + 1] == '/';
        // Five characters are enough to recognise either name; the slash of a closing tag is
        // skipped first.
        const auto name = text.substr(at + (closing ? 2 : 1), 5);
        if (!name.starts_with("array") && !name.starts_with("dict"))
            continue;
        const auto end = text.find('>', at);
        // `<dict/>` opens nothing, so it must not raise the depth: no closing tag would lower it
        // again.
        const bool empty = end != std::string_view::npos && text[end - 1] == '/';
        if (closing)
            --depth;
        else if (!empty && ++depth > limit)
            return false;
    }
    return true;
}

// Binary nesting: the longest chain of containers below the top object, and the number of nodes libplist
// would build, which copies an object once for every reference to it (a few kilobytes of shared arrays
// would expand into billions of nodes). Each object is looked at once; a reference loop, or more
// references than the file has bytes, counts as hostile. Whatever this walk cannot make sense of is
// left for libplist to reject.
class BinaryDepth {
public:
    explicit BinaryDepth(std::string_view bytes)
        : bytes(bytes)
    {
    }

    // True lets the data go on to libplist, also when the trailer makes no sense. False means too
    // deep, too many nodes or references, or a loop.
    bool within(int limit)
    {
        constexpr std::size_t headerSize = 8;
        constexpr std::size_t trailerSize = 32;
        if (bytes.size() < headerSize + trailerSize)
            return true;
        const std::size_t trailer = bytes.size() - trailerSize;
        // The trailer's fields are the width of a table offset, the width of a reference, then
        // three eight-byte numbers: object count, top object and table start.
        offsetSize = byteAt(trailer + 6);
        refSize = byteAt(trailer + 7);
        const std::uint64_t count = number(trailer + 8, 8);
        const std::uint64_t top = number(trailer + 16, 8);
        tableOffset = number(trailer + 24, 8);
        // The order matters: the count is bounded by the file size before it is multiplied, and
        // the table start by the trailer before it is subtracted, so neither calculation wraps.
        // The bound on the count also limits the vectors allocated below.
        if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || count == 0 || top >= count
            || count > bytes.size() || tableOffset > trailer || count * offsetSize > trailer - tableOffset)
            return true;
        objects = count;
        state.assign(count, 0);
        depthOf.assign(count, 0);
        nodesOf.assign(count, 0);
        referenceBudget = bytes.size();
        return deepest(top, limit) <= limit;
    }

private:
    unsigned byteAt(std::size_t i) const { return static_cast<unsigned char>(bytes[i]); }
    // Big-endian, as the format stores its numbers. Reading stops at the end of the data, so a
    // damaged offset cannot lead outside it.
    std::uint64_t number(std::uint64_t at, unsigned size) const
    {
        std::uint64_t v = 0;
        for (unsigned i = 0; i < size && at + i < bytes.size(); ++i)
            v = (v << 8) | byteAt(at + i);
        return v;
    }

    // The references a container holds (none for anything else, or on bad data).
    std::vector<std::uint64_t> children(std::uint64_t object)
    {
        std::vector<std::uint64_t> out;
        const std::uint64_t at = number(tableOffset + object * offsetSize, offsetSize);
        if (at >= bytes.size())
            return out;
        // The high four bits name the type (0xA array, 0xC set, 0xD dictionary), the low four the
        // number of entries.
        const unsigned marker = byteAt(at);
        const unsigned kind = marker >> 4;
        if (kind != 0xA && kind != 0xC && kind != 0xD)
            return out;
        std::uint64_t count = marker & 0xF;
        std::uint64_t refs = at + 1;
        // 0xF says that the count follows as an integer object, whose low four bits give its width
        // as a power of two. DF 10 14 is a dictionary of 20 entries with references starting three
        // bytes after the marker.
        if (count == 0xF) {
            if (refs >= bytes.size() || (byteAt(refs) >> 4) != 0x1)
                return out;
            const unsigned size = 1u << (byteAt(refs) & 0xF);
            if (size > 8)
                return out;
            count = number(refs + 1, size);
            refs += 1 + size;
        }
        // The budget is shared by all containers. Since each is read once, the total work stays
        // within the file's size, and the products below remain small.
        if (count > referenceBudget) {
            hostile = true;
            return out;
        }
        referenceBudget -= count;
        // A dictionary lists its key references first; keys are strings, only values can nest.
        if (kind == 0xD)
            refs += count * refSize;
        // `refs` is tested first so that the subtraction cannot wrap.
        if (refs > bytes.size() || count * refSize > bytes.size() - refs)
            return out;
        for (std::uint64_t i = 0; i < count; ++i)
            out.push_back(number(refs + i * refSize, refSize));
        return out;
    }

    // Iterative, so the check itself cannot overflow the stack. More than `limit` means too deep.
    int deepest(std::uint64_t top, int limit)
    {
        struct Frame {
            std::uint64_t object;
            std::vector<std::uint64_t> refs;
            std::size_t next = 0;
        };
        std::vector<Frame> stack;
        stack.push_back({ top, children(top) });
        state[top] = onPath;
        // Depth-first walk in which the stack is the path from the top object, its size the
        // current depth. An object gets its depth and node count when it leaves the stack, after
        // all its children.
        while (!stack.empty()) {
            if (hostile || static_cast<int>(stack.size()) > limit)
                return limit + 1;
            // This reference is not used after the push_back below, which may move the frames.
            Frame& frame = stack.back();
            if (frame.next < frame.refs.size()) {
                const std::uint64_t child = frame.refs[frame.next++];
                // A reference to no object is left for libplist to judge.
                if (child >= objects)
                    continue;
                // The child is one of its own ancestors, so following it would never end.
                if (state[child] == onPath)
                    return limit + 1;
                if (state[child] == done) {
                    // A finished object is not walked again, but it may now hang lower than
                    // before: at stack size 5 a child of depth 4 reaches level 9.
                    if (static_cast<int>(stack.size()) + depthOf[child] > limit)
                        return limit + 1;
                    continue;
                }
                state[child] = onPath;
                auto refs = children(child);
                stack.push_back({ child, std::move(refs) });
                continue;
            }
            // A leaf counts as one level and one node, so an array of leaves has depth 2.
            int depth = 1;
            std::uint64_t nodes = 1;
            for (auto child : frame.refs)
                if (child < objects && state[child] == done) {
                    depth = std::max(depth, depthOf[child] + 1);
                    // Added once per reference, repeated ones included: an array naming a ten-node
                    // object twice counts 1 + 10 + 10 = 21. That is how shared arrays multiply
                    // from level to level.
                    nodes += nodesOf[child];
                }
            if (nodes > InfoPlist::maxNodes)
                return limit + 1;
            depthOf[frame.object] = depth;
            nodesOf[frame.object] = nodes;
            state[frame.object] = done;
            stack.pop_back();
        }
        return depthOf[top];
    }

    // An object moves from 0 to onPath to done and never back; meeting onPath again reveals a
    // loop, meeting done allows reuse of its result.
    static constexpr unsigned char onPath = 1;
    static constexpr unsigned char done = 2;

    std::string_view bytes;
    unsigned offsetSize = 0, refSize = 0;
    std::uint64_t tableOffset = 0, objects = 0;
    std::vector<unsigned char> state; // 0 not yet seen
    std::vector<int> depthOf;
    std::vector<std::uint64_t> nodesOf;
    std::uint64_t referenceBudget = 0;
    bool hostile = false;
};

// The signature decides which count applies; anything without it is scanned for XML tags.
bool withinDepth(std::string_view bytes)
{
    if (bytes.starts_with("bplist00"))
        return BinaryDepth(bytes).within(InfoPlist::maxNestingDepth);
    return xmlWithinDepth(bytes, InfoPlist::maxNestingDepth);
}

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};

} // namespace

std::optional<InfoPlist> InfoPlist::parse(std::string_view bytes)
{
    // The size is tested before the nesting walk, and both come before plist_from_memory, which
    // builds the whole tree in one call.
    if (bytes.empty() || bytes.size() > maxFileBytes || !withinDepth(bytes))
        return std::nullopt;
    plist_t raw = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &raw);
    // Takes ownership before the type is looked at, so a list whose top is no dictionary is freed
    // as well.
    std::unique_ptr<void, PlistFree> root(raw);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT)
        return std::nullopt;
    InfoPlist result;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(root.get(), &it);
    // Without an iterator the result is an empty list, not an absent one.
    if (!it)
        return result;
    while (true) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(root.get(), it, &key, &value);
        // A null key marks the end of the dictionary.
        if (!key)
            break;
        if (value && plist_get_node_type(value) == PLIST_STRING) {
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(value, &length);
            // The value and its text belong to the tree, which is freed on return, so the text is
            // copied. The key is the caller's own and is freed on each turn.
            if (text)
                result.strings.insert_or_assign(std::string(key), std::string(text, length));
        }
        std::free(key);
    }
    std::free(it);
    return result;
}

std::optional<InfoPlist> InfoPlist::readFile(const std::string& filePath)
{
    const auto bytes = readCapped(filePath);
    if (!bytes)
        return std::nullopt;
    return parse(*bytes);
}

std::optional<InfoPlist> InfoPlist::read(const std::string& bundlePath)
{
    return readFile(bundlePath + infoPlistPath);
}

std::optional<InfoPlist> InfoPlist::parseStrings(std::string_view bytes)
{
    if (bytes.size() > maxFileBytes)
        return std::nullopt;
    InfoPlist result;
    // Kept in a named variable because the parser only views it.
    const std::string text = decodeText(bytes);
    StringsParser parser(text);
    if (!parser.parse(result.strings))
        return std::nullopt;
    return result;
}

std::string InfoPlist::localizedStringsPath(const std::string& bundlePath, const std::string& language)
{
    return bundlePath + resourcesPath + language + stringsFileName;
}

std::optional<InfoPlist> InfoPlist::readStringsFile(const std::string& filePath)
{
    const auto bytes = readCapped(filePath);
    if (!bytes)
        return std::nullopt;
    // Built bundles carry their strings files as property lists; hand-written ones use the old text
    // form. Try the property list first, since the text form would not reject XML quickly.
    if (bytes->starts_with("bplist") || bytes->find("<plist") != std::string::npos) {
        // A list that parse refuses is still offered to the text form, whose result then stands.
        if (auto list = parse(*bytes))
            return list;
    }
    return parseStrings(*bytes);
}

std::optional<InfoPlist> InfoPlist::readLocalized(
    const std::string& bundlePath, const std::vector<std::string>& languages)
{
    // The first file that can be read and parsed wins whole; keys it lacks are not looked up in
    // later languages.
    for (const auto& language : languages)
        if (auto list = readStringsFile(localizedStringsPath(bundlePath, language)))
            return list;
    return std::nullopt;
}

std::optional<std::string> InfoPlist::string(const char* key) const
{
    if (!key)
        return std::nullopt;
    // The map's transparent comparison finds the key without building a string.
    auto it = strings.find(std::string_view(key));
    if (it == strings.end())
        return std::nullopt;
    return it->second;
}

std::vector<std::string> InfoPlist::languagesFor(std::string_view locale)
{
    // "ll_RR.codeset@modifier": only language and region matter for a folder name.
    const auto cut = locale.find_first_of(".@");
    if (cut != std::string_view::npos)
        locale = locale.substr(0, cut);
    // No real language is set, as with "C.UTF-8" cut to "C": the usual English folder names serve,
    // then "Base".
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return { "en", "English", "Base" };
    std::vector<std::string> out;
    auto add = [&](std::string name) {
        for (const auto& have : out)
            if (have == name)
                return;
        out.push_back(std::move(name));
    };
    const auto sep = locale.find_first_of("_-");
    const std::string language(locale.substr(0, sep));
    const std::string region(sep == std::string_view::npos ? "" : locale.substr(sep + 1));
    // The most specific names come first: "en_US.UTF-8" gives en_US, en-US, en, English.
    if (!region.empty()) {
        add(language + "_" + region);
        add(language + "-" + region);
    }
    if (language == "zh") {
        // Chinese folders are often named by script, so the region picks it; without one,
        // Simplified is assumed. "zh_CN" gives zh_CN, zh-CN, zh-Hans, zh, its repeated zh_CN being
        // dropped by `add`.
        const bool traditional = region == "TW" || region == "HK" || region == "MO" || region == "Hant";
        add(traditional ? "zh-Hant" : "zh-Hans");
        add(traditional ? "zh_TW" : "zh_CN");
    }
    add(language);
    if (language == "en")
        add("English");
    return out;
}

std::vector<std::string> InfoPlist::userLanguages()
{
    std::vector<std::string> out;
    // Adds only new names, so a language keeps the earliest place it was given.
    auto merge = [&](const std::vector<std::string>& more) {
        for (const auto& name : more) {
            bool have = false;
            for (const auto& existing : out)
                have = have || existing == name;
            if (!have)
                out.push_back(name);
        }
    };
    // LANGUAGE is a colon-separated preference list and only counts when a real locale is set.
    std::string_view locale;
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset, and the next one is asked.
        if (value && *value) {
            locale = value;
            break;
        }
    }
    const char* preferred = std::getenv("LANGUAGE");
    if (preferred && *preferred && !locale.empty() && locale != "C" && locale != "POSIX") {
        std::string_view list(preferred);
        while (!list.empty()) {
            const auto colon = list.find(':');
            const auto item = list.substr(0, colon);
            // An empty item would be taken for no locale and put English ahead of the languages
            // after it, as in "de::fr".
            if (!item.empty())
                merge(languagesFor(item));
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        }
    }
    // The locale comes after the preferences: "de:fr" with en_US gives de, fr, en_US, en-US, en,
    // English. With no locale set this supplies the English fallback, so the list is never empty.
    merge(languagesFor(locale));
    return out;
}

} // namespace veyra
