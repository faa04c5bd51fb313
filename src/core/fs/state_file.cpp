#include "core/fs/state_file.h"

#include "core/fs/atomic_file.h"

#include <cerrno>

namespace veyra::StateFile {

// Checked before parsing: the parser is iterative and would accept any depth, but the serializer and
// the destructor of the value recurse, so a deep document read today crashes the first write.
bool nestsDeeperThan(std::string_view text, int limit)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

bool parseWith(std::string_view bytes, ShapeReader& reader)
{
    // The same texts as parse() accepts, so a file reads the same whichever way it is read.
    return !nestsDeeperThan(bytes, maxNesting)
        && nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &reader);
}

std::optional<nlohmann::json> parse(std::string_view bytes)
{
    if (nestsDeeperThan(bytes, maxNesting))
        return std::nullopt;
    auto value = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::optional<nlohmann::json> readJson(const std::filesystem::path& path)
{
    auto file = AtomicFile::read(path);
    if (file.status != AtomicFile::ReadResult::Status::ok)
        return std::nullopt;
    return parse(file.bytes);
}

std::optional<std::string> encode(const nlohmann::json& value)
{
    try {
        return value.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

bool writeJson(const std::filesystem::path& path, const nlohmann::json& value,
    const std::function<bool(const nlohmann::json&)>& accepts)
{
    return writeJsonCheckingText(path, value, [&accepts](std::string_view text) {
        auto parsed = parse(text);
        return parsed && accepts(*parsed);
    });
}

bool writeJsonCheckingText(const std::filesystem::path& path, const nlohmann::json& value,
    const std::function<bool(std::string_view text)>& accepts)
{
    auto bytes = encode(value);
    if (!bytes) {
        AtomicFile::setLastError(EILSEQ);
        return false;
    }
    if (!AtomicFile::ensureFolder(path.parent_path()))
        return false;
    auto current = AtomicFile::read(path);
    if (current.status == AtomicFile::ReadResult::Status::unreadable) {
        AtomicFile::keepAside(path);
    } else if (current.status == AtomicFile::ReadResult::Status::ok && !accepts(current.bytes)) {
        AtomicFile::keepAside(path);
    }
    return AtomicFile::write(path, *bytes);
}

} // namespace veyra::StateFile
