#pragma once
// Owns the launcher window and its views and runs them: shows the launcher on the chosen screen with a
// short fade and hides it again, rescans the installed applications off the main thread and has the
// arrangement reconcile its layout with them, and answers the grid's requests (launch, reveal,
// dismiss). The user's arrangement is the Arrangement's, over the StateStore the owner gives; the grid
// shows it and its arranger changes it.
//
// Threads: main thread only, except the collect function, which runs on a worker thread. The store
// writes the user's files off the main thread.

#include "core/arrange/arrangement.h"
#include "core/catalog/node.h"
#include "core/discovery/app_index.h"
#include "core/discovery/indexed_app.h"
#include "core/launcher/held_requests.h"
#include "ui/icons/icon_raster.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFileSystemWatcher;
class QTimer;
class QVariantAnimation;
class QScreen;
class QThreadPool;

namespace veyra {

class AppOpener;
class DesktopAppearance;
class GridBinding;
class GridView;
class LauncherWindow;
class LumoraSearchField;
class RootView;
class StateStore;

class LauncherController : public QObject {
    Q_OBJECT
public:
    static constexpr int fadeInMs = 120;
    static constexpr int fadeOutMs = 90;
    // How long past its duration a fade may take before it is ended by a timer: animations do not
    // advance while something runs a modal loop inside one of their handlers, and a launcher left
    // mapped at opacity 0 would cover the screen unseen, taking every click.
    static constexpr int fadeGraceMs = 250;
    // How long the user's folders must be quiet after a change before it is taken in: an editor or
    // another program writes a file in several steps.
    static constexpr int filesSettleMs = 150;
    // How often saves that failed (a full disk) are tried again while they keep failing; a change and
    // a hide try them at once.
    static constexpr int saveRetryMs = 30000;

    struct Services {
        // Opens and reveals applications; never null.
        std::shared_ptr<AppOpener> opener;
        // Renders application icons for the grid; empty uses the desktop's file icons.
        IconRaster::RenderFunction renderIcon;
        // One scan of the installed applications, in index order. Runs on a worker thread.
        std::function<AppScan()> collect;
        // Where the desktop's light or dark comes from; null follows the palette alone.
        DesktopAppearance* appearance = nullptr;
        // The user's files; null keeps everything in memory (nothing is read or written).
        std::shared_ptr<StateStore> state;
        // Whether an app's path is still there when it is opened; empty tests the file system.
        std::function<bool(const std::string& path)> appExists;
        // Tells the user that the app called `name` is gone; empty shows a message box over the
        // launcher, which returns while it is up. Called on the main thread; the launcher stays open.
        std::function<void(const QString& name)> tellAppGone;
    };

    static constexpr const char* appGoneStart = "“";
    static constexpr const char* appGoneEnd = "”已经不在这台电脑上了";
    static constexpr const char* appGoneInformative = "它可能刚被卸载或移走。";
    static constexpr const char* appGoneOk = "好";
    static QString appGoneMessage(const QString& name);

    struct Options {
        // An ordinary window of 1280 × 800 instead of one covering the screen.
        bool preview = false;
        // Durations of the fades; 0 shows and hides at once.
        int fadeIn = fadeInMs;
        int fadeOut = fadeOutMs;
        // Whether the screen behind is pictured for the backdrop before each show.
        bool pictureDesktop = true;
        // The interval of the tries again of failed saves.
        int saveRetry = saveRetryMs;
        // The user's files are read by `readState`, on a worker, instead of in the constructor.
        bool readStateLater = false;
    };

    LauncherController(Services services, Options options);
    ~LauncherController() override;

    // With `Options::readStateLater`: reads the user's files on a worker while the event loop goes on,
    // then hands them to the arrangement and calls `arrived` (main thread). Until then nothing is
    // shown: shows, hides and toggles are held (HeldRequests) and rescans wait, for
    // `serveHeldRequests`. A small file costs a moment; one of tens of megabytes no longer keeps
    // `veyra --toggle` and the bus from being answered.
    void readState(std::function<void()> arrived);
    // Whether the user's files are in (always, unless read later and not yet arrived).
    bool isReady() const;
    // Carries out what was held until the files were in: the newest rescan asked for, then a show
    // when the requests add up to one.
    void serveHeldRequests();

    // Shows the launcher on the screen the setting picks, sized to it, with the search field focused,
    // and fades it in. A show while a hide is still fading out turns that fade back from where it is,
    // the window staying on screen.
    void show();
    // Fades the launcher out and hides it; `completion` runs once it is hidden (at once when it was).
    // A hide while the show is still fading in turns that fade back the same way. A completion waiting
    // for a hide that a show turned back runs when the launcher is next hidden.
    void hide(std::function<void()> completion = {});
    void toggle();
    bool isShowing() const { return showing; }
    // The launcher's opacity as the fades set it (also where the platform shows no opacity).
    double currentOpacity() const { return opacity; }

    // When the saved layout file could not be read (the arrangement started afresh), says so in the hint
    // line, naming where its copy is kept, until the launcher next hides. Called once at start; the
    // first save keeps the copy aside and leaves a readable file, so the next start says nothing.
    static constexpr const char* unreadableLayoutHint = "布局文件无法读取，已重新开始；原文件保留为 %1";
    void tellOfUnreadableLayout();

