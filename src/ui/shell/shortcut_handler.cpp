/*
 * Watches the events of the whole application and turns a few keys and clicks into calls of onQuit
 * and onMenu or into focus for the search field. Ctrl+Q works in whichever widget has the keys,
 * while the menu gestures also need the showing launcher's own window. A recognised quit or menu
 * gesture is consumed even when its callback is empty.
 */
#include "ui/shell/shortcut_handler.h"

#include "ui/grid/grid_view.h"
#include "ui/launcher/launcher_controller.h"
#include "ui/launcher/launcher_window.h"
#include "ui/launcher/lumora_search_field.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

namespace veyra {

ShortcutHandler::ShortcutHandler(LauncherController& l, QObject* parent)
    : QObject(parent)
    , launcher(l)
{
    qApp->installEventFilter(this);
}

ShortcutHandler::~ShortcutHandler()
{
    qApp->removeEventFilter(this);
}

bool ShortcutHandler::onLauncher(QObject* watched) const
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // Compares top-level windows, so a dialog or popup with a window of its own does not count as
    // the launcher.
    return widget && launcher.isShowing() && widget->window() == &launcher.window();
}

bool ShortcutHandler::inSearchField(QObject* watched) const
{
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* field = &launcher.search();
    return widget && (widget == field || field->isAncestorOf(widget));
}

QPoint ShortcutHandler::menuPoint() const
{
    // Where the pointer is, when it is over the launcher; else the launcher's middle.
    const QPoint cursor = QCursor::pos();
    const QRect frame = launcher.window().geometry();
    return frame.contains(cursor) ? cursor : frame.center();
}

bool ShortcutHandler::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Each key press reaches the filter once per widget it is offered to; only the first counts.
        if (!watched->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers are compared as a whole: Ctrl+Shift+Q is not Ctrl+Q and passes on. The
        // keypad flag is dropped first, as it says just where the key sits.
        const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::ControlModifier && key->key() == Qt::Key_Q) {
            if (onQuit)
                onQuit();
            return true;
        }
        if (modifiers == Qt::ControlModifier && key->key() == Qt::Key_F) {
            if (!launcher.isShowing() || !launcher.search().isVisible())
                return false;
            launcher.search().focus();
            return true;
        }
        if (modifiers == Qt::NoModifier && key->key() == Qt::Key_Menu && onLauncher(watched)) {
            if (onMenu)
                onMenu(menuPoint());
            return true;
        }
        return false;
    }
    // A context menu event from the mouse has another reason and passes on.
    case QEvent::ContextMenu:
        // The Menu key's own context menu event: the status menu is already open for it.
        return static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard
            && onLauncher(watched);
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A right press in the search field is left to the field.
        if (mouse->button() != Qt::RightButton || !onLauncher(watched) || inSearchField(watched))
            return false;
        const QPoint global = mouse->globalPosition().toPoint();
        // The grid is asked in its viewport's coordinates, hence the mapping from the global
        // point.
        GridView& grid = launcher.grid();
        // A tile keeps its own menu.
        if (grid.tileKeyAt(QPointF(grid.viewport()->mapFromGlobal(global))))
            return false;
        if (onMenu)
            onMenu(global);
        return true;
    }
    default:
        return false;
    }
}

} // namespace veyra
