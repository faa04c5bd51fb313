#include "platform/workspace/command_runner.h"

#include <QtCore/QProcess>
#include <QtCore/QStringList>

namespace veyra::Commands {

namespace {

// Enough for any reason a tool gives; more is noise in an alert.
constexpr qsizetype outputLimit = 4096;

std::string trimmed(const QByteArray& bytes)
{
    return QString::fromLocal8Bit(bytes.left(outputLimit)).trimmed().toStdString();
}

} // namespace

CommandResult run(const std::string& program, const std::vector<std::string>& arguments)
{
    QStringList args;
    for (const auto& a : arguments)
        args << QString::fromStdString(a);
    QProcess process;
    process.setProgram(QString::fromStdString(program));
    process.setArguments(args);
    // No terminal to answer from: a tool that asks on stdin reads end-of-file instead of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    CommandResult result;
    if (!process.waitForStarted(-1)) {
        result.output = process.errorString().toStdString();
        return result;
    }
    result.started = true;
    // No time limit: the system installation asks for a password, and the user takes the time it takes.
    process.waitForFinished(-1);
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    const std::string errors = trimmed(process.readAllStandardError());
    result.output = errors.empty() ? trimmed(process.readAllStandardOutput()) : errors;
    return result;
}

} // namespace veyra::Commands
