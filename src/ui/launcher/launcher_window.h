#pragma once
// The launcher's one window: frameless, translucent, above other windows, covering one screen (or, for
// trying Veyra out, an ordinary window). Created once and shown and hidden, never closed for good; it
// takes keyboard focus when shown so the search field receives typing. Main thread.

#include "core/state/appearance_mode.h"

#include <QtWidgets/QWidget>

#include <functional>

class QScreen;

namespace veyra {

class RootView;

class LauncherWindow : public QWidget {
    Q_OBJECT
public:
    // Size of the window at creation, replaced by the screen's at every show.
    static constexpr int initialWidth = 800;
    static constexpr int initialHeight = 600;
    static constexpr int previewWidth = 1280;
    static constexpr int previewHeight = 800;

    // `preview`: an ordinary framed window of the preview size instead of a full-screen one.
    explicit LauncherWindow(bool preview = false);

    // The content; the window takes ownership and fills itself with it.
    void setRootView(RootView* root);
    RootView* rootView() const { return root; }

    // Whether the window appears in the taskbar (the desktop's counterpart of a Dock icon). Applied at
    // once, also to a window on screen.
    void setShowsInTaskbar(bool shows);
    bool showsInTaskbar() const { return inTaskbar; }
    bool isPreview() const { return preview; }

    // The appearance of this window only: `system` follows the desktop.
    void setAppearanceMode(AppearanceMode mode);

    // Places the window over `screen` (full screen) or centred on it (preview).
    void placeOn(QScreen* screen);

    // Called when the window is closed (by the desktop or on the way out); the window is then hidden,
    // never destroyed.
    std::function<void()> onCloseRequest;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void applyFlags();

    RootView* root = nullptr;
    bool preview;
    bool inTaskbar = true;
};

} // namespace veyra
