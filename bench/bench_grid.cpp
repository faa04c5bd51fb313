// The grid's hot paths, offscreen on the software renderer at 1920 × 1080: a layout pass, the frames of
// a page turn, one full frame, and a search keystroke (query set, tiles rebuilt, frame painted).

#include "grid_bench_main.h"
#include "sample_grid.h"

#include "core/catalog/catalog.h"
#include "core/discovery/app_index.h"
#include "core/state/preferences.h"
#include "ui/grid/grid_view.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/qtestsupport_core.h>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/qtestsupport_widgets.h>

#include <fstream>
#include <memory>
#include <string>

using namespace veyra;

namespace {

constexpr int viewWidth = 1920;
constexpr int viewHeight = 1080;

TileList::RecentsSource noRecents()
{
    TileList::RecentsSource source;
    source.load = [] { return std::vector<std::string> {}; };
    source.loadPinned = [] { return std::vector<std::string> {}; };
    source.launchCounts = [] { return JsonLists::Counts {}; };
    source.display = [](const std::unordered_set<std::string>&, long) { return std::vector<std::string> {}; };
    return source;
}

std::unique_ptr<GridView> makeView(int count)
{
    auto view = std::make_unique<GridView>(bench::solidIcons());
    view->setRecentsSource(noRecents());
    view->setGridSettings({ false, 0, GridDensity::automatic });
    view->resize(viewWidth, viewHeight);
    view->show();
    (void)QTest::qWaitForWindowExposed(view.get());
    view->setNodes(bench::sampleLayout(count));
    view->prepareForShow();
    (void)QTest::qWaitFor([&] { return !view->isLoadingIcons(); }, 10000);
    return view;
}

// Paints the whole view the way the window would, on the software renderer.
void paintFrame(GridView& view, QImage& target)
{
    target.fill(Qt::black);
    QPainter painter(&target);
    static_cast<QWidget&>(view).render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

// The window's backing store: 1920 × 1080 points at the view's pixel ratio.
QImage frameBuffer(const GridView& view)
{
    const double ratio = view.devicePixelRatioF();
    QImage image(static_cast<int>(viewWidth * ratio), static_cast<int>(viewHeight * ratio),
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    return image;
}

long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

void BM_LayoutPass(benchmark::State& state)
{
    auto view = makeView(500);
    view->layoutTiles(false);
    for (auto _ : state)
        view->layoutTiles(false);
    state.counters["tiles"] = static_cast<double>(view->drawnKeys().size());
    state.counters["visible"] = static_cast<double>(view->metrics().slotsPerPage());
    state.counters["rss_kib"] = static_cast<double>(residentKiB());
}
BENCHMARK(BM_LayoutPass)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FullFrame(benchmark::State& state)
{
    auto view = makeView(500);
    QImage target = frameBuffer(*view);
    paintFrame(*view, target);
    for (auto _ : state)
        paintFrame(*view, target);
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The floor under every frame: clearing the buffer, nothing painted.
void BM_ClearFrame(benchmark::State& state)
{
    auto view = makeView(35);
    QImage target = frameBuffer(*view);
    for (auto _ : state) {
        target.fill(Qt::black);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_ClearFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One iteration is one page turn with the real spring; the time reported is per painted frame.
void BM_PageTurnFrame(benchmark::State& state)
{
    auto view = makeView(500);
    QImage target = frameBuffer(*view);
    paintFrame(*view, target);
    long page = 0;
    double frames = 0;
    for (auto _ : state) {
        page = page == 0 ? 1 : 0;
        view->turnToPage(page, true);
        double painting = 0;
        int turnFrames = 0;
        double last = view->scrollX();
        while (view->isTurningPage()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            if (view->scrollX() == last)
                continue;
            last = view->scrollX();
            QElapsedTimer timer;
            timer.start();
            paintFrame(*view, target);
            painting += static_cast<double>(timer.nsecsElapsed()) / 1e9;
            ++turnFrames;
        }
        frames += turnFrames;
        state.SetIterationTime(turnFrames ? painting / turnFrames : 0);
    }
    state.counters["frames_per_turn"] = frames / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PageTurnFrame)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_Keystroke(benchmark::State& state)
{
    auto view = makeView(1000);
    QImage target = frameBuffer(*view);
    // Latin prefixes, a pinyin spelling of Chinese names and a subsequence.
    const std::string queries[] = { "s", "sa", "saf", "weixin", "wx", "sfi" };
    // The ranking's caches are filled when the index is built, before anyone types.
    view->setQuery(std::string("x"));
    view->setQuery(std::string());
    std::size_t k = 0;
    for (auto _ : state) {
        view->setQuery(queries[k++ % 6]);
        paintFrame(*view, target);
    }
    view->setQuery(std::string());
    state.counters["rss_kib"] = static_cast<double>(residentKiB());
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// An index naming the apps of `sampleLayout(count)` as a scan of desktop entries would: the shown name, and
// six other names each (an untranslated name, a generic name in two languages, two keywords and the
// command), which the search looks through as well.
std::unique_ptr<AppIndex> indexWithOtherNames(const Layout& nodes)
{
    std::vector<IndexedApp> entries;
    int i = 0;
    for (const std::string& path : Catalog::apps(nodes)) {
        const std::string n = std::to_string(i++);
        IndexedApp app(path, TileList::fileStem(path));
        using SearchRank::NameKind;
        app.otherNames
            = { { NameKind::otherName, "Example App " + n }, { NameKind::genericName, "Tool " + n },
                  { NameKind::genericName, "工具 " + n }, { NameKind::keyword, "example" },
                  { NameKind::keyword, "app" + n }, { NameKind::command, "example-app-" + n } };
        entries.push_back(std::move(app));
    }
    auto index = std::make_unique<AppIndex>(nullptr);
    index->replace(std::move(entries));
    return index;
}

// At each size of the scale benchmarks: a first key typed into the empty search, and Backspace back
// to the full grid, each to its painted frame (the ranking's caches warm, as after a scan). With
// `otherNames`, the apps carry the other names of desktop entries too.
void keystrokesAtSize(benchmark::State& state, bool backspace, bool otherNames = false)
{
    const int count = static_cast<int>(state.range(0));
    auto view = makeView(count);
    std::unique_ptr<AppIndex> index;
    if (otherNames) {
        index = indexWithOtherNames(view->nodes());
        view->setIndex(index.get());
    }
    QImage target = frameBuffer(*view);
    view->setQuery(std::string("x"));
    view->setQuery(std::string());
    paintFrame(*view, target);
    const std::string queries[] = { "s", "w", "m", "c", "p", "e" };
    std::size_t k = 0;
    for (auto _ : state) {
        const std::string& query = queries[k++ % 6];
        QElapsedTimer timer;
        if (backspace) {
            view->setQuery(query);
            paintFrame(*view, target);
            timer.start();
            view->setQuery(std::string());
        } else {
            timer.start();
            view->setQuery(query);
        }
        paintFrame(*view, target);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (!backspace) {
            view->setQuery(std::string());
            paintFrame(*view, target);
        }
    }
    state.counters["rss_kib"] = static_cast<double>(residentKiB());
    view->setIndex(nullptr);
}
void BM_FirstKeyAtSize(benchmark::State& state)
{
    keystrokesAtSize(state, false);
}
void BM_FirstKeyWithOtherNamesAtSize(benchmark::State& state)
{
    keystrokesAtSize(state, false, true);
}
void BM_BackspaceWithOtherNamesAtSize(benchmark::State& state)
{
    keystrokesAtSize(state, true, true);
}
void BM_BackspaceAtSize(benchmark::State& state)
{
    keystrokesAtSize(state, true);
}
BENCHMARK(BM_FirstKeyAtSize)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(30000)
    ->UseManualTime()
    ->Iterations(12)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackspaceAtSize)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(30000)
    ->UseManualTime()
    ->Iterations(12)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstKeyWithOtherNamesAtSize)
    ->Arg(10000)
    ->Arg(30000)
    ->UseManualTime()
    ->Iterations(12)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackspaceWithOtherNamesAtSize)
    ->Arg(10000)
    ->Arg(30000)
    ->UseManualTime()
    ->Iterations(12)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return veyra::bench::runGridBenchmarks(argc, argv, [](const veyra::bench::RecordingReporter& reporter) {
        veyra::bench::printGoal(
            "layout pass (35 visible of 500) / 2 ms", reporter.ratio("BM_LayoutPass/repeats:5", 0.002), 1);
        veyra::bench::printGoal("page turn frame / 8 ms",
            reporter.ratio("BM_PageTurnFrame/iterations:20/repeats:5/manual_time", 0.008), 1);
        veyra::bench::printGoal("full frame / 8 ms", reporter.ratio("BM_FullFrame/repeats:5", 0.008), 1);
        veyra::bench::printGoal(
            "keystroke with 1,000 apps / 16 ms", reporter.ratio("BM_Keystroke/repeats:5", 0.016), 1);
        // The scale goals: under 16 ms up to 10,000 apps, under 30 ms at 30,000.
        for (const auto& [count, goal] : { std::pair { 500, 0.016 }, std::pair { 2000, 0.016 },
                 std::pair { 10000, 0.016 }, std::pair { 30000, 0.030 } }) {
            const std::string size = std::to_string(count);
            const std::string ms = std::to_string(static_cast<int>(goal * 1000));
            veyra::bench::printGoal("first key from empty, " + size + " apps / " + ms + " ms",
                reporter.ratio("BM_FirstKeyAtSize/" + size + "/iterations:12/manual_time", goal), 1);
            veyra::bench::printGoal("backspace to the full grid, " + size + " apps / " + ms + " ms",
                reporter.ratio("BM_BackspaceAtSize/" + size + "/iterations:12/manual_time", goal), 1);
            if (count < 10000)
                continue;
            // The same with six other names an app, as desktop entries have.
            veyra::bench::printGoal("first key, other names searched too, " + size + " apps / " + ms + " ms",
                reporter.ratio(
                    "BM_FirstKeyWithOtherNamesAtSize/" + size + "/iterations:12/manual_time", goal),
                1);
            veyra::bench::printGoal("backspace, other names searched too, " + size + " apps / " + ms + " ms",
                reporter.ratio(
                    "BM_BackspaceWithOtherNamesAtSize/" + size + "/iterations:12/manual_time", goal),
                1);
        }
    });
}
