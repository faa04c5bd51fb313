/*
 * Gathers bundle facts on a few threads and desktop apps through a scan that builds on the
 * previous one. desktopApps takes the remembered entries out of lastEntries, scans against them
 * and stores the new ones; seedDesktopEntries can fill that memory beforehand. entriesLock guards
 * the memory, not the scan.
 */
#include "platform/discovery/system_app_sources.h"

#include "core/discovery/app_paths.h"
#include "platform/bundles/info_plist.h"
#include "platform/discovery/desktop_entries.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace veyra {

namespace {
// Below this many bundles per thread, starting threads costs more than it saves.
constexpr std::size_t bundlesPerThread = 128;
constexpr unsigned maxReaderThreads = 4;
constexpr std::size_t bundlesPerClaim = 16;
} // namespace

SystemAppSources::SystemAppSources(DiscoveryRoots roots, bool includeDesktopEntries)
    : discoveryRoots(std::move(roots))
    , includeDesktop(includeDesktopEntries)
    , bundles(InfoPlist::userLanguages())
{
}

DiscoveryRoots SystemAppSources::systemRoots()
{
    return DiscoveryRoots::standard(homeFolder());
}

std::string SystemAppSources::homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    // A user without an entry gives 0 with found null, hence both tests. pw_dir points into
    // buffer, so it is copied out on return.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

std::string SystemAppSources::executablePath()
{
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts a long target silently, so a result that fills all 4096 bytes is dropped as
    // possibly incomplete.
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size())
        return {};
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

std::vector<BundleFacts> SystemAppSources::bundleFactsForAll(const std::vector<std::string>& paths) const
{
    std::vector<BundleFacts> out(paths.size());
    std::atomic<std::size_t> next { 0 };
    auto work = [&] {
        // Claims never overlap, so each slot of out has one writer and needs no lock. With 40
        // paths they start at 0, 16 and 32; the next, 48, ends the loop.
        for (std::size_t start; (start = next.fetch_add(bundlesPerClaim)) < paths.size();)
            for (std::size_t i = start; i < std::min(start + bundlesPerClaim, paths.size()); ++i)
                out[i] = bundles.read(paths[i]);
    };
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    // Includes the calling thread: 300 paths on 8 cores give min(4, 8, 2) = 2, so one helper.
    const auto wanted
        = std::min<std::size_t>({ maxReaderThreads, hardware, paths.size() / bundlesPerThread });
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < wanted; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // the calling thread still reads whatever the helpers do not
        }
    }
    work();
    // The helpers use this frame's locals by reference and must end before it does.
    for (auto& helper : helpers)
        helper.join();
    return out;
}

std::vector<DesktopApp> SystemAppSources::desktopApps() const
{
    if (!includeDesktop)
        return {};
    std::vector<CachedDesktopEntry> previous;
    {
        std::lock_guard<std::mutex> hold(entriesLock);
        // Leaves lastEntries empty during the scan: an overlapping call finds nothing to reuse and
        // reads every file, and the last to finish sets the memory.
        previous.swap(lastEntries);
    }
    DesktopEntries::Scan scan = DesktopEntries::scan(DesktopEntryListing::applicationFolders(), previous);
    std::lock_guard<std::mutex> hold(entriesLock);
    lastEntries = std::move(scan.entries);
    return std::move(scan.apps);
}

void SystemAppSources::seedDesktopEntries(std::vector<CachedDesktopEntry> entries)
{
    std::lock_guard<std::mutex> hold(entriesLock);
    lastEntries = std::move(entries);
}

std::vector<CachedDesktopEntry> SystemAppSources::desktopEntries() const
{
    std::lock_guard<std::mutex> hold(entriesLock);
    return lastEntries;
}

std::string SystemAppSources::desktopContext()
{
    return DesktopEntries::context(DesktopEntryListing::applicationFolders());
}

std::string SystemAppSources::ownBundlePath() const
{
    const std::string exe = executablePath();
    return exe.empty() ? std::string() : AppPaths::bundleLocationOf(exe);
}

} // namespace veyra
