/*
 * Drives IconRaster through its three ways to an icon and through the folder composites built on
 * them. An urgent request renders on the calling thread and returns the image, a plain one queues
 * a render whose result arrives through onUpdate, and prepare hands a list to pool workers and
 * calls back once. Work done on other threads is waited for by running the event loop with
 * eventually. Holding the fake freezes renders in flight, which keeps the running and queued
 * counts still enough to check.
 */
#include "fake_render.h"
#include "ui/icons/icon_raster.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace veyra {
namespace {

using test::eventually;
using test::FakeRender;

std::vector<std::string> numbered(const std::string& prefix, int count)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(prefix + std::to_string(i));
    return out;
}

// Fills the icon cache synchronously through urgent requests.
void cache(IconRaster& raster, const std::vector<std::string>& paths)
{
    // The ASSERT macros return from the enclosing function, so a failure here ends this helper and
    // not the test that called it. Call it before fake.hold(): an urgent render runs on this
    // thread and would block in the fake with nobody left to release it.
    for (const auto& path : paths)
        ASSERT_FALSE(raster.requestAppImage(path, true).isNull());
}

// Each test gets a fresh fixture, so caches, render counts and the generation start from zero.
class IconRasterTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so the fake has to come before the rasterizer
    // that takes its function.
    FakeRender fake;
    IconRaster raster { fake.function() };
};

TEST_F(IconRasterTest, PrepareWithNothingToDoCompletesBeforeReturning)
{
    cache(raster, { "/A.app" });
    for (const auto& paths :
        std::vector<std::vector<std::string>> { {}, { "/A.app" }, { "/A.app", "/A.app" } }) {
        int calls = 0;
        // The event loop does not run between this call and the check, so the callback must have
        // been called inside prepare itself. This holds for an empty list, a cached path and a
        // cached path given twice.
        raster.prepare(paths, [&] { ++calls; });
        EXPECT_EQ(calls, 1);
    }
    EXPECT_EQ(fake.renders("/A.app"), 1);
}

TEST_F(IconRasterTest, PrepareRendersARepeatedPathOnceAndCompletesOnce)
{
    int calls = 0;
    raster.prepare({ "/A.app", "/B.app", "/A.app", "/A.app" }, [&] { ++calls; });
    // With something to render, the completion must not run inside prepare; it comes later, while
    // eventually runs the event loop.
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(eventually([&] { return calls > 0; }));
    EXPECT_EQ(fake.renders("/A.app"), 1);
    EXPECT_EQ(fake.renders("/B.app"), 1);
    EXPECT_FALSE(raster.cachedAppImage("/A.app").isNull());
    EXPECT_FALSE(raster.cachedAppImage("/B.app").isNull());
    // Gives a second completion, had one been posted, the chance to run before the count is
    // checked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

TEST_F(IconRasterTest, PrepareStartsOneWorkerPerPathUpToEight)
{
    struct Case {
        int paths;
        int workers;
    };
    for (const Case c : { Case { 3, 3 }, Case { 20, 8 } }) {
        SCOPED_TRACE(c.paths);
        // Empties the icons of the case before, so that appCount below counts this case alone: 20
        // at the end, not 23.
        raster.clear();
        fake.hold();
        bool done = false;
        // The count is part of the name, so the cases share no path: /w3-0 and /w20-0.
        raster.prepare(numbered("/w" + std::to_string(c.paths) + "-", c.paths), [&] { done = true; });
        // Every worker holds a pool thread while its first render is held, so the pool's busy
        // threads settle at the number of workers: one more would show up as one more thread.
        ASSERT_TRUE(
            eventually([&] { return fake.running() == c.workers && raster.busyThreads() == c.workers; }));
        // With 20 paths, the eight workers now finish their first renders and go on to the other
        // twelve.
        fake.release();
        ASSERT_TRUE(eventually([&] { return done && raster.runningCount() == 0; }));
        EXPECT_EQ(raster.appCount(), size_t(c.paths));
    }
}

// A render that throws (std::bad_alloc under a memory limit) used to escape a worker and end the
// program; it is an icon not had.
TEST(IconRasterThrowingTest, NoExceptionLeavesAWorker)
{
    // Throws for one path only, so the other shows that the work goes on after a failure. It
    // ignores the wanted edge, as only null or not null is checked.
    IconRaster raster([](const std::string& path, int) -> QImage {
        if (path == "/Bomb.app")
            throw std::bad_alloc();
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::blue);
        return image;
    });
    int calls = 0;
    raster.prepare({ "/Bomb.app", "/Good.app" }, [&] { ++calls; });
    ASSERT_TRUE(eventually([&] { return calls > 0; }));
    EXPECT_TRUE(raster.cachedAppImage("/Bomb.app").isNull());
    EXPECT_FALSE(raster.cachedAppImage("/Good.app").isNull());
    EXPECT_TRUE(raster.requestAppImage("/Bomb.app", true).isNull()) << "urgent, on the calling thread";
    // The third way in, a queued render. Its slot must be given back after the throw, or
    // runningCount would stay at 1 and the wait would time out.
    raster.requestAppImage("/Bomb.app", false);
    ASSERT_TRUE(eventually([&] { return raster.runningCount() == 0; }));
}

