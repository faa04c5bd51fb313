#include "platform/cleanup/dock_cleanup.h"

#include "core/util/uuid.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/qresource.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

static void initCleanupResources()
{
    Q_INIT_RESOURCE(dock_cleanup);
}

namespace veyra::DockCleanup {

namespace {
constexpr const char* systemPython = "/usr/bin/python3";

bool writeAll(int fd, const std::string& text)
{
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string pythonPath()
{
    if (::access(systemPython, X_OK) == 0)
        return systemPython;
    return QStandardPaths::findExecutable(QStringLiteral("python3")).toStdString();
}
} // namespace

std::string scriptText()
{
    static const std::string text = [] {
        initCleanupResources();
        QFile file(QStringLiteral(":/veyra/cleanup/dock_cleanup_helper.py"));
        if (!file.open(QIODevice::ReadOnly))
            return std::string();
        return file.readAll().toStdString();
    }();
    return text;
}

std::string writeScript(const std::string& folder)
{
    const std::string text = scriptText();
    if (text.empty() || folder.empty())
        return {};
    const std::string path = folder + "/veyra-dock-cleanup-" + Uuid::make() + ".py";
    // The temporary folder is shared: the file is made new, private and never through a link.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        ::unlink(path.c_str());
        return {};
    }
    return path;
}

namespace {
bool startDetached(const std::string& python, const QStringList& arguments)
{
    if (python.empty() || arguments.value(0).isEmpty())
        return false;
    QProcess process;
    process.setProgram(QString::fromStdString(python));
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}
} // namespace

bool startHelper(
    const std::string& python, const std::string& script, pid_t pid, const std::string& bundlePath)
{
    return startDetached(python,
        { QString::fromStdString(script), QString::number(pid),
            QString::fromUtf8(bundlePath.data(), static_cast<qsizetype>(bundlePath.size())) });
}

bool startSweep(const std::string& python, const std::string& script)
{
    return startDetached(python, { QString::fromStdString(script), QStringLiteral("--sweep") });
}

void watchUntilExit(const std::string& bundlePath)
{
    const std::string python = pythonPath();
    if (python.empty() || bundlePath.empty())
        return;
    const std::string script = writeScript(QDir::tempPath().toStdString());
    if (!startHelper(python, script, ::getpid(), bundlePath) && !script.empty())
        ::unlink(script.c_str());
}

void sweepLeftovers()
{
    const std::string python = pythonPath();
    if (python.empty())
        return;
    const std::string script = writeScript(QDir::tempPath().toStdString());
    if (!startSweep(python, script) && !script.empty())
        ::unlink(script.c_str());
}

} // namespace veyra::DockCleanup
