#include "core/shell/layout_transfer.h"

#include "core/catalog/store.h"
#include "core/fs/atomic_file.h"

#include <cstring>
#include <filesystem>

namespace veyra::LayoutTransfer {
namespace {

std::string reason()
{
    const int error = AtomicFile::lastError();
    return error ? std::strerror(error) : std::strerror(EIO);
}

// The export replaces the file it is given. A FIFO, a device or a socket in that place (through links)
// is no file to replace: the rename would leave a plain file where the user's special one was.
bool isSpecialFile(const std::string& file)
{
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)
        && !std::filesystem::is_directory(status);
}

} // namespace

Outcome run(const CommandLine& line)
{
    if (line.exportLayout) {
        const auto& file = *line.exportLayout;
        // A saved layout that cannot be read is nothing to export; anything else that fails is the write.
        if (Store::read(Store::fileURL()).status == Store::Reading::Status::unreadable)
            return { 1, {},
                "veyra: cannot export the layout to " + file + ": " + Store::fileURL().string()
                    + " is no layout file\n" };
        if (isSpecialFile(file))
            return { 1, {}, "veyra: cannot export the layout to " + file + ": not a regular file\n" };
        AtomicFile::setLastError(0);
        if (!Store::exportTo(file))
            return { 1, {}, "veyra: cannot export the layout to " + file + ": " + reason() + "\n" };
        return {};
    }
    const auto& file = *line.importLayout;
    if (!Store::readFile(file))
        return { 1, {}, "veyra: " + file + " is no layout file that can be imported; nothing changed\n" };
    const std::optional<Layout> before = Store::readFile(Store::fileURL());
    AtomicFile::setLastError(0);
    const std::optional<Layout> imported = Store::importFrom(file);
    if (!imported)
        return { 1, {},
            "veyra: cannot write " + Store::fileURL().string() + ": " + reason() + "; nothing changed\n" };
    if (before == imported)
        return { 0, "veyra: " + file + " is the arrangement already; nothing changed\n", {} };
    return { 0, "veyra: layout imported; the one before is kept as " + Store::previousURL().string() + "\n",
        {} };
}

} // namespace veyra::LayoutTransfer
