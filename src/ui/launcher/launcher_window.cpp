#include "ui/launcher/launcher_window.h"

#include "core/launcher/root_geometry.h"

#include "ui/launcher/root_view.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

namespace veyra {

LauncherWindow::LauncherWindow(bool preview)
    : QWidget(nullptr)
    , preview(preview)
{
    setWindowTitle(QStringLiteral("Veyra"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    if (!preview) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setAttribute(Qt::WA_InputMethodEnabled);
    applyFlags();
    resize(preview ? previewWidth : initialWidth, preview ? previewHeight : initialHeight);
}

void LauncherWindow::setRootView(RootView* value)
{
    root = value;
    root->setParent(this);
    root->setGeometry(rect());
    root->show();
}

void LauncherWindow::setShowsInTaskbar(bool shows)
{
    if (shows == inTaskbar)
        return;
    inTaskbar = shows;
    const bool wasVisible = isVisible();
    applyFlags();
    // Changing a window's flags takes it off the screen; put it back where it was.
    if (wasVisible)
        show();
}

void LauncherWindow::applyFlags()
{
    Qt::WindowFlags flags = Qt::Window;
    if (!preview)
        flags |= Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    // A tool window stays out of the taskbar and the window switcher on the common desktops.
    if (!inTaskbar)
        flags |= Qt::Tool;
    setWindowFlags(flags);
}

void LauncherWindow::setAppearanceMode(AppearanceMode mode)
{
    if (root)
        root->setAppearanceMode(mode);
}

void LauncherWindow::placeOn(QScreen* screen)
{
    if (!screen)
        return;
    if (windowHandle())
        windowHandle()->setScreen(screen);
    // A screen reporting no size (a broken output, some virtual displays) still gets a window.
    const auto rect = [](const QRect& r) {
        return Rect { double(r.x()), double(r.y()), double(r.width()), double(r.height()) };
    };
    const Rect frame = RootGeometry::windowFrame(rect(screen->geometry()), rect(screen->availableGeometry()),
        { double(previewWidth), double(previewHeight) }, !preview);
    setGeometry(QRectF(frame.x, frame.y, frame.width, frame.height).toRect());
}

void LauncherWindow::resizeEvent(QResizeEvent*)
{
    if (root)
        root->setGeometry(rect());
}

void LauncherWindow::closeEvent(QCloseEvent* event)
{
    // Closing a window only hides it; the owner hears of it so its own state follows. The close is
    // never refused, or quitting the application (which closes every window first) would be refused too.
    event->accept();
    if (onCloseRequest)
        onCloseRequest();
}

} // namespace veyra
