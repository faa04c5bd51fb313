#include "core/shell/login_item.h"

#include "core/fs/atomic_file.h"
#include "core/shell/command_line.h"
#include "core/state/data_folder.h"

#include <cstdlib>
#include <optional>
#include <system_error>

namespace veyra {

namespace fs = std::filesystem;

namespace {
// The entry's content, absent when there is no file; a file that cannot be read counts as foreign
// content, so it is neither reported as ours nor removed.
std::optional<std::string> readEntry(const fs::path& path)
{
    const auto r = AtomicFile::read(path, 1u << 20);
    switch (r.status) {
    case AtomicFile::ReadResult::Status::missing:
        return std::nullopt;
    case AtomicFile::ReadResult::Status::ok:
        return r.bytes;
    case AtomicFile::ReadResult::Status::unreadable:
        break;
    }
    return std::string();
}
} // namespace

LoginItem::LoginItem(fs::path file, std::string program)
    : path(std::move(file))
    , program(std::move(program))
{
}

fs::path LoginItem::defaultFile()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    fs::path base;
    if (config && fs::path(config).is_absolute())
        base = config;
    else if (const fs::path home = homeFolder(); !home.empty())
        base = home / ".config";
    else
        return {};
    return base / "autostart" / AutostartEntry::fileName;
}

std::string LoginItem::runningProgram()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

AutostartEntry::State LoginItem::state() const
{
    if (path.empty())
        return AutostartEntry::State::absent;
    return AutostartEntry::state(readEntry(path));
}

bool LoginItem::isEnabled() const
{
    return state() == AutostartEntry::State::enabled;
}

bool LoginItem::setEnabled(bool flag)
{
    if (path.empty())
        return false;
    const auto current = readEntry(path);
    const auto now = AutostartEntry::state(current);
    if (flag) {
        if (program.empty())
            return false;
        const auto exec = AutostartEntry::execValue(program, { CommandLine::loginMarker });
        if (!exec || !AtomicFile::ensureFolder(path.parent_path()))
            return false;
        return AtomicFile::write(path, AutostartEntry::enabledContent(current, *exec));
    }
    if (now == AutostartEntry::State::absent || now == AutostartEntry::State::foreign)
        return true;
    if (const auto off = AutostartEntry::disabledContent(current))
        return AtomicFile::write(path, *off);
    std::error_code ec;
    fs::remove(path, ec);
    return !ec;
}

} // namespace veyra
