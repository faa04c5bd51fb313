/*
 * Turns JSON text into capped path lists or count maps and writes them back. The parser feeds
 * events to a reader object, which stores entries up to its cap and returns false on a wrong
 * shape; the decoder then discards what was gathered and answers absent. The file readers turn
 * that into an empty result, while the writers run the same decoders over the current content as
 * their shape check.
 */
#include "core/state/json_lists.h"

#include "core/fs/atomic_file.h"
#include "core/fs/state_file.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace veyra::JsonLists {

namespace {

// An array of strings, the first `cap` of them kept.
class PathsReader final : public StateFile::ShapeReader {
public:
    explicit PathsReader(std::size_t cap)
        : cap(cap)
    {
    }
    std::vector<std::string> paths;

    // The first bracket sets the flag and passes; a second finds it set and is refused, so [["a"]]
    // fails at the inner array.
    bool start_array(std::size_t) override { return !inArray && (inArray = true); }
    bool end_array() override { return true; }
    bool string(string_t& value) override
    {
        if (!inArray)
            return false;
        // Past the cap the string is dropped but still accepted, so parsing goes on and a wrong
        // shape later in the text is still found.
        if (paths.size() < cap)
            paths.push_back(std::move(value));
        return true;
    }

private:
    std::size_t cap;
    bool inArray = false;
};

// An object of integer counts (a whole number written with a fraction part, "3.0", still reads as
// that integer), the first `cap` distinct paths kept.
class CountsReader final : public StateFile::ShapeReader {
public:
    explicit CountsReader(std::size_t cap)
        : cap(cap)
    {
    }
    Counts counts;

    bool start_object(std::size_t) override { return !inObject && (inObject = true); }
    bool end_object() override { return true; }
    bool key(string_t& value) override
    {
        // Held until the number that follows arrives, when take pairs the two.
        path = std::move(value);
        return true;
    }
    bool number_integer(number_integer_t value) override { return take(value); }
    bool number_unsigned(number_unsigned_t value) override
    {
        // A larger value would turn negative in the cast below.
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return false;
        return take(static_cast<std::int64_t>(value));
    }
    bool number_float(number_float_t value, const string_t&) override
    {
        // The bounds lie just inside the 64-bit range, so the cast is always defined. 3.0 passes
        // as 3, 3.5 is refused.
        if (!std::isfinite(value) || std::trunc(value) != value || value < -9.2e18 || value > 9.2e18)
            return false;
        return take(static_cast<std::int64_t>(value));
    }

private:
    bool take(std::int64_t count)
    {
        if (!inObject)
            return false;
        // The lookup comes before the cap test so that a full map still updates its own paths:
        // with a cap of 1, {"a":1,"b":2,"a":3} ends as a = 3.
        if (auto found = counts.find(path); found != counts.end())
            found->second = count;
        else if (counts.size() < cap)
            counts.emplace(std::move(path), count);
        return true;
    }
    std::size_t cap;
    bool inObject = false;
    std::string path;
};

} // namespace

std::optional<std::vector<std::string>> decodePaths(std::string_view text, std::size_t cap)
{
    PathsReader reader(cap);
    if (!StateFile::parseWith(text, reader))
        return std::nullopt;
    return std::move(reader.paths);
}

std::optional<Counts> decodeCounts(std::string_view text, std::size_t cap)
{
    CountsReader reader(cap);
    if (!StateFile::parseWith(text, reader))
        return std::nullopt;
    return std::move(reader.counts);
}

std::optional<std::vector<std::string>> decodePaths(const nlohmann::json& document)
{
    // Going back through text lets the same reader judge both forms; a document that cannot be
    // encoded counts as undecodable.
    const auto text = StateFile::encode(document);
    return text ? decodePaths(*text, noCap) : std::nullopt;
}

std::optional<Counts> decodeCounts(const nlohmann::json& document)
{
    const auto text = StateFile::encode(document);
    return text ? decodeCounts(*text, noCap) : std::nullopt;
}

std::vector<std::string> readPaths(const std::filesystem::path& file, std::size_t cap)
{
    const auto read = AtomicFile::read(file);
    if (read.status != AtomicFile::ReadResult::Status::ok)
        return {};
    return decodePaths(read.bytes, cap).value_or(std::vector<std::string> {});
}

Counts readCounts(const std::filesystem::path& file, std::size_t cap)
{
    const auto read = AtomicFile::read(file);
    if (read.status != AtomicFile::ReadResult::Status::ok)
        return {};
    return decodeCounts(read.bytes, cap).value_or(Counts {});
}

bool writePaths(const std::filesystem::path& file, const std::vector<std::string>& paths)
{
    // The shape is checked keeping nothing, so a large file costs no memory here either.
    return StateFile::writeJsonCheckingText(file, nlohmann::json(paths),
        [](std::string_view current) { return decodePaths(current, 0).has_value(); });
}

bool writeCounts(const std::filesystem::path& file, const Counts& counts)
{
    // A default-constructed JSON value is null; starting from an object makes empty counts write
    // as {}.
    auto object = nlohmann::json::object();
    for (const auto& [path, count] : counts)
        object[path] = count;
    return StateFile::writeJsonCheckingText(
        file, object, [](std::string_view current) { return decodeCounts(current, 0).has_value(); });
}

} // namespace veyra::JsonLists
