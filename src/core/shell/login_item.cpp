/*
 * Reads and changes the autostart file that starts the program at login, and also handles a file
 * under an older name in the same folder. State is read from disk on each call, and a file's
 * content decides whether it may be touched: what is judged foreign is neither overwritten nor
 * removed. setEnabled first tries to move the older file to the current name, then acts on what it
 * finds there, and turns to the older file when the move did not succeed. Failures come back as a
 * reason with the path concerned, which failureText turns into words for the user.
 */
#include "core/shell/login_item.h"

#include "core/fs/atomic_file.h"
#include "core/shell/command_line.h"
#include "core/shell/shell_texts.h"
#include "core/state/data_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <system_error>

namespace veyra {

namespace fs = std::filesystem;
using AutostartEntry::State;

namespace {
constexpr std::string_view deletedSuffix = " (deleted)";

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

bool isOurs(State s)
{
    return s == State::enabled || s == State::switchedOff;
}

// An entry that starts a program which is not there fails at every login without a word; better to
// say so now.
bool isRunnable(const std::string& program)
{
    std::error_code ec;
    // access alone would also accept a folder, whose execute bit means that it can be entered.
    return fs::path(program).is_absolute() && fs::is_regular_file(program, ec)
        && ::access(program.c_str(), X_OK) == 0;
}

bool removeFile(const fs::path& path)
{
    std::error_code ec;
    // Removing a file that is already gone sets no error, so it counts as success.
    fs::remove(path, ec);
    return !ec;
}

LoginItem::Outcome failed(LoginItem::Failure failure, fs::path subject)
{
    return { failure, std::move(subject) };
}
} // namespace

// In the initialiser, installedProgram is given the parameter, which hides the member of the same
// name.
LoginItem::LoginItem(fs::path file, std::string program)
    : path(std::move(file))
    , program(installedProgram(program))
{
    // When the entry itself carries the older name, older stays empty; otherwise one file would be
    // taken for both, and the move could end by deleting it.
    if (!path.empty() && path.filename() != AutostartEntry::olderFileName)
        older = path.parent_path() / AutostartEntry::olderFileName;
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

std::string LoginItem::installedProgram(const std::string& running)
{
    // "/opt/veyra (deleted)" becomes "/opt/veyra". A string that is nothing but the suffix is left
    // whole, since no path would remain.
    if (running.size() > deletedSuffix.size() && running.ends_with(deletedSuffix))
        return running.substr(0, running.size() - deletedSuffix.size());
    return running;
}

AutostartEntry::State LoginItem::state() const
{
    if (path.empty())
        return State::absent;
    const State ours = AutostartEntry::state(readEntry(path));
    // A file of ours under the current name wins even when it is switched off; the older one is
    // consulted after that.
    if (isOurs(ours) || older.empty())
        return ours;
    const State before = AutostartEntry::olderState(readEntry(older), program, CommandLine::loginMarker);
    return isOurs(before) ? before : ours;
}

bool LoginItem::isEnabled() const
{
    return state() == State::enabled;
}

bool LoginItem::moveOlderFile()
{
    if (older.empty())
        return true;
    const auto before = readEntry(older);
    if (!isOurs(AutostartEntry::olderState(before, program, CommandLine::loginMarker)))
        return true;
    // A foreign file under the current name must not be overwritten, so the older one stays and
    // the caller gets false. If an entry of ours is there already, the write is skipped and its
    // own switch holds.
    const State ours = AutostartEntry::state(readEntry(path));
    if (ours == State::foreign)
        return false;
    // Written first and removed after: an interruption leaves two entries of ours, never none.
    if (ours == State::absent && !AtomicFile::write(path, AutostartEntry::movedContent(*before)))
        return false;
    return removeFile(older);
}

LoginItem::Outcome LoginItem::setEnabled(bool flag)
{
    if (path.empty())
        return failed(Failure::noPlace, {});
    // The move may create the file at path, so it has to come before the read; current would
    // otherwise describe the state before it.
    const bool moved = moveOlderFile();
    const auto current = readEntry(path);
    const auto now = AutostartEntry::state(current);
    if (flag) {
        if (now == State::foreign)
            return failed(Failure::taken, path);
        if (!isRunnable(program))
            return failed(Failure::noProgram, program);
        const auto exec = AutostartEntry::execValue(program, { CommandLine::loginMarker });
        if (!exec)
            return failed(Failure::noProgram, program);
        if (!AtomicFile::ensureFolder(path.parent_path())
            || !AtomicFile::write(path, AutostartEntry::enabledContent(current, *exec)))
            return failed(Failure::refused, path);
        // An older file of ours that could not be moved would start a second copy at login.
        if (!moved && !removeFile(older))
            return failed(Failure::refused, older);
        return {};
    }
    // Ours under the older name only while it could not be moved: that is the file to switch off.
    const bool useOlder = !isOurs(now) && !moved;
    const fs::path& target = useOlder ? older : path;
    const auto content = useOlder ? readEntry(older) : current;
    const State s = useOlder ? AutostartEntry::olderState(content, program, CommandLine::loginMarker) : now;
    if (!isOurs(s))
        return {};
    // When disabledContent gives a text, the file is kept with that text; when it gives none, the
    // file is removed.
    if (const auto off = AutostartEntry::disabledContent(content))
        return AtomicFile::write(target, *off) ? Outcome {} : failed(Failure::refused, target);
    return removeFile(target) ? Outcome {} : failed(Failure::refused, target);
}

std::string LoginItem::failureText(const Outcome& outcome)
{
    // noPlace and refused add no line of their own and leave just the general advice.
    std::string text;
    if (outcome.failure == Failure::taken)
        text = outcome.subject.string() + ShellTexts::loginTakenText + "\n";
    else if (outcome.failure == Failure::noProgram)
        text = (outcome.subject.empty() ? std::string("veyra") : outcome.subject.string())
            + ShellTexts::loginNoProgramText + "\n";
    return text + ShellTexts::loginFailedText;
}

} // namespace veyra
