/*
 * Converts a hand-over request to and from its one-line text form and works out how long both
 * sides have. line writes the form and parse reads it strictly, with wireTime and fromWire
 * carrying the deadline as a nanosecond count.
 */
#include "core/shell/hand_over_request.h"

#include <algorithm>
#include <charconv>

namespace veyra {

namespace {
constexpr std::string_view showWord = "show";
constexpr std::string_view toggleWord = "toggle";
} // namespace

std::int64_t HandOverRequest::wireTime(Clock::time_point moment)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(moment.time_since_epoch()).count();
}

HandOverRequest::Clock::time_point HandOverRequest::fromWire(std::int64_t nanoseconds)
{
    return Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(nanoseconds)));
}

std::string HandOverRequest::line() const
{
    std::string text(action == Action::toggle ? toggleWord : showWord);
    if (deadline)
        text += " " + std::to_string(wireTime(*deadline));
    return text;
}

std::optional<HandOverRequest> HandOverRequest::parse(std::string_view line)
{
    const auto space = line.find(' ');
    // With no space found, the length is npos and the word is the whole line.
    const std::string_view word = line.substr(0, space);
    HandOverRequest request;
    if (word == toggleWord)
        request.action = Action::toggle;
    else if (word != showWord)
        return std::nullopt;
    if (space == std::string_view::npos)
        return request;
    // Digits only: a sign, a second space or anything after the number is no form of ours.
    const std::string_view number = line.substr(space + 1);
    if (number.empty()
        || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t nanoseconds = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), nanoseconds);
    // A number too large for 64 bits comes back as an error, so it is refused rather than wrapped.
    if (error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    request.deadline = fromWire(nanoseconds);
    return request;
}

HandOverDeadline HandOverDeadline::after(Clock::time_point now, std::chrono::milliseconds wait)
{
    // A wait of 3000 ms gives the request 2750 ms; a wait of 100 ms would give -150, so it is held
    // at 0 and the request's deadline is now itself.
    const auto room = std::max(wait - grace, std::chrono::milliseconds(0));
    return { now + wait, now + room };
}

} // namespace veyra
