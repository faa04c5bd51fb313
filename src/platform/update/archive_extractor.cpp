#include "platform/update/archive_extractor.h"

#include "core/update/archive_paths.h"

#include <archive.h>
#include <archive_entry.h>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace veyra::ArchiveExtractor {

namespace {
constexpr std::size_t readBlockBytes = 64 * 1024;

// The disk writer refuses ".." and writing through links on its own; the checks below come first anyway,
// since it still creates a link whose target points anywhere. Names are checked here and then made
// absolute under the destination's real path, so the writer's own refusal of absolute names is not used.
constexpr int diskFlags = ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS
    | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME;

struct ReaderFree {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriterFree {
    void operator()(archive* a) const { archive_write_free(a); }
};

std::string errorOf(archive* a)
{
    const char* text = archive_error_string(a);
    return text ? text : "unknown error";
}

// Copies one entry's data, counting what it really holds: a header may understate its size.
std::optional<std::string> copyData(
    archive* in, archive* out, std::uint64_t& total, const ArchiveLimits& limits)
{
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int r = archive_read_data_block(in, &block, &size, &offset);
        if (r == ARCHIVE_EOF)
            return std::nullopt;
        if (r != ARCHIVE_OK)
            return errorOf(in);
        total += size;
        if (total > limits.maxTotalBytes)
            return std::string("too much data");
        if (archive_write_data_block(out, block, size, offset) != ARCHIVE_OK)
            return errorOf(out);
    }
}
} // namespace

std::optional<std::string> extract(
    const std::string& archivePath, const std::string& destination, const ArchiveLimits& limits)
{
    // The writer refuses to pass through links on the way to an entry, so the destination is spelled
    // without any (a temporary folder may itself lie behind one).
    char* real = ::realpath(destination.c_str(), nullptr);
    if (!real)
        return std::string("no destination folder");
    const std::string root = real;
    std::free(real);

    std::unique_ptr<archive, ReaderFree> in(archive_read_new());
    std::unique_ptr<archive, WriterFree> out(archive_write_disk_new());
    archive_read_support_format_all(in.get());
    archive_read_support_filter_all(in.get());
    archive_write_disk_set_options(out.get(), diskFlags);
    if (archive_read_open_filename(in.get(), archivePath.c_str(), readBlockBytes) != ARCHIVE_OK)
        return errorOf(in.get());

    std::uint64_t entries = 0, total = 0;
    archive_entry* entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(in.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r != ARCHIVE_OK)
            return errorOf(in.get());
        if (++entries > limits.maxEntries)
            return std::string("too many entries");

        const char* rawName = archive_entry_pathname(entry);
        const auto name = ArchivePaths::safeEntryPath(rawName ? rawName : "");
        if (!name)
            return std::string("unsafe entry name: ") + (rawName ? rawName : "");
        const auto type = archive_entry_filetype(entry);
        if (const char* hard = archive_entry_hardlink(entry)) {
            const auto target = ArchivePaths::safeEntryPath(hard);
            if (!target)
                return std::string("hard link out of the archive: ") + *name;
            archive_entry_set_hardlink(entry, (root + "/" + *target).c_str());
        } else if (type == AE_IFLNK) {
            const char* target = archive_entry_symlink(entry);
            if (!target || !ArchivePaths::linkStaysInside(*name, target))
                return std::string("link out of the archive: ") + *name;
        } else if (type != AE_IFREG && type != AE_IFDIR) {
            return std::string("not a file, folder or link: ") + *name;
        }
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0
            && total + std::uint64_t(archive_entry_size(entry)) > limits.maxTotalBytes)
            return std::string("too much data");
        // The writer restores set-user-ID and set-group-ID bits when it runs as root: a downloaded
        // program never gets them.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
        archive_entry_set_pathname(entry, (root + "/" + *name).c_str());

        if (archive_write_header(out.get(), entry) != ARCHIVE_OK)
            return errorOf(out.get());
        if (type == AE_IFREG && !archive_entry_hardlink(entry)) {
            if (auto failure = copyData(in.get(), out.get(), total, limits))
                return failure;
        }
        if (archive_write_finish_entry(out.get()) != ARCHIVE_OK)
            return errorOf(out.get());
    }
    if (archive_write_close(out.get()) != ARCHIVE_OK)
        return errorOf(out.get());
    return std::nullopt;
}

} // namespace veyra::ArchiveExtractor
