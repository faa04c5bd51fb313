/*
 * Turns an index snapshot into one flat byte string and back, and keeps that string in the cache
 * file. encode() writes a header, the apps, the desktop entries and a checksum through Writer;
 * decode() reads the same fields in the same order through Reader and gives up at the first that
 * does not fit. The bytes hold no field names, so the two must change together. reusable() then
 * decides entry by entry what still holds.
 */
#include "core/discovery/index_cache.h"

#include "core/fs/atomic_file.h"
#include "core/state/data_folder.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace veyra::IndexCache {

namespace {

// Fields end with a NUL byte: names and paths come from C strings and cannot hold one, so no
// escaping is needed and reading is a scan for the next NUL.
constexpr std::string_view magic = "veyra-index";
constexpr std::string_view trailer = "end";
constexpr const char* fileName = "index.cache";
// More apps than any installation has; a count above it is damage, not a list to allocate.
constexpr std::uint64_t maxRecords = 10'000'000;

std::uint64_t checksum(std::string_view bytes)
{
    // FNV-1a: catches the flipped and truncated bytes a damaged cache has; not against malice.
    std::uint64_t hash = 14695981039346656037ull;
    // Unsigned bytes, so a byte above 127 is mixed in as 128 to 255 and not sign-extended to 64
    // bits where char is signed.
    for (const unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

class Writer {
public:
    void field(std::string_view text)
    {
        out.append(text);
        out.push_back('\0');
    }
    void number(std::int64_t value) { field(std::to_string(value)); }
    // Device, inode and checksum may use the whole unsigned range; number() would turn its upper
    // half negative, and Reader refuses a minus sign for an unsigned value.
    void unsignedNumber(std::uint64_t value) { field(std::to_string(value)); }
    std::string out;
};

// Takes fields off the front of bytes it does not own; a string_view it hands out is valid only as
// long as those bytes. A failed number() or flag() may already have consumed its field, so a
// caller has to stop at the first false.
class Reader {
public:
    explicit Reader(std::string_view bytes)
        : rest(bytes)
    {
    }
    bool field(std::string_view& text)
    {
        const std::size_t end = rest.find('\0');
        if (end == std::string_view::npos)
            return false;
        text = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        return true;
    }
    bool field(std::string& text)
    {
        std::string_view view;
        if (!field(view))
            return false;
        text.assign(view);
        return true;
    }
    template <typename Number> bool number(Number& value)
    {
        std::string_view text;
        if (!field(text) || text.empty())
            return false;
        // The whole field must be the number: "12x" leaves end short of the field's end, and a
        // value too big for Number comes back as an error.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc() && end == text.data() + text.size();
    }
    bool flag(bool& value)
    {
        int n = 0;
        if (!number(n) || (n != 0 && n != 1))
            return false;
        value = n == 1;
        return true;
    }
    std::size_t consumed(std::string_view whole) const { return whole.size() - rest.size(); }
    bool atEnd() const { return rest.empty(); }

private:
    std::string_view rest;
};

// Upper bound for readNames(): a kind numbered above command would be written by writeNames() but
// make the file undecodable.
constexpr int lastNameKind = static_cast<int>(SearchRank::NameKind::command);

void writeNames(Writer& w, const std::vector<SearchRank::OtherName>& names)
{
    w.unsignedNumber(names.size());
    for (const auto& n : names) {
        w.number(static_cast<int>(n.kind));
        w.field(n.text);
    }
}

bool readNames(Reader& r, SearchRank::OtherNameList& list, std::size_t bytes)
{
    std::vector<SearchRank::OtherName> names;
    std::uint64_t count = 0;
    if (!r.number(count) || count * 2 > bytes)
        return false;
    names.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        int kind = 0;
        std::string text;
        if (!r.number(kind) || kind < 1 || kind > lastNameKind || !r.field(text))
            return false;
        names.push_back({ static_cast<SearchRank::NameKind>(kind), std::move(text) });
    }
    list = std::move(names);
    return true;
}

} // namespace

std::string encode(const IndexSnapshot& snapshot)
{
    Writer w;
    w.field(magic);
    w.number(formatVersion);
    w.field(snapshot.context);
    w.unsignedNumber(snapshot.apps.size());
    w.unsignedNumber(snapshot.desktopEntries.size());
    for (const auto& app : snapshot.apps) {
        w.field(app.path);
        w.field(app.name);
        // A flag of its own keeps a missing identifier apart from an empty one; both write an
        // empty field next.
        w.number(app.bundleID ? 1 : 0);
        w.field(app.bundleID.value_or(""));
        writeNames(w, app.otherNames);
    }
    for (const auto& e : snapshot.desktopEntries) {
        w.field(e.identifier);
        w.field(e.path);
        w.unsignedNumber(e.stamp.device);
        w.unsignedNumber(e.stamp.inode);
        w.number(e.stamp.size);
        w.number(e.stamp.modified);
        w.number(e.stamp.changed);
        w.number(e.shown ? 1 : 0);
        w.field(e.program);
        w.number(e.programFound ? 1 : 0);
        w.field(e.name);
        w.field(e.icon);
        writeNames(w, e.otherNames);
    }
    // Taken before the trailer goes in, so it covers everything up to the last record and not
    // itself.
    const std::uint64_t sum = checksum(w.out);
    w.field(trailer);
    w.unsignedNumber(sum);
    return std::move(w.out);
}

std::optional<IndexSnapshot> decode(std::string_view bytes)
{
    Reader r(bytes);
    std::string_view text;
    int version = 0;
    if (!r.field(text) || text != magic || !r.number(version) || version != formatVersion)
        return std::nullopt;
    IndexSnapshot s;
    std::uint64_t appCount = 0;
    std::uint64_t entryCount = 0;
    // The caps also keep the sum below from overflowing: it is at most 40 million plus 120
    // million. For 2 apps and 1 entry it asks for 20 bytes.
    if (!r.field(s.context) || !r.number(appCount) || !r.number(entryCount) || appCount > maxRecords
        || entryCount > maxRecords)
        return std::nullopt;
    // Each record takes at least one byte per field, so a count the bytes cannot hold is damage.
    if (appCount * 4 + entryCount * 12 > bytes.size())
        return std::nullopt;
    s.apps.reserve(appCount);
    for (std::uint64_t i = 0; i < appCount; ++i) {
        std::string path;
        std::string name;
        bool hasID = false;
        std::string id;
        if (!r.field(path) || !r.field(name) || !r.flag(hasID) || !r.field(id) || path.empty())
            return std::nullopt;
        auto& app = s.apps.emplace_back(std::move(path), std::move(name),
            hasID ? std::optional<std::string>(std::move(id)) : std::nullopt);
        if (!readNames(r, app.otherNames, bytes.size()))
            return std::nullopt;
    }
    s.desktopEntries.reserve(entryCount);
    for (std::uint64_t i = 0; i < entryCount; ++i) {
        CachedDesktopEntry e;
        if (!r.field(e.identifier) || !r.field(e.path) || !r.number(e.stamp.device)
            || !r.number(e.stamp.inode) || !r.number(e.stamp.size) || !r.number(e.stamp.modified)
            || !r.number(e.stamp.changed) || !r.flag(e.shown) || !r.field(e.program)
            || !r.flag(e.programFound) || !r.field(e.name) || !r.field(e.icon)
            || !readNames(r, e.otherNames, bytes.size()))
            return std::nullopt;
        s.desktopEntries.push_back(std::move(e));
    }
    // Must be noted before the trailer is read: this is the length the text had when encode() took
    // the checksum.
    const std::size_t body = r.consumed(bytes);
    std::uint64_t sum = 0;
    if (!r.field(text) || text != trailer || !r.number(sum) || !r.atEnd()
        || sum != checksum(bytes.substr(0, body)))
        return std::nullopt;
    return s;
}

std::filesystem::path filePath()
{
    return cacheFolder() / fileName;
}

std::optional<IndexSnapshot> load(const std::string& context)
{
    const AtomicFile::ReadResult file = AtomicFile::read(filePath());
    if (file.status != AtomicFile::ReadResult::Status::ok)
        return std::nullopt;
    auto snapshot = decode(file.bytes);
    if (!snapshot || snapshot->context != context)
        return std::nullopt;
    return snapshot;
}

bool save(const IndexSnapshot& snapshot)
{
    const auto path = filePath();
    // The folder comes first because the temporary file is created in it; when it cannot be made,
    // nothing is encoded or written.
    return AtomicFile::ensureFolder(path.parent_path()) && AtomicFile::write(path, encode(snapshot));
}

const CachedDesktopEntry* reusable(const CachedDesktopEntry* cached, const std::string& identifier,
    const std::string& path, const FileStamp& stamp,
    const std::function<bool(const std::string&)>& programExists)
{
    // These comparisons come before programExists(), so a changed file costs no lookup. The result
    // is the caller's own pointer, valid as long as that entry.
    if (!cached || cached->identifier != identifier || cached->path != path || cached->stamp != stamp)
        return nullptr;
    // Covers what the stamp cannot: for a program missing at the last read and installed since,
    // programExists() gives true against a stored false, and the entry is refused.
    if (!cached->program.empty() && programExists(cached->program) != cached->programFound)
        return nullptr;
    return cached;
}

} // namespace veyra::IndexCache
