#pragma once
// The keys and clicks the program answers while one of its windows has them: Ctrl+Q quits, Ctrl+F
// focuses the search field of a showing launcher (otherwise it passes on), and on the launcher the
// Menu key or a right click where no tile is opens the status menu. Every other key, Ctrl+Alt+Q
// included, passes through untouched. Installed on the application object; main thread.

#include <QtCore/QObject>
#include <QtCore/QPoint>

#include <functional>

namespace veyra {

class LauncherController;

class ShortcutHandler : public QObject {
public:
    explicit ShortcutHandler(LauncherController& launcher, QObject* parent = nullptr);
    ~ShortcutHandler() override;

    std::function<void()> onQuit;
    // The status menu, at this global point.
    std::function<void(QPoint global)> onMenu;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool onLauncher(QObject* watched) const;
    bool inSearchField(QObject* watched) const;
    QPoint menuPoint() const;

    LauncherController& launcher;
};

} // namespace veyra