TEST_F(IconRasterTest, PrepareCompletesOnceWhenRendersFail)
{
    // The fake answers a failing path with a null image instead of throwing. Such a path still
    // counts towards completion but leaves nothing in the cache.
    fake.fail("/Broken.app");
    int calls = 0;
    raster.prepare({ "/Broken.app", "/Good.app" }, [&] { ++calls; });
    ASSERT_TRUE(eventually([&] { return calls > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(raster.cachedAppImage("/Broken.app").isNull());
    EXPECT_FALSE(raster.cachedAppImage("/Good.app").isNull());
}

TEST_F(IconRasterTest, ScaleChangesOfAtMostTheThresholdKeepEverything)
{
    // The kept scale stays 2.0, so small changes do not add up: going from 2.05 to 1.95 is a step
    // of 0.1, yet each lies within 0.05 of 2.0. The generation staying at 0 shows that nothing was
    // emptied and refilled on the way.
    for (double scale : { 2.0, 2.05, 1.95, 2.04, 1.96 }) {
        cache(raster, { "/A.app" });
        raster.requestFolderImage("f", { "/A.app" });
        raster.setScale(scale);
        EXPECT_EQ(raster.generation(), 0) << scale;
        EXPECT_EQ(raster.currentScale(), 2.0) << scale;
        EXPECT_EQ(raster.appCount(), 1u) << scale;
        EXPECT_EQ(raster.folderCount(), 1u) << scale;
    }
}

TEST_F(IconRasterTest, LargerScaleChangesEmptyEverything)
{
    cache(raster, { "/A.app" });
    raster.requestFolderImage("f", { "/A.app" });
    // This member has no icon, so the folder is left pending; the check after the scale change
    // needs one to drop.
    raster.requestFolderImage("g", { "/Missing.app" });
    fake.hold();
    // This path and /Queued0 are different strings, so 13 renders are asked for in all: eight
    // start and five wait.
    raster.requestAppImage("/Queued0.app", false);
    for (const auto& path : numbered("/Queued", 12))
        raster.requestAppImage(path, false);
    ASSERT_GT(raster.queuedCount(), 0u);

    raster.setScale(1.0);
    EXPECT_EQ(raster.currentScale(), 1.0);
    EXPECT_EQ(raster.generation(), 1);
    EXPECT_EQ(raster.appCount(), 0u);
    EXPECT_EQ(raster.folderCount(), 0u);
    EXPECT_EQ(raster.queuedCount(), 0u);
    EXPECT_EQ(raster.pendingFolderCount(), 0u);
    // Renders sized for the new scale.
    fake.release();
    // Lets the eight renders begun at the old scale finish first. The urgent one after them is 128
    // pixels wide, against 256 at scale 2.0.
    ASSERT_TRUE(eventually([&] { return raster.runningCount() == 0; }));
    EXPECT_EQ(raster.requestAppImage("/B.app", true).width(), 128);
}

TEST_F(IconRasterTest, StaleResultsAreDropped)
{
    int updates = 0;
    raster.onUpdate = [&](const std::string&, const QImage&, const IconRaster::FolderImages&) { ++updates; };
    fake.hold();
    bool done = false;
    raster.prepare({ "/Prepared.app" }, [&] { done = true; });
    raster.requestAppImage("/Queued.app", false);
    // Both renders must be inside the fake before clear, so that their results are sure to come
    // back after it.
    ASSERT_TRUE(eventually([&] { return fake.running() == 2; }));
    raster.clear();
    // Only the queued render counts here, not the one prepare started, and clear does not forget
    // it: it is still running until its result comes back.
    EXPECT_EQ(raster.runningCount(), 1);
    fake.release();
    // The completion of prepare is still owed to its caller although the image it waited for is
    // thrown away.
    ASSERT_TRUE(eventually([&] { return done && raster.runningCount() == 0; }));
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(raster.appCount(), 0u);
}

TEST_F(IconRasterTest, QueuedRequestsAreDeduplicatedAndArriveThroughOnUpdate)
{
    std::vector<std::string> arrived;
    raster.onUpdate = [&](const std::string& path, const QImage& image, const IconRaster::FolderImages&) {
        EXPECT_FALSE(image.isNull());
        arrived.push_back(path);
    };
    fake.hold();
    // Eight renders in flight, so the path waits in the queue.
    for (const auto& path : numbered("/busy", 8))
        raster.requestAppImage(path, false);
    // A null image here means not yet; the second request finds the path already waiting and adds
    // nothing.
    EXPECT_TRUE(raster.requestAppImage("/A.app", false).isNull());
    EXPECT_TRUE(raster.requestAppImage("/A.app", false).isNull());
    EXPECT_EQ(raster.queuedCount(), 1u);
    fake.release();
    ASSERT_TRUE(eventually([&] { return raster.runningCount() == 0; }));
    EXPECT_EQ(arrived.size(), 9u);
    EXPECT_EQ(std::count(arrived.begin(), arrived.end(), "/A.app"), 1);
    EXPECT_EQ(fake.renders("/A.app"), 1);

    // Now the same call is answered straight from the cache, with no new render and no further
    // update.
    EXPECT_FALSE(raster.requestAppImage("/A.app", false).isNull());
    EXPECT_EQ(raster.queuedCount(), 0u);
    EXPECT_EQ(raster.runningCount(), 0);
    EXPECT_EQ(fake.renders("/A.app"), 1);
}

TEST_F(IconRasterTest, AtMostEightQueuedRendersRunAtOnce)
{
    int updates = 0;
    raster.onUpdate = [&](const std::string&, const QImage&, const IconRaster::FolderImages&) { ++updates; };
    fake.hold();
    for (const auto& path : numbered("/q", 20))
        raster.requestAppImage(path, false);
    // Worker threads take a moment to enter the fake, so this count is waited for. After that the
    // held renders keep the split at 8 running and 20 - 8 = 12 waiting.
    ASSERT_TRUE(eventually([&] { return fake.running() == 8; }));
    EXPECT_EQ(raster.runningCount(), 8);
    EXPECT_EQ(raster.queuedCount(), 12u);
    fake.release();
    ASSERT_TRUE(eventually([&] { return updates == 20; }));
    EXPECT_EQ(raster.runningCount(), 0);
    EXPECT_EQ(raster.queuedCount(), 0u);
}

TEST_F(IconRasterTest, UrgentRequestRendersOnTheCallingThreadAndLeavesTheQueue)
{
    fake.hold();
    for (const auto& path : numbered("/busy", 8))
        raster.requestAppImage(path, false);
    raster.requestAppImage("/A.app", false);
    ASSERT_EQ(raster.queuedCount(), 1u);
    // The release has to come before the urgent request, which would otherwise wait in the fake on
    // the very thread that is to release it.
    fake.release();
    const QImage image = raster.requestAppImage("/A.app", true);
    EXPECT_EQ(fake.threadOf("/A.app"), std::this_thread::get_id());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 256);
    EXPECT_EQ(raster.queuedCount(), 0u);
    // Copies of a QImage share its cacheKey, while a second render would have a new one even with
    // equal pixels. Equal keys therefore show that the returned image is the one stored.
    EXPECT_EQ(raster.cachedAppImage("/A.app").cacheKey(), image.cacheKey());

    fake.fail("/Broken.app");
    EXPECT_TRUE(raster.requestAppImage("/Broken.app", true).isNull());
    EXPECT_TRUE(raster.cachedAppImage("/Broken.app").isNull());
    ASSERT_TRUE(eventually([&] { return raster.runningCount() == 0; }));
}

TEST_F(IconRasterTest, TheFourHundredAndFirstIconEvictsExactlyOne)
{
    const std::vector<std::string> first = numbered("/app", IconRaster::appCap);
    bool done = false;
    raster.prepare(first, [&] { done = true; });
    ASSERT_TRUE(eventually([&] { return done; }));
    ASSERT_EQ(raster.appCount(), size_t(IconRaster::appCap));

    EXPECT_FALSE(raster.requestAppImage(first[7], true).isNull()); // cached: nothing is stored again
    EXPECT_EQ(raster.appCount(), size_t(IconRaster::appCap));

    cache(raster, { "/extra.app" });
    EXPECT_EQ(raster.appCount(), size_t(IconRaster::appCap));
    int missing = 0;
    // Counts how many icons are gone without asking which, so the test does not depend on the
    // order of eviction. cachedAppImage only looks and renders nothing, so the count does not
    // refill the cache.
    for (const auto& path : first)
        missing += raster.cachedAppImage(path).isNull();
    EXPECT_EQ(missing, 1);
    EXPECT_FALSE(raster.cachedAppImage("/extra.app").isNull());
}

TEST_F(IconRasterTest, CompositeKeyUsesTheFirstNineMembers)
{
    const std::vector<std::string> twelve = numbered("/m", 12);
    const std::vector<std::string> nine(twelve.begin(), twelve.begin() + 9);
    // The key is the folder, a newline and the members joined by newlines, cut after the ninth.
    // Order matters, since members are drawn in the order given.
    EXPECT_EQ(IconRaster::compositeKey("f", twelve), IconRaster::compositeKey("f", nine));
    EXPECT_EQ(IconRaster::compositeKey("f", { "/a", "/b" }), "f\n/a\n/b");
    EXPECT_EQ(IconRaster::compositeKey("f", {}), "f\n");
    EXPECT_EQ(IconRaster::compositeKey("f", { "/a" }), "f\n/a");
    EXPECT_NE(IconRaster::compositeKey("f", { "/a", "/b" }), IconRaster::compositeKey("f", { "/b", "/a" }));

    cache(raster, nine);
    // Only nine of the twelve members are cached, yet the composite comes at once: the rest are
    // not waited for. Asking with just the nine then finds the same image.
    const QImage composite = raster.requestFolderImage("f", twelve);
    ASSERT_FALSE(composite.isNull());
    EXPECT_EQ(raster.requestFolderImage("f", nine).cacheKey(), composite.cacheKey());
    EXPECT_EQ(raster.folderCount(), 1u);
    // The tenth member never needs an icon.
    EXPECT_EQ(fake.renders(twelve[9]), 0);
}

TEST_F(IconRasterTest, AFolderWaitsOnceAndIsDrawnWhenItsLastMemberArrives)
{
    cache(raster, { "/A.app" });
    std::vector<IconRaster::FolderImages> reported;
    raster.onUpdate = [&](const std::string&, const QImage&, const IconRaster::FolderImages& folders) {
        reported.push_back(folders);
    };
    EXPECT_TRUE(raster.requestFolderImage("f", { "/A.app", "/B.app" }).isNull());
    EXPECT_TRUE(raster.requestFolderImage("f", { "/A.app", "/B.app" }).isNull());
    EXPECT_TRUE(raster.requestFolderImage("g", { "/B.app", "/C.app" }).isNull());
    // Three requests leave two entries, because the repeated one for "f" is not added again. "f"
    // lacks only /B.app, while "g" lacks /C.app too.
    EXPECT_EQ(raster.pendingFolderCount(), 2u);
    EXPECT_EQ(fake.renders("/B.app"), 0); // members are not requested by the folder

    raster.requestAppImage("/B.app", false);
    ASSERT_TRUE(eventually([&] { return reported.size() == 1; }));
    // The update for /B.app carries the folders it completed: "f" is drawn, and "g" stays pending
    // for /C.app.
    ASSERT_EQ(reported[0].size(), 1u);
    EXPECT_EQ(reported[0][0].first, "f");
    EXPECT_EQ(reported[0][0].second.width(), 320);
    EXPECT_EQ(raster.pendingFolderCount(), 1u);
    EXPECT_EQ(
        raster.cachedFolderImage("f", { "/A.app", "/B.app" }).cacheKey(), reported[0][0].second.cacheKey());

    // Drawn at the next request once every member is cached, and no longer pending.
    cache(raster, { "/C.app" });
    EXPECT_FALSE(raster.requestFolderImage("g", { "/B.app", "/C.app" }).isNull());
    EXPECT_EQ(raster.pendingFolderCount(), 0u);
}

TEST_F(IconRasterTest, FolderCacheHoldsEightyComposites)
{
    cache(raster, { "/A.app" });
    // The bound is inclusive, so this makes folderCap + 1 composites. They share one member but
    // differ in folder, and so in key; the last must push one out.
    for (int i = 0; i <= IconRaster::folderCap; ++i)
        ASSERT_FALSE(raster.requestFolderImage("f" + std::to_string(i), { "/A.app" }).isNull());
    EXPECT_EQ(raster.folderCount(), size_t(IconRaster::folderCap));
}

TEST_F(IconRasterTest, RetainPrunesIconsAndQueuesAndForgetsEveryComposite)
{
    cache(raster, { "/A.app", "/B.app", "/Gone.app" });
    raster.requestFolderImage("kept", { "/A.app", "/B.app" });
    raster.requestFolderImage("waiting", { "/A.app", "/Later.app" });
    fake.hold();
    for (const auto& path : numbered("/busy", 8))
        raster.requestAppImage(path, false);
    raster.requestAppImage("/Queued.app", false);
    raster.requestAppImage("/Dropped.app", false);
    ASSERT_EQ(raster.folderCount(), 1u);
    ASSERT_EQ(raster.pendingFolderCount(), 1u);

    // Each kind of entry has a path that stays and one that goes, and the busy paths are listed so
    // that only /Dropped.app leaves the queue. Both folders are forgotten even though all their
    // members stay.
    std::unordered_set<std::string> installed { "/A.app", "/B.app", "/Queued.app", "/Later.app" };
    for (const auto& path : numbered("/busy", 8))
        installed.insert(path);
    raster.retain(installed);
    // The generation does not move, so renders in flight are not made stale, unlike after a scale
    // change.
    EXPECT_EQ(raster.generation(), 0);
    EXPECT_EQ(raster.folderCount(), 0u);
    EXPECT_EQ(raster.pendingFolderCount(), 0u);
    EXPECT_EQ(raster.queuedCount(), 1u);
    EXPECT_FALSE(raster.cachedAppImage("/A.app").isNull());
    EXPECT_FALSE(raster.cachedAppImage("/B.app").isNull());
    EXPECT_TRUE(raster.cachedAppImage("/Gone.app").isNull());

    fake.release();
    ASSERT_TRUE(eventually([&] { return raster.runningCount() == 0 && raster.queuedCount() == 0; }));
    EXPECT_FALSE(raster.cachedAppImage("/Queued.app").isNull());
    EXPECT_EQ(fake.renders("/Dropped.app"), 0);
}

TEST(IconRasterLifetime, ResultsAfterDestructionAreDroppedAndTheCompletionStillRuns)
{
    FakeRender fake;
    // The counters live outside the inner scope because the completion writes to one of them after
    // the rasterizer is gone.
    int calls = 0;
    int updates = 0;
    {
        IconRaster raster(fake.function());
        raster.onUpdate
            = [&](const std::string&, const QImage&, const IconRaster::FolderImages&) { ++updates; };
        raster.prepare(numbered("/p", 20), [&] { ++calls; });
        raster.requestAppImage("/q.app", false);
    }
    ASSERT_TRUE(eventually([&] { return calls > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(updates, 0);
}

TEST(IconRasterLifetime, AnOwnerMayLetTheRasterGoFromOnUpdate)
{
    FakeRender fake;
    auto* raster = new IconRaster(fake.function());
    QPointer<IconRaster> watch(raster);
    fake.hold();
    for (const auto& path : numbered("/q", 10))
        raster->requestAppImage(path, false);
    // Deletes the rasterizer while it is delivering a result, with other renders of the ten still
    // to report. A second call would delete it again, so the later results must be dropped.
    raster->onUpdate = [&](const std::string&, const QImage&, const IconRaster::FolderImages&) {
        fake.release();
        delete raster;
    };
    fake.release();
    // QPointer turns null when the object is destroyed, which shows that the callback ran.
    ASSERT_TRUE(eventually([&] { return watch.isNull(); }));
    QCoreApplication::processEvents();
}

} // namespace
} // namespace veyra
