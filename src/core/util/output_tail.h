#pragma once
// The end of a program's output, kept within a fixed number of bytes as the output arrives: what lies
// before the last `capacity` bytes is let go as it comes, so a tool printing gigabytes costs no more
// than a tool printing a line. Reads its lines for a person: the last few with text in them. Any
// thread; one object is not shared between threads.

#include <cstddef>
#include <string>
#include <string_view>

namespace veyra {

class OutputTail {
public:
    static constexpr std::size_t defaultCapacity = 64 * 1024;

    explicit OutputTail(std::size_t capacity = defaultCapacity);

    void append(std::string_view bytes);

    // What is kept: the last bytes written, at most `capacity` of them.
    const std::string& bytes() const { return kept; }
    std::size_t capacity() const { return limit; }
    // How many bytes were let go before the kept ones.
    std::size_t dropped() const { return droppedBytes; }

    // The last `maxLines` lines that hold more than white space, trimmed, joined by line feeds, within
    // `maxCharacters` characters (UTF-8 code points): a longer text loses its beginning, marked with
    // "…". A carriage return ends a line as a line feed does (progress meters redraw with it); a line
    // cut short by the bound is left out.
    std::string lastLines(std::size_t maxLines, std::size_t maxCharacters) const;

private:
    std::size_t limit;
    std::size_t droppedBytes = 0;
    std::string kept;
};

} // namespace veyra
