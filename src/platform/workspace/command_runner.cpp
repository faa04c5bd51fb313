#include "platform/workspace/command_runner.h"

#include "core/util/output_tail.h"

#include <QtCore/QProcess>
#include <QtCore/QStringList>

#include <algorithm>
#include <string_view>

namespace veyra::Commands {

CommandResult run(const std::string& program, const std::vector<std::string>& arguments)
{
    QStringList args;
    for (const auto& a : arguments)
        args << QString::fromStdString(a);
    CommandResult result;
    OutputTail errors, output;
    QProcess process;
    process.setProgram(QString::fromStdString(program));
    process.setArguments(args);
    // No terminal to answer from: a tool that asks on stdin reads end-of-file instead of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    // Each stream is taken from the process's buffer the moment a piece of it arrives (the waits below
    // emit these on this thread), so that buffer never holds more than one piece.
    const auto take = [&](const QByteArray& piece, OutputTail& tail) {
        result.largestHeld = std::max(
            result.largestHeld, errors.bytes().size() + output.bytes().size() + std::size_t(piece.size()));
        tail.append(std::string_view(piece.constData(), std::size_t(piece.size())));
    };
    QObject::connect(
        &process, &QProcess::readyReadStandardError, [&] { take(process.readAllStandardError(), errors); });
    QObject::connect(
        &process, &QProcess::readyReadStandardOutput, [&] { take(process.readAllStandardOutput(), output); });
    process.start();
    if (!process.waitForStarted(-1)) {
        QObject::disconnect(&process, nullptr, nullptr, nullptr);
        result.output = process.errorString().toStdString();
        return result;
    }
    result.started = true;
    // No time limit: the system installation asks for a password, and the user takes the time it takes.
    process.waitForFinished(-1);
    take(process.readAllStandardError(), errors);
    take(process.readAllStandardOutput(), output);
    // The handlers hold locals that go before the process does.
    QObject::disconnect(&process, nullptr, nullptr, nullptr);
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    result.output = errors.lastLines(outputLines, outputCharacters);
    if (result.output.empty())
        result.output = output.lastLines(outputLines, outputCharacters);
    return result;
}

} // namespace veyra::Commands
