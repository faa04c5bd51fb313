#pragma once
// The one road by which the stores read and write the user's JSON files.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <optional>

namespace veyra::StateFile {

// Arrays and objects nested deeper than this make a document unreadable: none of the user's files
// needs more than a few levels, and writing a deep document back would recurse that deep.
constexpr int maxNesting = 64;

// Parses JSON text; absent when it is not JSON (including bytes that are not UTF-8) or nests deeper
// than maxNesting.
std::optional<nlohmann::json> parse(std::string_view bytes);

// Whether the brackets of JSON-like text nest deeper than `limit`, strings skipped.
bool nestsDeeperThan(std::string_view text, int limit);

// A SAX reader to which every event is "not of this shape" (it stops the parse); a reader of one file's
// shape overrides the events that shape has.
class ShapeReader : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return false; }
    bool boolean(bool) override { return false; }
    bool number_integer(number_integer_t) override { return false; }
    bool number_unsigned(number_unsigned_t) override { return false; }
    bool number_float(number_float_t, const string_t&) override { return false; }
    bool string(string_t&) override { return false; }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return false; }
    bool key(string_t&) override { return false; }
    bool end_object() override { return false; }
    bool start_array(std::size_t) override { return false; }
    bool end_array() override { return false; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return false;
    }
};

// Runs `reader` over JSON text, event by event, without building the document: a reader keeps only
// what it needs, so a file of tens of megabytes costs its bytes and what is kept, not a document many
// times its size. False when the text is not JSON (including bytes that are not UTF-8), nests deeper
// than maxNesting, or the reader stopped it.
bool parseWith(std::string_view bytes, ShapeReader& reader);

// The parsed document; absent when the file is missing, unreadable, too large or not JSON
// (including bytes that are not UTF-8).
std::optional<nlohmann::json> readJson(const std::filesystem::path& path);

// Compact JSON text; absent when the value cannot be encoded (a string that is not UTF-8).
std::optional<std::string> encode(const nlohmann::json& value);

// Writes `value` atomically, creating the folder first. When the file already there cannot be read, or
// `accepts` rejects what it holds, it is first kept as "<name>.unreadable", so a file the program could
// not understand is never silently destroyed. Returns whether the write took effect.
bool writeJson(const std::filesystem::path& path, const nlohmann::json& value,
    const std::function<bool(const nlohmann::json&)>& accepts);
// The same, with `accepts` looking at the file's text (a reader that need not build the document).
bool writeJsonCheckingText(const std::filesystem::path& path, const nlohmann::json& value,
    const std::function<bool(std::string_view text)>& accepts);

} // namespace veyra::StateFile
