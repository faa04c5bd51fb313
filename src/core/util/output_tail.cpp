/*
 * Keeps the newest bytes of a stream in `kept` and counts the rest in `droppedBytes`. append holds
 * the bound, and lastLines reads the kept text from its end, using the count to tell whether the
 * first line is only a fragment.
 */
#include "core/util/output_tail.h"

#include <algorithm>
#include <vector>

namespace veyra {

namespace {

constexpr std::string_view ellipsis = "…";
constexpr std::string_view space = " \t\f\v\r\n";

// UTF-8 continuation bytes have the form 10xxxxxx; every other byte starts a character.
bool continuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::string_view trimmed(std::string_view line)
{
    const auto first = line.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    return line.substr(first, line.find_last_not_of(space) - first + 1);
}

std::size_t characters(std::string_view text)
{
    return std::size_t(std::count_if(text.begin(), text.end(), [](char c) { return !continuationByte(c); }));
}

// The last `count` characters of `text`, starting on a character's first byte.
std::string_view lastCharacters(std::string_view text, std::size_t count)
{
    std::size_t at = text.size();
    while (at > 0 && count > 0) {
        --at;
        if (!continuationByte(text[at]))
            --count;
    }
    return text.substr(at);
}

} // namespace

OutputTail::OutputTail(std::size_t capacity)
    : limit(capacity)
{
}

void OutputTail::append(std::string_view bytes)
{
    if (bytes.size() >= limit) {
        // The new bytes alone fill the bound, so all kept ones go too: with limit 10, 4 kept and
        // 15 arriving, 9 are dropped.
        droppedBytes += kept.size() + (bytes.size() - limit);
        kept.assign(bytes.substr(bytes.size() - limit));
        return;
    }
    // Room is made before the bytes go in: the string never holds more than the bound.
    if (const std::size_t total = kept.size() + bytes.size(); total > limit) {
        // Less than what is kept, since the new bytes are fewer than the limit: 8 kept and 5 new
        // at limit 10 drop 3.
        const std::size_t excess = total - limit;
        kept.erase(0, excess);
        droppedBytes += excess;
    }
    kept.append(bytes);
}

std::string OutputTail::lastLines(std::size_t maxLines, std::size_t maxCharacters) const
{
    std::string_view text = kept;
    // The first kept line began in what was let go: it is a fragment (and may start inside a
    // character).
    if (droppedBytes > 0) {
        const auto end = text.find_first_of("\r\n");
        // Without a line end everything kept is one fragment, and nothing is shown.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    std::vector<std::string_view> lines;
    while (!text.empty() && lines.size() < maxLines) {
        // Lines are taken from the end backwards; the empty one inside "\r\n" is skipped.
        const auto cut = text.find_last_of("\r\n");
        const std::string_view line = trimmed(cut == std::string_view::npos ? text : text.substr(cut + 1));
        text = cut == std::string_view::npos ? std::string_view() : text.substr(0, cut);
        if (!line.empty())
            lines.push_back(line);
    }
    std::string joined;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (!joined.empty())
            joined += '\n';
        joined.append(*it);
    }
    // Zero must leave here, or `maxCharacters - 1` below would wrap around.
    if (maxCharacters == 0)
        return {};
    if (characters(joined) <= maxCharacters)
        return joined;
    std::string shortened(ellipsis);
    // One character is given up for the ellipsis.
    shortened.append(trimmed(lastCharacters(joined, maxCharacters - 1)));
    return shortened;
}

} // namespace veyra
