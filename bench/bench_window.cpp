// The launcher's whole window at 3840 × 2160 pixels (a 1920 × 1080 screen at scale 2, offscreen, on the
// software renderer), painted through the window's own backing store as the platform asks for frames:
//  - a full frame (the whole window repainted: backdrop with the blurred desktop, dim, vignette, grid,
//    search field);
//  - a keystroke: the query typed into the search field (ranking, tile list, layout) to its painted
//    frame, with the share of the window it repainted;
//  - what every frame costs beneath the content: clearing the translucent window's buffer, and the
//    backdrop's layers painted alone; and the blur of a desktop picture, done once per show.
// QT_SCALE_FACTOR (default 2) and VEYRA_BENCH_SCREEN ("WIDTHxHEIGHT" pixels, default 3840x2160) pick
// other screens.

#include "bench_report.h"
#include "bench_settle.h"
#include "sample_grid.h"

#include "core/catalog/node.h"
#include "core/state/preferences.h"
#include "platform/workspace/app_opener.h"
#include "ui/grid/grid_view.h"
#include "ui/launcher/backdrop_blur.h"
#include "ui/launcher/backdrop_view.h"
#include "ui/launcher/launcher_controller.h"
#include "ui/launcher/launcher_window.h"
#include "ui/launcher/lumora_search_field.h"
#include "ui/launcher/root_view.h"
#include "ui/launcher/vignette_view.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QLinearGradient>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QRadialGradient>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

using namespace veyra;

namespace {

constexpr int appCount = 1000;
constexpr int settleTimeoutMs = 30000;

// A wallpaper-like picture of the desktop: gradients and soft shapes, at the screen's pixels.
QImage desktopPicture(QSize pixels)
{
    QImage image(pixels, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, pixels.width(), pixels.height());
    sky.setColorAt(0, QColor(38, 70, 140));
    sky.setColorAt(0.6, QColor(180, 90, 120));
    sky.setColorAt(1, QColor(240, 190, 110));
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 24; ++i) {
        const QPointF centre((i * 613) % pixels.width(), (i * 389) % pixels.height());
        QRadialGradient glow(centre, pixels.width() / 10.0);
        glow.setColorAt(0, QColor::fromHsv((i * 47) % 360, 120, 250, 180));
        glow.setColorAt(1, Qt::transparent);
        p.setBrush(glow);
        p.setPen(Qt::NoPen);
        p.drawEllipse(centre, pixels.width() / 10.0, pixels.width() / 10.0);
    }
    return image;
}

// Notes each paint inside the window and the area it covered, in window points.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* window)
        : window(window)
    {
    }
    bool painted = false;
    QRegion region;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted = true;
            auto* widget = static_cast<QWidget*>(watched);
            region += static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(window, QPoint()));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* window;
};

void watchAll(QWidget* widget, PaintLog& log)
{
    widget->installEventFilter(&log);
    for (QObject* child : widget->children())
        if (child->isWidgetType())
            watchAll(static_cast<QWidget*>(child), log);
}

double area(const QRegion& region)
{
    double sum = 0;
    for (const QRect& r : region)
        sum += double(r.width()) * r.height();
    return sum;
}

using bench::settle;

// One shown launcher for every benchmark, with a picture of the desktop behind it as on X11.
struct Launcher {
    Launcher()
    {
        LauncherController::Services services;
        services.opener = makeDesktopAppOpener();
        services.renderIcon = bench::solidIcons();
        services.collect = [] { return std::vector<IndexedApp> {}; };
        LauncherController::Options options;
        options.fadeIn = 0;
        options.fadeOut = 0;
        options.pictureDesktop = false;
        controller = std::make_unique<LauncherController>(std::move(services), options);
        controller->setNodes(bench::sampleLayout(appCount));
        controller->show();
        settle([&] {
            return !controller->grid().isLoadingIcons() && controller->grid().rasters().queuedCount() == 0;
        });
        QWidget& window = controller->window();
        picture = desktopPicture(window.size() * window.devicePixelRatioF());
        controller->root().backdrop()->setDesktopPicture(picture);
        log = std::make_unique<PaintLog>(&window);
        watchAll(&window, *log);
        settle([&] { return controller->root().backdrop()->hasDesktopPicture(); });
        window.repaint();
    }

    std::unique_ptr<LauncherController> controller;
    std::unique_ptr<PaintLog> log;
    QImage picture;
};

std::unique_ptr<Launcher> shown;

Launcher& launcher()
{
    if (!shown)
        shown = std::make_unique<Launcher>();
    return *shown;
}

// Paints the window's pending updates and returns when the frame is done.
bool paintPending(PaintLog& log)
{
    log.painted = false;
    return settle([&] {
        QCoreApplication::processEvents();
        return log.painted;
    });
}

