#pragma once
// Runs part of a test as an ordinary user when the test program runs as root (as CI does), where
// permission bits bind nobody and a test of a locked folder would prove nothing. A forked child takes
// over the given folder (chowned to the unprivileged user), drops to that user and runs the body; its
// failures print in its own output and fail the test in the parent. As any other user the body runs
// in place.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace veyra::testing {

// The account of last resort on Debian; its ids when the name is not in the password database.
inline constexpr const char* unprivilegedUser = "nobody";
inline constexpr uid_t unprivilegedFallbackId = 65534;

inline void runUnprivileged(const std::filesystem::path& owned, const std::function<void()>& body)
{
    if (::geteuid() != 0) {
        body();
        return;
    }
    uid_t uid = unprivilegedFallbackId;
    gid_t gid = unprivilegedFallbackId;
    if (const passwd* entry = ::getpwnam(unprivilegedUser)) {
        uid = entry->pw_uid;
        gid = entry->pw_gid;
    }
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << "cannot fork";
    if (child == 0) {
        bool ready = ::lchown(owned.c_str(), uid, gid) == 0;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(owned, ec);
             ready && !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            ready = ::lchown(it->path().c_str(), uid, gid) == 0;
        ready = ready && !ec && ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0
            && ::setresuid(uid, uid, uid) == 0 && ::geteuid() == uid;
        if (!ready) {
            std::fprintf(stderr, "cannot become %s over %s\n", unprivilegedUser, owned.c_str());
            std::_Exit(2);
        }
        body();
        std::cout.flush();
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged part died, status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "the unprivileged part failed as " << unprivilegedUser << " (its output is above)";
}

} // namespace veyra::testing
