// Icon rendering: a prepare() of 400 icons on the rasterizer's pool against decoding the same icons
// one after another on one thread, and the memory the full cache holds.
//
// The icons are generated here: 200 large ICNS files (128, 256, 512 and 1024 pixel PNG entries) and
// 200 PNG files of 256 pixels, each named by a desktop entry, so every render goes the whole way
// (desktop entry, icon file, decoding at 256 pixels). The same renders are then timed with the
// rendered-icon cache warm (each icon read back at 256 pixels instead of decoded from its source).

#include "bench_report.h"

#include "platform/icons/file_icon_source.h"
#include "platform/icons/icon_decoder.h"
#include "platform/icons/rendered_icon_cache.h"
#include "ui/icons/icon_raster.h"
#include "ui/icons/system_icons.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QRadialGradient>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

constexpr int iconCount = 400;
constexpr int distinctArtworks = 8; // generated once each, then written to many files
constexpr double scale = 2.0; // 128 points at scale 2: 256-pixel icons
constexpr double speedupPerCore = 0.7;
constexpr int coresThatCount = 8;
constexpr double memorySlack = 1.10;

QImage artwork(int variant, int edge)
{
    QImage image(edge, edge, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient gradient(edge * 0.4, edge * 0.35, edge * 0.7);
    gradient.setColorAt(0, QColor::fromHsv((variant * 47) % 360, 160, 255));
    gradient.setColorAt(1, QColor::fromHsv((variant * 47 + 120) % 360, 255, 120));
    p.setBrush(gradient);
    p.setPen(QPen(Qt::white, edge / 64.0));
    p.drawRoundedRect(QRectF(edge * 0.08, edge * 0.08, edge * 0.84, edge * 0.84), edge * 0.2, edge * 0.2);
    for (int i = 0; i < 12; ++i) {
        p.setBrush(QColor::fromHsv((variant * 31 + i * 29) % 360, 200, 230, 160));
        p.drawEllipse(QPointF(edge * (0.2 + 0.05 * i), edge * (0.3 + 0.04 * ((i * 7) % 10))), edge * 0.08,
            edge * 0.05 * (1 + i % 3));
    }
    p.end();
    return image;
}

QByteArray png(const QImage& image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

void appendBigEndian32(QByteArray& out, quint32 value)
{
    for (int shift : { 24, 16, 8, 0 })
        out.append(char((value >> shift) & 0xff));
}

QByteArray icns(int variant)
{
    QByteArray body;
    for (const auto& [type, edge] :
        { std::pair { "ic07", 128 }, { "ic08", 256 }, { "ic09", 512 }, { "ic10", 1024 } }) {
        const QByteArray data = png(artwork(variant, edge));
        body.append(type);
        appendBigEndian32(body, quint32(data.size() + 8));
        body.append(data);
    }
    QByteArray out("icns");
    appendBigEndian32(out, quint32(body.size() + 8));
    return out + body;
}

struct Corpus {
    QTemporaryDir dir;
    std::vector<std::string> entries; // desktop entry paths
    qint64 bytesOnDisk = 0;

    Corpus()
    {
        std::vector<QByteArray> icnsData, pngData;
        for (int v = 0; v < distinctArtworks; ++v) {
            icnsData.push_back(icns(v));
            pngData.push_back(png(artwork(v + distinctArtworks, 256)));
        }
        QDir().mkpath(dir.filePath("icons"));
        QDir().mkpath(dir.filePath("applications"));
        for (int i = 0; i < iconCount; ++i) {
            const bool isIcns = i % 2 == 0;
            const QString icon = dir.filePath(QString("icons/icon%1.%2").arg(i).arg(isIcns ? "icns" : "png"));
            const QByteArray& data = isIcns ? icnsData[size_t(i / 2 % distinctArtworks)]
                                            : pngData[size_t(i / 2 % distinctArtworks)];
            write(icon, data);
            bytesOnDisk += data.size();
            const QString entry = dir.filePath(QString("applications/app%1.desktop").arg(i));
            write(
                entry, "[Desktop Entry]\nType=Application\nName=App\nExec=app\nIcon=" + icon.toUtf8() + "\n");
            entries.push_back(entry.toStdString());
        }
    }
    static void write(const QString& path, const QByteArray& data)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            std::abort();
    }
};

Corpus* corpus = nullptr;
// The rendered-icon cache of the warm runs, filled once before them.
std::shared_ptr<veyra::RenderedIconCache> renderedIcons;

// A fresh source each time, so that no run profits from another's resolved paths; with the
// rendered-icon cache when `warm`.
veyra::IconRaster::RenderFunction freshRender(bool warm = false)
{
    return veyra::SystemIcons::renderFunction(std::make_shared<veyra::FileIconSource>(
        veyra::IconTheme("hicolor", veyra::IconTheme::standardFolders()),
        veyra::FileIconSource::BundleValue {}, warm ? renderedIcons : nullptr));
}

void decodeOneAfterAnother(benchmark::State& state, bool warm)
{
    const int edge = veyra::IconRaster::appIconPixels(scale);
    for (auto _ : state) {
        state.PauseTiming();
        auto render = freshRender(warm);
        state.ResumeTiming();
        for (const auto& path : corpus->entries)
            benchmark::DoNotOptimize(render(path, edge));
    }
}
void BM_DecodeOneAfterAnother(benchmark::State& state)
{
    decodeOneAfterAnother(state, false);
}
BENCHMARK(BM_DecodeOneAfterAnother)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2)
    ->Repetitions(5);
