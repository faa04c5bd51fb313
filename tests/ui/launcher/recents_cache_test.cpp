/*
 * Checks that a source handed out by RecentsCache answers from the last reload and not from the
 * files, by changing and then deleting them between two reloads.
 */
#include "core/state/recents.h"
#include "support/temp_dir.h"
#include "ui/launcher/recents_cache.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

TEST(RecentsCacheTest, AnswersFromMemoryUntilReloaded)
{
    testing::TempUserFolders folders;
    Recents::remember("/apps/A.app");
    Recents::pin("/apps/P.app");
    RecentsCache cache;
    cache.reload();
    const auto source = cache.source();
    EXPECT_EQ(source.load(), std::vector<std::string> { "/apps/A.app" });
    EXPECT_EQ(source.loadPinned(), std::vector<std::string> { "/apps/P.app" });
    EXPECT_EQ(source.launchCounts().at("/apps/A.app"), 1);

    // The files change; the cache keeps what it read, even with the files gone, until told.
    Recents::remember("/apps/B.app");
    std::filesystem::remove_all(folders.data());
    EXPECT_EQ(source.load(), std::vector<std::string> { "/apps/A.app" });
    // The pinned path leads although it is passed second: A, P comes back as P, A.
    EXPECT_EQ(source.display({ "/apps/A.app", "/apps/P.app" }, 5),
        (std::vector<std::string> { "/apps/P.app", "/apps/A.app" }));
    cache.reload();
    // The source was taken before this reload, so it has to share the cache's state. With the
    // files gone, a reload empties the list instead of keeping the old one.
    EXPECT_TRUE(source.load().empty()) << "copies of the source see the reload";
}

} // namespace
} // namespace veyra
