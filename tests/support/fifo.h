#pragma once
// FIFOs in place of the user's files, and a watchdog for code that must not block on one: a reader
// stuck in open() is let go by opening the FIFO's other end, so a failing test ends instead of hanging.

#include <sys/stat.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <unistd.h>
#include <vector>

namespace veyra::testing {

// How long a call that must not block may take before it counts as blocked.
inline constexpr std::chrono::seconds blockedAfter { 5 };

inline bool makeFifo(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    return ::mkfifo(path.c_str(), 0600) == 0;
}

// Runs `call`; true when it returned within blockedAfter. On a timeout the FIFOs are opened for
// writing and reading, which releases a reader or writer blocked in open(), and the call is awaited.
inline bool returnsWithoutBlocking(
    const std::function<void()>& call, const std::vector<std::filesystem::path>& fifos)
{
    auto done = std::async(std::launch::async, call);
    if (done.wait_for(blockedAfter) == std::future_status::ready) {
        done.get();
        return true;
    }
    for (const auto& fifo : fifos) {
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        if (reader >= 0)
            ::close(reader);
    }
    done.wait();
    return false;
}

} // namespace veyra::testing