void BM_CachedOneAfterAnother(benchmark::State& state)
{
    decodeOneAfterAnother(state, true);
}
BENCHMARK(BM_CachedOneAfterAnother)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2)
    ->Repetitions(5);

// The same decoding spread over eight plain threads by a shared counter: what the machine gives
// without the rasterizer, to tell its overhead from the hardware's own limit.
void BM_DecodeOnEightPlainThreads(benchmark::State& state)
{
    const int edge = veyra::IconRaster::appIconPixels(scale);
    for (auto _ : state) {
        state.PauseTiming();
        auto render = freshRender();
        std::atomic<size_t> next { 0 };
        state.ResumeTiming();
        std::vector<std::thread> threads;
        for (int t = 0; t < coresThatCount; ++t) {
            threads.emplace_back([&] {
                for (size_t i = next++; i < corpus->entries.size(); i = next++)
                    benchmark::DoNotOptimize(render(corpus->entries[i], edge));
            });
        }
        for (auto& thread : threads)
            thread.join();
    }
}
BENCHMARK(BM_DecodeOnEightPlainThreads)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2)
    ->Repetitions(5);

void prepare(benchmark::State& state, bool warm)
{
    std::optional<veyra::IconRaster> raster;
    for (auto _ : state) {
        state.PauseTiming();
        // The previous run's cache is let go outside the measurement.
        raster.reset();
        raster.emplace(freshRender(warm));
        raster->setScale(scale);
        // Start the pool's threads outside the measurement, as the grid's long-lived pool has them.
        QEventLoop warm;
        raster->prepare({ "/warm-up" }, [&] { warm.quit(); });
        warm.exec();
        raster->clear();
        state.ResumeTiming();
        QEventLoop loop;
        bool done = false;
        raster->prepare(corpus->entries, [&] {
            done = true;
            loop.quit();
        });
        if (!done)
            loop.exec();
        state.PauseTiming();
        if (raster->appCount() != size_t(iconCount))
            state.SkipWithError("not every icon was cached");
        state.ResumeTiming();
    }
}
void BM_Prepare(benchmark::State& state)
{
    prepare(state, false);
}
BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(5);
void BM_PrepareCached(benchmark::State& state)
{
    prepare(state, true);
}
BENCHMARK(BM_PrepareCached)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(5);