void BM_WindowFullFrame(benchmark::State& state)
{
    Launcher& l = launcher();
    QWidget& window = l.controller->window();
    for (auto _ : state)
        window.repaint();
    state.counters["pixels"]
        = double(window.width()) * window.height() * window.devicePixelRatioF() * window.devicePixelRatioF();
}
BENCHMARK(BM_WindowFullFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_WindowKeystrokeFrame(benchmark::State& state)
{
    Launcher& l = launcher();
    QWidget& window = l.controller->window();
    LumoraSearchField& search = l.controller->search();
    const QString queries[] = { "s", "sa", "saf", "weixin", "wx", "sfi" };
    search.setText("x");
    search.setText(QString());
    paintPending(*l.log);
    std::size_t k = 0;
    double repainted = 0;
    for (auto _ : state) {
        l.log->region = QRegion();
        QElapsedTimer clock;
        clock.start();
        search.setText(queries[k++ % 6]);
        if (!paintPending(*l.log)) {
            state.SkipWithError("no frame");
            return;
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        repainted += area(l.log->region);
    }
    search.setText(QString());
    paintPending(*l.log);
    state.counters["repainted_share"]
        = repainted / static_cast<double>(state.iterations()) / (double(window.width()) * window.height());
}
BENCHMARK(BM_WindowKeystrokeFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// What a translucent window's buffer costs to clear before each frame, at the window's pixels.
void BM_WindowClear(benchmark::State& state)
{
    QWidget& window = launcher().controller->window();
    QImage buffer(window.size() * window.devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    buffer.setDevicePixelRatio(window.devicePixelRatioF());
    for (auto _ : state) {
        QPainter p(&buffer);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(QPoint(), window.size()), Qt::transparent);
        p.end();
        benchmark::DoNotOptimize(buffer.constBits());
    }
}
BENCHMARK(BM_WindowClear)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The layers under the grid (0 the backdrop with the blurred desktop, 1 the dim, 2 the vignette, 3 all
// three), painted alone into a buffer of the window's pixels, as each frame paints them where it repaints.
void BM_BackdropLayers(benchmark::State& state)
{
    Launcher& l = launcher();
    QWidget& window = l.controller->window();
    RootView& root = l.controller->root();
    const std::vector<QWidget*> all { root.backdrop(), root.dim(), root.vignette() };
    const std::vector<QWidget*> layers
        = state.range(0) == 3 ? all : std::vector<QWidget*> { all[std::size_t(state.range(0))] };
    QImage buffer(window.size() * window.devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    buffer.setDevicePixelRatio(window.devicePixelRatioF());
    buffer.fill(Qt::transparent);
    for (auto _ : state) {
        QPainter p(&buffer);
        for (QWidget* layer : layers)
            layer->render(&p, layer->pos(), QRegion(), QWidget::RenderFlags());
        p.end();
        benchmark::DoNotOptimize(buffer.constBits());
    }
}
BENCHMARK(BM_BackdropLayers)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The content alone (0 the grid with its page of tiles and dots, 1 the search field, 2 both), painted
// over a cleared buffer of the window's pixels.
void BM_ContentLayers(benchmark::State& state)
{
    Launcher& l = launcher();
    QWidget& window = l.controller->window();
    RootView& root = l.controller->root();
    QImage buffer(window.size() * window.devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    buffer.setDevicePixelRatio(window.devicePixelRatioF());
    buffer.fill(Qt::transparent);
    const std::vector<QWidget*> all { root.grid(), root.search() };
    const std::vector<QWidget*> layers
        = state.range(0) == 2 ? all : std::vector<QWidget*> { all[std::size_t(state.range(0))] };
    for (auto _ : state) {
        QPainter p(&buffer);
        for (QWidget* layer : layers)
            layer->render(&p, layer->pos(), QRegion(), QWidget::DrawChildren);
        p.end();
        benchmark::DoNotOptimize(buffer.constBits());
    }
}
BENCHMARK(BM_ContentLayers)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The blur of the desktop picture taken before each show.
void BM_DesktopBlur(benchmark::State& state)
{
    const QImage& picture = launcher().picture;
    for (auto _ : state)
        benchmark::DoNotOptimize(BackdropBlur::blurred(picture).constBits());
    state.counters["pixels"] = double(picture.width()) * picture.height();
}
BENCHMARK(BM_DesktopBlur)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    QString screen = qEnvironmentVariable("VEYRA_BENCH_SCREEN", "3840x2160");
    const auto sides = screen.split('x');
    if (sides.size() != 2)
        return 1;
    const std::string config = folder.filePath("screens.json").toStdString();
    std::ofstream(config) << "{\"screens\": [{\"name\": \"bench\", \"x\": 0, \"y\": 0, \"width\": "
                          << sides[0].toInt() << ", \"height\": " << sides[1].toInt()
                          << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}";
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str());
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    qputenv("HOME", folder.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", folder.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", folder.filePath("data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", folder.filePath("cache").toLocal8Bit());
    QApplication app(argc, argv);
    Preferences::useStore(std::make_shared<MemoryDefaultsStore>());
    Preferences::setShowRecents(false);
    const QScreen* primary = QGuiApplication::primaryScreen();
    std::printf("screen %dx%d points at scale %.2f\n", primary->geometry().width(),
        primary->geometry().height(), primary->devicePixelRatio());

    bench::RecordingReporter reporter;
    if (const int rc = bench::runBenchmarks(argc, argv, reporter))
        return rc;
    shown.reset();
    bench::printGoal(
        "window frame at 3840 x 2160 / 8 ms", reporter.ratio("BM_WindowFullFrame/repeats:5", 0.008), 1);
    bench::printGoal("keystroke to its frame at 3840 x 2160 / 16 ms",
        reporter.ratio("BM_WindowKeystrokeFrame/repeats:5/manual_time", 0.016), 1);
    return 0;
}