    // The settings file could not be read: says so in the hint line until the launcher next hides,
    // naming where its copy is kept, and whether the settings read before stay (a file broken while the
    // program ran) or the defaults took their place (at start).
    static constexpr const char* unreadableSettingsKeptHint
        = "设置文件无法读取，仍沿用之前的设置；原文件保留为 %1";
    static constexpr const char* unreadableSettingsDefaultsHint
        = "设置文件无法读取，已改用默认设置；原文件保留为 %1";
    void tellOfUnreadableSettings(const std::filesystem::path& copy, bool keptPrevious);

    // When a save fails, the hint line says once that changes cannot be saved and why
    // (SaveFailureText), until the launcher next hides or the changes land; it is said again only
    // after they landed and a save fails anew. The failed saves are tried again with each change, at
    // each hide and every `Options::saveRetry` milliseconds until they land.
    bool isTellingOfSaveFailure() const { return toldSaveProblem; }

    // Replaces the layout wholesale (the undo history starts over).
    void setNodes(Layout nodes);
    // The layout the grid shows, as loaded or as the last rescan or change left it.
    const Layout& nodes() const;
    // The user's arrangement, which the grid shows.
    Arrangement& arrangement() const { return *model; }

    // Collects the installed applications off the main thread; when the newest scan finishes, installs
    // it in `index` and has the arrangement reconcile with it (hidden apps pruned, layout saved once,
    // and only when it changed). `soft` keeps the cached icons of the apps still there; otherwise every
    // icon is drawn anew. The index must outlive the controller.
    //
    // An open launcher takes the result in place: the search keeps its query and ranks anew, an open
    // folder stays open unless it dissolved, the page and the keyboard selection stay where they are
    // while they still exist, undo goes on across the scan, and a drag in progress is not disturbed.
    void rescan(AppIndex& index, bool soft);
    // Generation of the newest rescan started, and of the last one applied.
    long long rescanGeneration() const { return latestScan; }
    long long appliedGeneration() const { return appliedScan; }
    // Called on the main thread after each applied rescan.
    std::function<void()> onRescanApplied;
    // Called on the main thread when a scan's reconcile has gone to the worker; the arrangement may
    // still change before the result is applied.
    std::function<void()> onFitting;
    // Called at the start of each show of a hidden launcher, before anything is read for it.
    std::function<void()> onWillShow;
    // Called on the main thread as each rescan starts, before its scan is queued (settings a scan
    // depends on are read then).
    std::function<void()> onWillRescan;

    // Takes in settings changed in the settings file and re-colours the window and sets whether it
    // shows in the taskbar. Settings changed through the arrangement apply at once without it.
    void applyAppearance();
    void applyTaskbarSetting();

    // Waits until every change of the user's files is on disk.
    void flushSaves();

    LauncherWindow& window() const { return *launcherWindow; }
    RootView& root() const { return *rootView; }
    GridView& grid() const { return *gridView; }
    LumoraSearchField& search() const;

private:
    void fitScan(AppIndex& index, bool soft, long long generation, std::shared_ptr<AppScan> scan);
    void wireGrid();
    void follow(const Arrangement::Change& change);
    void watchFiles();
    void wireSearch();
    QScreen* chooseScreen() const;
    // Fades from the current opacity to `target` over the share of `duration` that distance is of the
    // whole way, then calls `done`; the timer ends a fade that does not advance.
    void fadeTo(double target, int duration, std::function<void()> done);
    void endFade();
    void setOpacity(double value);
    void raiseWindow();
    void finishHide();
    void launch(const std::string& path);
    void followSaves();

    Services services;
    Options options;
    LauncherWindow* launcherWindow;
    RootView* rootView;
    // "无法打开“name”：reason" for a launch of `path` that started nothing.
    QString launchFailureText(const std::string& path) const;
    GridView* gridView;
    QVariantAnimation* fade;
    QTimer* fadeGuard;
    double fadeTarget = 1.0;
    std::function<void()> fadeDone;
    double opacity = 1.0;
    std::unique_ptr<Arrangement> model;
    std::unique_ptr<GridBinding> binding; // the grid's link to `model`
    QFileSystemWatcher* files;
    QTimer* filesSettle;
    QTimer* saveRetry;
    bool toldSaveProblem = false;
    QString saveProblemHint; // what the hint line was given for it
    std::unique_ptr<QThreadPool> scanQueue;
    std::vector<std::function<void()>> hideCompletions;
    HeldRequests held;
    // A rescan asked for before the files were in: its index, and whether every such ask was soft.
    AppIndex* heldRescan = nullptr;
    bool heldRescanSoft = true;
    // Found with the files on the worker: where a layout.json that could not be read is kept.
    std::optional<std::filesystem::path> unreadableLayoutCopy;
    bool showing = false;
    bool iconsPreparedOnce = false;
    AppIndex* lastIndex = nullptr; // the index of the last rescan started, for a rescan after a launch fails
    long long latestScan = 0;
    long long appliedScan = 0;
};

} // namespace veyra
