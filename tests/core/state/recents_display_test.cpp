/*
 * Calls the display overload that takes its lists as arguments: pins come first in their own
 * order, then recents, and whatever is not known is left out.
 */
#include "core/state/recents.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

TEST(RecentsDisplayOfListsTest, PinsFirstThenRecentsKnownOnlyAtMostTheLimit)
{
    const std::vector<std::string> recents { "/a", "/b", "/gone", "/c", "/p" };
    const std::vector<std::string> pinned { "/p", "/x-unknown", "/q" };
    const std::unordered_set<std::string> known { "/a", "/b", "/c", "/p", "/q" };
    // "/p" is in both lists yet shows once, as a pin; "/gone" and "/x-unknown" do not use up the
    // limit.
    EXPECT_EQ(Recents::display(recents, pinned, known, 10),
        (std::vector<std::string> { "/p", "/q", "/a", "/b", "/c" }));
    EXPECT_EQ(Recents::display(recents, pinned, known, 3), (std::vector<std::string> { "/p", "/q", "/a" }));
    EXPECT_EQ(Recents::display(recents, pinned, known, 1), (std::vector<std::string> { "/p" }));
    EXPECT_TRUE(Recents::display(recents, pinned, known, 0).empty());
}

} // namespace
} // namespace veyra
