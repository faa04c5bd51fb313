#include "core/state/aliases.h"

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

bool isWordList(const nlohmann::json& value)
{
    return value.is_array()
        && std::all_of(value.begin(), value.end(), [](const nlohmann::json& w) { return w.is_string(); });
}

} // namespace

Map decode(const nlohmann::json& document)
{
    Map map;
    if (!document.is_object())
        return map;
    for (const auto& [path, value] : document.items()) {
        if (path.empty() || !isWordList(value))
            continue;
        std::vector<std::string> words;
        for (const auto& w : value)
            words.push_back(w.get<std::string>());
        words = parse(join(words));
        if (!words.empty())
            map[path] = std::move(words);
    }
    return map;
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
