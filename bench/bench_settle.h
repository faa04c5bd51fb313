#pragma once
// Runs the event loop until a benchmark's condition holds, or gives up after `timeoutMs` (false).

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

namespace veyra::bench {

template <class Condition> bool settle(Condition done, int timeoutMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

} // namespace veyra::bench
