#include "core/fs/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>

namespace veyra::AtomicFile {
namespace {

// Bytes handed to one write(2) call; larger contents take several rounds.
constexpr std::size_t writeChunk = 256 * 1024;
// The "XXXXXX" of the temporary file's name pattern.
constexpr std::size_t temporarySuffixLength = 6;
// The copy of a file that could not be read, and the name it is staged under.
constexpr const char* unreadableSuffix = ".unreadable";
constexpr const char* stagingSuffix = ".new";

struct Hook {
    std::mutex lock;
    std::shared_ptr<const FaultHook> hook;
};

Hook& faultHook()
{
    static Hook hook;
    return hook;
}

thread_local int lastFailure = 0;

// Records the outcome of a public call: `ok`, or failed with errno's value.
bool noted(bool ok)
{
    lastFailure = ok ? 0 : (errno ? errno : EIO);
    return ok;
}

// True when the hook asks this step to fail; errno is set to its error.
bool injected(Step step)
{
    std::shared_ptr<const FaultHook> hook;
    {
        auto& shared = faultHook();
        std::lock_guard guard(shared.lock);
        hook = shared.hook;
    }
    if (!hook || !*hook)
        return false;
    if (int error = (*hook)(step)) {
        errno = error;
        return true;
    }
    return false;
}

bool writeAll(int fd, std::string_view bytes)
{
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        if (injected(Step::write))
            return false;
        ssize_t n = ::write(fd, data, std::min(left, writeChunk));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) { // no progress: treat as a full device rather than spin
            errno = ENOSPC;
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool syncFolder(const std::filesystem::path& folder)
{
    if (injected(Step::fsyncFolder))
        return false;
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0 || errno == EINVAL; // some file systems cannot sync folders
    ::close(fd);
    return ok;
}

} // namespace

void setFaultHook(FaultHook hook)
{
    auto replacement = hook ? std::make_shared<const FaultHook>(std::move(hook)) : nullptr;
    auto& shared = faultHook();
    std::lock_guard guard(shared.lock);
    shared.hook = std::move(replacement);
}

int lastError()
{
    return lastFailure;
}

void setLastError(int error)
{
    lastFailure = error;
}

bool ensureFolder(const std::filesystem::path& folder)
{
    std::error_code made, looked;
    std::filesystem::create_directories(folder, made);
    if (std::filesystem::is_directory(folder, looked)) {
        lastFailure = 0;
        return true;
    }
    // The reason the folder could not be made; a name taken by a file says so itself.
    lastFailure = made ? made.value() : (looked ? looked.value() : ENOTDIR);
    return false;
}

std::filesystem::path resolveLinks(const std::filesystem::path& path)
{
    std::filesystem::path current = path;
    for (int hop = 0; hop < maxLinkHops; ++hop) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, ec)))
            return current;
        const auto next = std::filesystem::read_symlink(current, ec);
        if (ec)
            return current;
        current = next.is_absolute() ? next : (current.parent_path() / next).lexically_normal();
    }
    return current; // a loop: the rename then replaces the last link looked at
}

bool write(const std::filesystem::path& requested, std::string_view bytes, Links links)
{
    const auto target = links == Links::follow ? resolveLinks(requested) : requested;
    const auto folder = target.parent_path();
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    if (injected(Step::createTemp))
        return noted(false);
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC); // mkostemp creates the file with mode 0600
    if (fd < 0)
        return noted(false);
    const std::filesystem::path temp = pattern;

    // The first failure is the reason given; what fails after it (close, say) only follows from it.
    int failure = 0;
    const auto fail = [&failure] {
        if (!failure)
            failure = errno ? errno : EIO;
    };
    // The replacement keeps the mode the user gave the file (a 0644 layout stays 0644).
    struct stat existing { };
    // lstat: with links followed the target is no link, and a link that is replaced lends no mode.
    if (::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)
        && ::fchmod(fd, existing.st_mode & 07777) != 0)
        fail();
    if (!failure && !writeAll(fd, bytes))
        fail();
    if (!failure && (injected(Step::fsyncFile) || ::fsync(fd) != 0))
        fail();
    if (::close(fd) != 0)
        fail();
    if (!failure && (injected(Step::rename) || ::rename(temp.c_str(), target.c_str()) != 0))
        fail();
    if (failure) {
        ::unlink(temp.c_str());
        errno = failure;
        return noted(false);
    }
    // The new file is in place; a failed folder sync only means it may not survive a power cut.
    return noted(syncFolder(folder));
}

ReadResult read(const std::filesystem::path& path, std::uintmax_t limit)
{
    ReadResult result;
    // Non-blocking, so a FIFO in the file's place is opened and then refused as not regular.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        result.status = errno == ENOENT || errno == ENOTDIR ? ReadResult::Status::missing
                                                            : ReadResult::Status::unreadable;
        return result;
    }
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || static_cast<std::uintmax_t>(info.st_size) > limit) {
        ::close(fd);
        result.status = ReadResult::Status::unreadable;
        return result;
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > limit) {
            ::close(fd);
            result.status = ReadResult::Status::unreadable;
            return result;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    result.status = ReadResult::Status::ok;
    result.bytes = std::move(bytes);
    return result;
}

std::filesystem::path keepAside(const std::filesystem::path& requested)
{
    // A link's target is what the coming write replaces, so that is the file to keep.
    const auto path = resolveLinks(requested);
    const std::filesystem::path aside = path.string() + unreadableSuffix;
    const std::filesystem::path staging = aside.string() + stagingSuffix;
    ::unlink(staging.c_str());
    if (::link(path.c_str(), staging.c_str()) == 0) {
        if (::rename(staging.c_str(), aside.c_str()) == 0)
            return aside;
        ::unlink(staging.c_str());
        return {};
    }
    // No hard links here: move the file itself aside; the coming write puts a new one in its place.
    return ::rename(path.c_str(), aside.c_str()) == 0 ? aside : std::filesystem::path();
}

void removeStaleTemporaries(const std::filesystem::path& requested)
{
    const auto target = resolveLinks(requested);
    const std::string prefix = "." + target.filename().string() + ".";
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(target.parent_path(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Exactly what mkostemp makes of the pattern: the prefix and six letters or digits.
        if (name.size() != prefix.size() + temporarySuffixLength
            || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        if (!std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                [](unsigned char c) { return std::isalnum(c) != 0; }))
            continue;
        struct stat info { };
        if (::lstat(it->path().c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
            ::unlink(it->path().c_str());
    }
    // keepAside() stages its copy as a second name of the file it keeps; killed before the rename, that
    // name is left. It is ours only while it still names the very file (the target or its copy): then
    // removing it loses no byte. Anything else of that name is left alone.
    const std::filesystem::path staging = target.string() + unreadableSuffix + stagingSuffix;
    struct stat staged { };
    if (::lstat(staging.c_str(), &staged) != 0 || !S_ISREG(staged.st_mode))
        return;
    for (const std::filesystem::path& twin :
        { target, std::filesystem::path(target.string() + unreadableSuffix) }) {
        struct stat info { };
        if (::lstat(twin.c_str(), &info) == 0 && info.st_dev == staged.st_dev
            && info.st_ino == staged.st_ino) {
            ::unlink(staging.c_str());
            return;
        }
    }
}

} // namespace veyra::AtomicFile
