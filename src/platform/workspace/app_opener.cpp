/*
 * Opens a path according to its suffix and shows files in the file manager over the session bus.
 * Desktop entries and ordinary files go through GIO, bundles through QProcess, and each child gets
 * an environment worked out by LaunchEnvironment instead of a plain copy of Veyra's current one.
 * The reason for a failed open travels in the `error` member, where a specific reason set by an
 * earlier step wins over the general one. Revealing is asynchronous when a bus is connected, and
 * falls back to opening the parent folder.
 */
#include "platform/workspace/app_opener.h"

#include "core/launcher/launch_environment.h"
#include "platform/bundles/info_plist.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QUrl>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <unistd.h>

extern char** environ;

namespace veyra {

namespace {
constexpr const char* fileManagerPath = "/org/freedesktop/FileManager1";
constexpr const char* fileManagerInterface = "org.freedesktop.FileManager1";
// A file manager that has not answered after 3 seconds counts as failed, which triggers the folder
// fallback.
constexpr int revealTimeoutMs = 3000;

std::vector<std::string> currentEnvironment()
{
    std::vector<std::string> env;
    // `environ` itself can be null once the environment has been cleared; otherwise a null pointer
    // ends the list.
    for (char** e = environ; e && *e; ++e)
        env.emplace_back(*e);
    return env;
}

// The environment Veyra was started with; the current one when main() did not remember it.
std::vector<std::string> startEnvironment()
{
    const auto* start = LaunchEnvironment::start();
    return start ? *start : currentEnvironment();
}

// A launch context that gives children the environment Veyra was started with.
GAppLaunchContext* cleanContext()
{
    GAppLaunchContext* context = g_app_launch_context_new();
    // A launch context begins from this process's environment, so only the differences are applied
    // to it; Veyra's own variables stay untouched.
    const auto changes = LaunchEnvironment::sinceStart(currentEnvironment(), startEnvironment());
    for (const auto& name : changes.unset)
        g_app_launch_context_unsetenv(context, name.c_str());
    for (const auto& [name, value] : changes.set)
        g_app_launch_context_setenv(context, name.c_str(), value.c_str());
    // The caller owns this reference and must release it with g_object_unref.
    return context;
}

bool endsWith(const std::string& text, const char* suffix)
{
    const std::string s(suffix);
    // The length is compared first: for a text shorter than the suffix the subtraction would wrap
    // around and compare would throw.
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

bool launchDesktopEntry(const std::string& path)
{
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(path.c_str());
    if (!info)
        return false;
    GAppLaunchContext* context = cleanContext();
    GError* error = nullptr;
    // No files are passed, so the entry starts by itself. GIO's error text is dropped, as open()
    // supplies its own sentence.
    const bool ok = g_app_info_launch(G_APP_INFO(info), nullptr, context, &error);
    if (error)
        g_error_free(error);
    g_object_unref(context);
    g_object_unref(info);
    return ok;
}

bool openWithDefaultHandler(const std::string& path)
{
    const QByteArray uri = QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded();
    GAppLaunchContext* context = cleanContext();
    GError* error = nullptr;
    const bool ok = g_app_info_launch_default_for_uri(uri.constData(), context, &error);
    if (error)
        g_error_free(error);
    g_object_unref(context);
    return ok;
}

// "<bundle>/Contents/MacOS/<CFBundleExecutable>" when that names an executable regular file whose
// real path lies inside the bundle's real path (a linked Contents/MacOS must not run a program from
// elsewhere); else why not, in `why`.
std::optional<QString> bundleExecutable(const std::string& path, std::string& why)
{
    const auto plist = InfoPlist::read(path);
    const auto name = plist ? plist->string("CFBundleExecutable") : std::nullopt;
    // The name must be a single path component, or it could lead out of Contents/MacOS. A "." gets
    // through here but fails the regular file test below.
    if (!name || name->empty() || name->find('/') != std::string::npos || *name == "..") {
        why = "它没有可执行文件（Info.plist 未写明 CFBundleExecutable）";
        return std::nullopt;
    }
    const QString exe = QString::fromStdString(path + "/Contents/MacOS/" + *name);
    const QFileInfo file(exe);
    // Both tests follow links, so a link is judged by its target; where that target lies is
    // checked next.
    if (!file.isFile() || !file.isExecutable()) {
        why = "它没有可执行文件 Contents/MacOS/" + *name;
        return std::nullopt;
    }
    const QString bundleReal = QFileInfo(QString::fromStdString(path)).canonicalFilePath();
    const QString exeReal = file.canonicalFilePath();
    // The added slash keeps "/x/A.app-old/run" from passing as inside "/x/A.app". An empty bundle
    // path must be refused separately, since the prefix would then be just "/" and match every
    // absolute path.
    if (bundleReal.isEmpty() || !exeReal.startsWith(bundleReal + QLatin1Char('/'))) {
        why = "它的可执行文件在应用之外";
        return std::nullopt;
    }
    // The path as given is returned, not the resolved one, so the program is started under its
    // place in the bundle.
    return exe;
}

bool startDetached(const QString& program, const QString& workingDirectory)
{
    QProcessEnvironment env;
    for (const auto& entry : LaunchEnvironment::forChildren(currentEnvironment(), startEnvironment())) {
        // Split at the first "=", so "A=b=c" becomes the name "A" with the value "b=c"; an entry
        // without one is skipped.
        const auto eq = entry.find('=');
        if (eq != std::string::npos)
            env.insert(
                QString::fromStdString(entry.substr(0, eq)), QString::fromStdString(entry.substr(eq + 1)));
    }
    QProcess process;
    process.setProgram(program);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workingDirectory);
    // The child outlives this QProcess and Veyra itself. True means only that it started, not that
    // it kept running.
    return process.startDetached();
}

class DesktopAppOpener : public AppOpener {
public:
    bool open(const std::string& path) override
    {
        // Cleared on each call, because ok() fills in its text only when no reason is there yet; a
        // leftover would hide the new one.
        error.clear();
        if (!QFileInfo::exists(QString::fromStdString(path))) {
            error = "它已不在原处";
            return false;
        }
        if (endsWith(path, ".desktop"))
            return ok(launchDesktopEntry(path), "它的启动项无法启动");
        if (endsWith(path, ".app")) {
            // A bundle runs its own executable or nothing: opening its folder instead would look like a
            // launch that did nothing.
            const auto exe = bundleExecutable(path, error);
            // Without an executable ok() is not reached, and `error` keeps the reason
            // bundleExecutable wrote. The bundle folder becomes the working directory.
            return exe && ok(startDetached(*exe, QString::fromStdString(path)), "它的可执行文件无法启动");
        }
        return ok(openWithDefaultHandler(path), "没有程序能打开它");
    }

