/*
 * Settings are read as loosely typed JSON values and coerced to the type the caller asks for. The
 * typed reads go through object(), which tries the store's own userValue() first and the
 * registered defaults second, so a store only has to supply raw reads and writes. The file-backed
 * store calls refresh() before it reads or writes; that re-reads the file when its signature has
 * changed and decides what stays in memory when the file is missing or broken.
 */
#include "core/state/defaults_store.h"

#include "core/fs/atomic_file.h"
#include "core/fs/state_file.h"
#include "core/state/data_folder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace veyra {
namespace {

std::string lowered(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes of UTF-8 text can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The leading integer of a string, as strtoll reads it; 0 when there is none.
std::int64_t leadingInteger(const std::string& text)
{
    // strtoll leaves errno alone on success, so an old ERANGE would pass for an overflow here.
    errno = 0;
    long long n = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE)
        return n < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return n;
}

std::int64_t clampedInteger(double d)
{
    if (std::isnan(d))
        return 0;
    // The bound is 2^63, the first double above the int64 range; casting it or anything larger
    // would be undefined. In range, the cast drops the fraction: -2.7 gives -2.
    if (d >= 9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

std::string fileSignature(const std::filesystem::path& file)
{
    struct stat info { };
    if (::stat(file.c_str(), &info) != 0)
        return "absent";
    return std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":"
        + std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
}

} // namespace

void DefaultsStore::registerDefaults(const std::map<std::string, Value>& defaults)
{
    ++registrations;
    // A later registration replaces the same key and leaves the others in place.
    for (const auto& [key, value] : defaults)
        registered[key] = value;
}

std::optional<DefaultsStore::Value> DefaultsStore::object(const std::string& key) const
{
    if (auto value = userValue(key))
        return value;
    if (auto it = registered.find(key); it != registered.end())
        return it->second;
    return std::nullopt;
}

bool DefaultsStore::boolForKey(const std::string& key) const
{
    auto value = object(key);
    if (!value)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number())
        return value->get<double>() != 0;
    if (value->is_string()) {
        const auto text = lowered(value->get<std::string>());
        // Text counts by its leading integer, so "1" and "-3" are true while "0", "on" and "0.5"
        // are false, though the number 0.5 is true.
        return text == "yes" || text == "true" || leadingInteger(text) != 0;
    }
    return false;
}

std::int64_t DefaultsStore::integerForKey(const std::string& key) const
{
    auto value = object(key);
    if (!value)
        return 0;
    if (value->is_boolean())
        return value->get<bool>() ? 1 : 0;
    // is_number_integer() also holds for unsigned values; they are left to the next branch, which
    // caps those above the int64 maximum.
    if (value->is_number_integer() && !value->is_number_unsigned())
        return value->get<std::int64_t>();
    if (value->is_number_unsigned())
        return static_cast<std::int64_t>(
            std::min<std::uint64_t>(value->get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()));
    if (value->is_number_float())
        return clampedInteger(value->get<double>());
    if (value->is_string())
        return leadingInteger(value->get<std::string>());
    return 0;
}

std::optional<std::string> DefaultsStore::stringForKey(const std::string& key) const
{
    auto value = object(key);
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return value->get<std::string>();
    if (value->is_boolean())
        return std::string(value->get<bool>() ? "1" : "0");
    if (value->is_number())
        return value->dump();
    return std::nullopt;
}

std::optional<DefaultsStore::Value> MemoryDefaultsStore::userValue(const std::string& key) const
{
    if (auto it = values.find(key); it != values.end())
        return it->second;
    return std::nullopt;
}

void MemoryDefaultsStore::setUserValue(const std::string& key, const Value& value)
{
    values[key] = value;
}

JsonDefaultsStore::JsonDefaultsStore(std::filesystem::path path)
    : file(std::move(path))
{
}

std::filesystem::path JsonDefaultsStore::defaultFile()
{
    return configFolder() / "settings.json";
}

void JsonDefaultsStore::refresh() const
{
    // Taken before the read: if the file changes in between, the stored signature is already out
    // of date and the next call reads again.
    auto current = fileSignature(file);
    if (loaded && current == signature)
        return;
    const bool first = !loaded;
    loaded = true;
    signature = current;
    const auto read = AtomicFile::read(file);
    // A deleted file drops the values read before, unlike a broken one.
    if (read.status == AtomicFile::ReadResult::Status::missing) {
        values = nlohmann::json::object();
        unreadable = false;
        return;
    }
    auto document
        = read.status == AtomicFile::ReadResult::Status::ok ? StateFile::parse(read.bytes) : std::nullopt;
    if (document && document->is_object()) {
        values = std::move(*document);
        unreadable = false;
        return;
    }
    // A file broken while the program runs (a slip in an editor) does not reset every setting: the
    // values read before stay, and the next write puts them all back.
    if (first)
        values = nlohmann::json::object();
    // Only the change from readable to unreadable leaves a notice; a second broken edit adds none.
    if (!unreadable)
        untold = Unreadable { AtomicFile::resolveLinks(file).string() + ".unreadable", !first };
    unreadable = true;
}

std::optional<DefaultsStore::Unreadable> JsonDefaultsStore::takeUnreadable()
{
    refresh();
    return std::exchange(untold, std::nullopt);
}

std::optional<DefaultsStore::Value> JsonDefaultsStore::userValue(const std::string& key) const
{
    refresh();
    auto it = values.find(key);
    // These kinds read as unset, so the registered default shows through, but they stay in
    // `values` and go back to the file with the next write.
    if (it == values.end() || it->is_null() || it->is_array() || it->is_object())
        return std::nullopt;
    return *it;
}

void JsonDefaultsStore::setUserValue(const std::string& key, const Value& value)
{
    // The whole object is written, so another process's changes must be picked up first or they
    // would be lost.
    refresh();
    values[key] = value;
    if (StateFile::writeJson(file, values, [](const nlohmann::json& doc) { return doc.is_object(); })) {
        // Records our own write, so the next refresh() does not read it back.
        signature = fileSignature(file);
        unreadable = false;
    }
    // On a failed write the value still holds in memory for the rest of the run.
}

} // namespace veyra
