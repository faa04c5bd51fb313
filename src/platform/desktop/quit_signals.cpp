/*
 * Carries quit signals from handler context into the event loop through a non-blocking pipe. The
 * handler finds the pipe through the global writeEnd, and the notifier on the read end calls
 * readPending, which runs the callback as ordinary code.
 */
#include "platform/desktop/quit_signals.h"

#include <QtCore/QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace veyra {

namespace {
constexpr std::array<int, 3> quitSignals = { SIGTERM, SIGINT, SIGHUP };

// The write end for the handler; a plain int is all a signal handler may safely read.
std::atomic<int> writeEnd { -1 };
std::array<struct sigaction, quitSignals.size()> previous {};

void handle(int signal)
{
    // The write may change errno under the code the signal interrupted, so it is put back before
    // returning.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    const int fd = writeEnd.load();
    if (fd >= 0)
        (void)::write(fd, &number, 1); // a full pipe already holds a quit to read
    errno = saved;
}
} // namespace

QuitSignals::QuitSignals(std::function<void(int)> callback)
    : onSignal(std::move(callback))
{
    if (::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe[0] = pipe[1] = -1;
        return;
    }
    // Stored before the handlers are installed, so the first signal already finds the pipe.
    writeEnd.store(pipe[1]);
    notifier = std::make_unique<QSocketNotifier>(pipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { readPending(); });
    struct sigaction action { };
    action.sa_handler = handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < quitSignals.size(); ++i)
        ::sigaction(quitSignals[i], &action, &previous[i]);
}

QuitSignals::~QuitSignals()
{
    if (!notifier)
        return;
    // The old handlers return first, then the write end is withdrawn, and the notifier goes before
    // its descriptor is closed.
    for (std::size_t i = 0; i < quitSignals.size(); ++i)
        ::sigaction(quitSignals[i], &previous[i], nullptr);
    writeEnd.store(-1);
    notifier.reset();
    ::close(pipe[0]);
    ::close(pipe[1]);
}

void QuitSignals::readPending()
{
    unsigned char numbers[16];
    ssize_t length;
    int last = 0;
    // Empties the pipe, so signals that pile up give one call with the latest: bytes 15 then 2
    // give onSignal(2).
    while ((length = ::read(pipe[0], numbers, sizeof numbers)) > 0)
        last = numbers[length - 1];
    if (last != 0 && onSignal)
        onSignal(last);
}

} // namespace veyra
