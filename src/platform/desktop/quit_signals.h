#pragma once
// Turns the signals that ask a program to end (SIGTERM from a logout or `kill`, SIGINT, SIGHUP) into an
// ordinary quit: the handler only writes the signal's number into a pipe, and the event loop reads it
// and calls `onSignal`, so Veyra ends the way a quit from its menu does, its saves written first.
// One at a time, main thread; the signals' earlier handling comes back when it goes.

#include <functional>
#include <memory>

class QSocketNotifier;

namespace veyra {

class QuitSignals {
public:
    explicit QuitSignals(std::function<void(int signal)> onSignal);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // False when the pipe could not be made; the signals then keep their default handling.
    bool isInstalled() const { return notifier != nullptr; }

private:
    void readPending();

    std::function<void(int)> onSignal;
    int pipe[2] = { -1, -1 };
    std::unique_ptr<QSocketNotifier> notifier;
};

} // namespace veyra
