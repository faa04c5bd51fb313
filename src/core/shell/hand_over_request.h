#pragma once
// What a second Veyra asks the running one to do, and until when it waits for the answer.
//
// The moment is read on std::chrono::steady_clock, which on Linux is CLOCK_MONOTONIC: one clock for
// the whole system, so the running Veyra compares it with its own reading. A request it reads after
// that moment is dropped, for its sender has told the user by then that nothing was done; a stopped
// Veyra woken later must not toggle its launcher out of the blue. A request that carries no moment
// comes from an older Veyra and is carried out whenever it is read, as it always was.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veyra {

struct HandOverRequest {
    using Clock = std::chrono::steady_clock;
    enum class Action { show, toggle };

    Action action = Action::show;
    std::optional<Clock::time_point> deadline;

    // A moment as the bus and the socket carry it: nanoseconds on the clock.
    static std::int64_t wireTime(Clock::time_point moment);
    static Clock::time_point fromWire(std::int64_t nanoseconds);

    // The socket's form, without its line feed: "show" or "toggle", then a space and the deadline's wire
    // time when there is one.
    std::string line() const;
    // Anything but those forms is no request of ours.
    static std::optional<HandOverRequest> parse(std::string_view line);

    // Whether it is still wanted when read at `now`.
    bool isDueAt(Clock::time_point now) const { return !deadline || now <= *deadline; }
};

// The one deadline of a second Veyra's whole exchange with the running one: the bus and the socket
// share it. The request's own deadline comes `grace` before the sender gives up, so that an answer sent
// just in time still reaches the sender: what the running one carries out, the sender reports as done.
struct HandOverDeadline {
    using Clock = HandOverRequest::Clock;
    // How long a second Veyra waits, all told.
    static constexpr std::chrono::milliseconds defaultWait { 3000 };
    static constexpr std::chrono::milliseconds grace { 250 };

    Clock::time_point giveUp; // the sender stops waiting for an answer
    Clock::time_point request; // the running one drops the request when it reads it later

    static HandOverDeadline after(Clock::time_point now, std::chrono::milliseconds wait);
};

} // namespace veyra
