#pragma once
// The main of the benchmarks that drive a real grid: an offscreen Qt application, settings in memory
// (no recents band), Google Benchmark's table, then the goal lines that `goals` prints.

#include "bench_report.h"
#include "core/state/preferences.h"

#include <QtWidgets/QApplication>

#include <functional>
#include <memory>

namespace veyra::bench {

inline int runGridBenchmarks(
    int argc, char** argv, const std::function<void(const RecordingReporter&)>& goals)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Preferences::useStore(std::make_shared<MemoryDefaultsStore>());
    Preferences::setShowRecents(false);

    RecordingReporter reporter;
    if (int rc = runBenchmarks(argc, argv, reporter))
        return rc;
    goals(reporter);
    return 0;
}

} // namespace veyra::bench
