#include "core/state/aliases.h"

#include "core/fs/state_file.h"

#include <algorithm>

namespace veyra::Aliases {

namespace {

// Separators besides white space: ASCII and full-width commas, the ideographic comma, semicolons.
constexpr std::string_view separators[] = { ",", ";", "，", "、", "；", "\u3000" };

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The length of a separator at `at`, or 0.
std::size_t separatorAt(std::string_view text, std::size_t at)
{
    if (isSpace(text[at]))
        return 1;
    for (const auto s : separators)
        if (text.substr(at, s.size()) == s)
            return s.size();
    return 0;
}

// `word` cut to at most `limit` bytes without splitting a UTF-8 sequence.
std::string_view cut(std::string_view word, std::size_t limit)
{
    if (word.size() <= limit)
        return word;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(word[end]) & 0xC0) == 0x80)
        --end;
    return word.substr(0, end);
}

// Adds the cleaned words of `text` to `words`, up to maxWords in all; what `parse` makes of all the
// strings joined, one string at a time.
void addWords(std::vector<std::string>& words, std::string_view text)
{
    for (auto& word : parse(text)) {
        if (words.size() >= maxWords)
            return;
        if (std::find(words.begin(), words.end(), word) == words.end())
            words.push_back(std::move(word));
    }
}

// An object from path to a list of strings. Values of any other kind are skipped, whatever they
// nest; the words of an app are kept only while fewer than maxApps apps are (or `keep` is false:
// the shape alone is checked).
class AliasesReader final : public StateFile::ShapeReader {
public:
    explicit AliasesReader(bool keep)
        : keep(keep)
    {
    }
    Map map;

    bool start_object(std::size_t) override
    {
        if (depth == 0)
            inObject = true;
        else if (depth == 2)
            spoiled = true;
        return enter();
    }
    bool end_object() override { return leave(); }
    bool start_array(std::size_t) override
    {
        // Only an array right under a path holds words; a nested one spoils its entry.
        if (depth == 1)
            listing = true;
        else
            spoiled = true;
        return enter();
    }
    bool end_array() override
    {
        if (depth == 2 && listing && !spoiled)
            finish();
        if (depth == 2)
            listing = false;
        return leave();
    }
    bool key(string_t& value) override
    {
        if (depth == 1) {
            path = std::move(value);
            words.clear();
            spoiled = false;
            // A JSON object keeps the last of a path's entries, whatever it holds.
            map.erase(path);
        }
        return true;
    }
    bool string(string_t& value) override
    {
        if (depth == 2 && listing && !spoiled) {
            // Past maxApps an entry is only checked, not cleaned: it would not be kept.
            if (keep && words.size() < maxWords && map.size() < maxApps)
                addWords(words, value);
        } else if (depth == 0) {
            return false;
        }
        return true;
    }
    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t) override { return scalar(); }
    bool number_unsigned(number_unsigned_t) override { return scalar(); }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool binary(binary_t&) override { return scalar(); }

private:
    bool enter()
    {
        // The document itself must be an object.
        if (depth == 0 && !inObject)
            return false;
        ++depth;
        return true;
    }
    bool leave()
    {
        --depth;
        return true;
    }
    bool scalar()
    {
        if (depth == 0)
            return false;
        if (depth == 2)
            spoiled = true;
        return true;
    }
    void finish()
    {
        if (!keep || path.empty() || words.empty() || map.size() >= maxApps)
            return;
        map.emplace(std::move(path), std::move(words));
        words = {};
    }

    bool keep;
    int depth = 0;
    bool inObject = false;
    bool listing = false; // inside the array of a path
    bool spoiled = false; // that array holds something besides strings
    std::string path;
    std::vector<std::string> words;
};

} // namespace

std::optional<Map> decodeText(std::string_view text)
{
    AliasesReader reader(true);
    if (!StateFile::parseWith(text, reader))
        return std::nullopt;
    return std::move(reader.map);
}

bool acceptsText(std::string_view text)
{
    AliasesReader reader(false);
    return StateFile::parseWith(text, reader);
}

Map decode(const nlohmann::json& document)
{
    const auto text = StateFile::encode(document);
    return text ? decodeText(*text).value_or(Map {}) : Map {};
}

nlohmann::json encode(const Map& map)
{
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [path, words] : map)
        document[path] = words;
    return document;
}

bool accepts(const nlohmann::json& document)
{
    return document.is_object();
}

Map kept(const Map& map, const std::unordered_set<std::string>& installed)
{
    Map out;
    for (const auto& [path, words] : map)
        if (installed.count(path))
            out.emplace(path, words);
    return out;
}

std::vector<std::string> parse(std::string_view text)
{
    std::vector<std::string> words;
    std::size_t start = 0;
    auto take = [&](std::size_t end) {
        if (end > start && words.size() < maxWords) {
            std::string word(cut(text.substr(start, end - start), maxWordBytes));
            if (!word.empty() && std::find(words.begin(), words.end(), word) == words.end())
                words.push_back(std::move(word));
        }
    };
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = separatorAt(text, i);
        if (n == 0) {
            ++i;
            continue;
        }
        take(i);
        i += n;
        start = i;
    }
    take(text.size());
    return words;
}

std::string join(const std::vector<std::string>& words)
{
    std::string out;
    for (const auto& w : words) {
        if (!out.empty())
            out.push_back(' ');
        out += w;
    }
    return out;
}

} // namespace veyra::Aliases
