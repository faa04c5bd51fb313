#pragma once
// The environment a benchmark runs `veyra` in: HOME and the XDG folders under `root` (desktop entries
// in `root/share`), Chinese, alone on no session bus, on the display when there is one, else offscreen.

#include <QtCore/QProcessEnvironment>

#include <filesystem>

namespace veyra::bench {

inline QProcessEnvironment veyraEnvironment(const std::filesystem::path& root)
{
    const auto path = [&](const char* name) { return QString::fromStdString((root / name).string()); };
    QProcessEnvironment env;
    env.insert("PATH", "/usr/bin:/bin");
    env.insert("HOME", path("home"));
    env.insert("XDG_CONFIG_HOME", path("config"));
    env.insert("XDG_DATA_HOME", path("data"));
    env.insert("XDG_DATA_DIRS", path("share"));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(root.string()));
    env.insert("LANG", "zh_CN.UTF-8");
    // Alone on no bus: the single-instance claim must not find another Veyra.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    if (qEnvironmentVariableIsSet("DISPLAY"))
        env.insert("DISPLAY", qEnvironmentVariable("DISPLAY"));
    else
        env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

} // namespace veyra::bench