    std::string lastError() const override { return error; }

private:
    bool ok(bool started, const char* otherwise)
    {
        if (!started && error.empty())
            error = otherwise;
        return started;
    }

    std::string error;

public:
    explicit DesktopAppOpener(RevealRoute route)
        : route(std::move(route))
    {
        // The parameter of the same name has been moved from, so `this->` is required to reach the
        // member. With the default filled in, revealing can call openFolder without testing it.
        if (!this->route.openFolder)
            this->route.openFolder = openWithDefaultHandler;
    }

    void reveal(const std::string& path) override
    {
        revealThen(path, [] {});
    }

    void revealThen(const std::string& path, std::function<void()> done) override
    {
        const QString uri = QUrl::fromLocalFile(QString::fromStdString(path)).toString();
        QDBusConnection bus = QDBusConnection::sessionBus();
        const std::string parent = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
        // Without a bus everything happens synchronously: `done` has already run when this
        // function returns.
        if (!bus.isConnected()) {
            route.openFolder(parent);
            done();
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromStdString(route.fileManagerService),
            QString::fromLatin1(fileManagerPath), QString::fromLatin1(fileManagerInterface),
            QStringLiteral("ShowItems"));
        call << QStringList { uri } << QString();
        // Asynchronous: a file manager that starts on demand must not hold up the launcher.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, revealTimeoutMs));
        // The handler captures copies and not `this`, so the opener may be destroyed before the
        // answer comes.
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
            [parent, openFolder = route.openFolder, done = std::move(done)](QDBusPendingCallWatcher* w) {
                // A missing service and a timeout both arrive as errors. The folder is opened
                // before `done`, which may end the process.
                if (w->isError())
                    openFolder(parent);
                done();
                // Deleted later because the watcher is still emitting the signal that runs this
                // handler.
                w->deleteLater();
            });
    }

private:
    RevealRoute route;
};
} // namespace

std::unique_ptr<AppOpener> makeDesktopAppOpener(RevealRoute route)
{
    return std::make_unique<DesktopAppOpener>(std::move(route));
}

} // namespace veyra
