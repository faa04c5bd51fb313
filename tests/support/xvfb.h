/*
 * The constructor spawns the server with a pipe as its number channel, blocks until a full line
 * arrives, then sets DISPLAY; the destructor stops and reaps the process. If any step fails,
 * DISPLAY is left alone and running() is false, so callers check that before connecting a client.
 */
#pragma once
// A private X server for one test program: Xvfb on a display number it picks itself (-displayfd), so
// parallel runs never collide. DISPLAY points at it for the life of the object.

#include <QtCore/QByteArray>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace veyra::testing {

class Xvfb {
public:
    static constexpr int startTimeoutMs = 15000;
    static constexpr int displayFd = 9; // where the server writes its number

    Xvfb()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The duplicate loses close-on-exec, so the server inherits this descriptor while both
        // original pipe ends close on exec.
        posix_spawn_file_actions_adddup2(&actions, fds[1], displayFd);
        const std::string fd = std::to_string(displayFd);
        const char* argv[] = { "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten",
            "tcp", "-noreset", nullptr };
        const int spawned
            = ::posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        // Once our write end is closed too, a server that exits early gives end-of-file at once
        // instead of a full timeout.
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            // A failed spawn leaves pid unspecified; -1 keeps the destructor from signalling an
            // unrelated process.
            pid = -1;
            ::close(fds[0]);
            return;
        }
        std::string number;
        pollfd p { fds[0], POLLIN, 0 };
        // The number may arrive in pieces, so reading goes on to the newline, with the timeout
        // applying to each wait: "99\n" gives ":99".
        while (number.find('\n') == std::string::npos && ::poll(&p, 1, startTimeoutMs) > 0) {
            char buffer[32];
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, std::size_t(n));
        }
        ::close(fds[0]);
        if (const auto end = number.find('\n'); end != std::string::npos) {
            display = ":" + number.substr(0, end);
            ::setenv("DISPLAY", display.c_str(), 1);
        }
    }
    ~Xvfb()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool running() const { return !display.empty(); }
    QByteArray name() const { return QByteArray::fromStdString(display); }

private:
    pid_t pid = -1;
    std::string display;
};

} // namespace veyra::testing