long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Corpus generated;
    corpus = &generated;
    // Room for all 400 renders (100 MiB at 256 pixels; the launcher's cap holds its first pages).
    renderedIcons = std::make_shared<veyra::RenderedIconCache>(
        std::filesystem::path(generated.dir.filePath("rendered").toStdString()), std::int64_t(256) << 20);
    {
        const auto render = freshRender(true);
        for (const auto& path : generated.entries)
            render(path, veyra::IconRaster::appIconPixels(scale));
        renderedIcons->waitForWrites();
    }
    std::printf("%d icons: %d ICNS (128-1024 px PNG entries), %d PNG (256 px), %.1f MB on disk\n", iconCount,
        iconCount / 2, iconCount / 2, double(generated.bytesOnDisk) / 1e6);

    veyra::bench::RecordingReporter reporter;
    if (const int rc = veyra::bench::runBenchmarks(argc, argv, reporter))
        return rc;

    const double serial = reporter.seconds("BM_DecodeOneAfterAnother/iterations:2/repeats:5/real_time") / 1;
    const double parallel = reporter.seconds("BM_Prepare/iterations:2/repeats:5/real_time");
    const int cores = int(std::thread::hardware_concurrency());
    const double wanted = speedupPerCore * std::min(cores, coresThatCount);
    if (serial > 0 && parallel > 0) {
        const double speedup = serial / parallel;
        std::printf("one thread %.1f ms, prepare %.1f ms (time to the completion), speed-up %.2f on %d cores "
                    "(goal >= %.2f)\n",
            serial * 1e3, parallel * 1e3, speedup, cores, wanted);
        veyra::bench::printGoal("prepare speed-up: wanted / measured", wanted / speedup, 1.0);
    }
    const auto counts = renderedIcons->counts();
    std::printf("rendered-icon cache: %d hits, %d misses, %d entries written\n", counts.hits, counts.misses,
        counts.writes);
    const double cachedSerial = reporter.seconds("BM_CachedOneAfterAnother/iterations:2/repeats:5/real_time");
    const double cachedParallel = reporter.seconds("BM_PrepareCached/iterations:2/repeats:5/real_time");
    if (cachedSerial > 0 && cachedParallel > 0 && parallel > 0) {
        std::printf("rendered-icon cache warm: one thread %.1f ms, prepare %.1f ms (%.1f times faster than "
                    "prepare decoding the sources; speed-up over its own one thread %.2f)\n",
            cachedSerial * 1e3, cachedParallel * 1e3, parallel / cachedParallel,
            cachedSerial / cachedParallel);
        // Moot when a warm prepare is at least as fast as one meeting the speed-up goal would be.
        veyra::bench::printGoal("prepare with the cache warm / (one thread decoding / wanted speed-up)",
            cachedParallel * wanted / serial, 1.0);
    }

    // Memory of the full cache: the bytes of the distinct bitmaps it holds, and the growth of the
    // resident set across one prepare (which also counts the pool's threads and the decoders' heap).
    const long before = residentBytes();
    {
        veyra::IconRaster raster(freshRender());
        raster.setScale(scale);
        QEventLoop loop;
        bool done = false;
        raster.prepare(generated.entries, [&] {
            done = true;
            loop.quit();
        });
        if (!done)
            loop.exec();
        const long after = residentBytes();
        std::set<qint64> seen;
        qint64 bitmapBytes = 0;
        for (const auto& path : generated.entries) {
            const QImage image = raster.cachedAppImage(path);
            if (seen.insert(image.cacheKey()).second)
                bitmapBytes += image.sizeInBytes();
        }
        const double budget = double(iconCount) * 256 * 256 * 4;
        std::printf(
            "cache: %zu icons, %.1f MB of bitmaps (bitmaps alone %.1f MB); resident set grew %.1f MB\n",
            raster.appCount(), double(bitmapBytes) / 1e6, budget / 1e6, double(after - before) / 1e6);
        veyra::bench::printGoal(
            "cache memory / (bitmaps + 10%)", double(bitmapBytes) / (budget * memorySlack), 1.0);
        veyra::bench::printGoal(
            "resident growth / (bitmaps + 10%)", double(after - before) / (budget * memorySlack), 1.0);
    }
    return 0;
}
