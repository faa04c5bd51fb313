/*
 * Shows one dialog at a time, in two ways. Opening hands an owned dialog to present, which shows
 * it or queues it and returns; running blocks in a nested event loop on a dialog the caller keeps.
 * Both pass through begin and end, which keep the application-wide event filter installed just
 * while a dialog is up. When a dialog is finished, the next one in the queue is shown.
 */
#include "ui/shell/alert_runner.h"

#include <QtCore/QEventLoop>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace veyra {

namespace {
constexpr const char* orderProperty = "veyra.order";
constexpr int textWidth = 420;

void centreOnScreen(QDialog& dialog)
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The size has to be settled first, since the centring works from the frame's width and
    // height.
    dialog.adjustSize();
    QRect frame = dialog.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    dialog.move(frame.topLeft());
}
} // namespace

std::unique_ptr<QMessageBox> AlertRunner::alert(
    const QString& message, const QString& informative, const QStringList& buttons)
{
    auto box = std::make_unique<QMessageBox>();
    box->setIcon(QMessageBox::NoIcon);
    box->setWindowTitle(QStringLiteral("Veyra"));
    box->setText(message);
    box->setInformativeText(informative);
    // Long texts (the welcome) read better in lines of a sensible length than wrapped at Qt's narrow
    // default.
    box->setStyleSheet(
        QStringLiteral("QLabel#qt_msgbox_informativelabel { min-width: %1px; }").arg(textWidth));
    QPushButton* last = nullptr;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        last = box->addButton(buttons[i], QMessageBox::AcceptRole);
        // The box lays its buttons out by role and platform; their order is kept here.
        last->setProperty(orderProperty, int(i));
        if (i == 0)
            box->setDefaultButton(last);
    }
    // With a single button, that one is both the default and the answer to Esc.
    if (last)
        box->setEscapeButton(last);
    return box;
}

AlertRunner::~AlertRunner()
{
    // A dialog still up goes without an answer: nobody is left to hear it.
    if (opened.dialog)
        disconnect(opened.dialog.get(), nullptr, this, nullptr);
    if (presenting)
        qApp->removeEventFilter(this);
}

int AlertRunner::answerOf(QMessageBox& box)
{
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked)
        return noButton;
    const QVariant order = clicked->property(orderProperty);
    // The third button carries order 2 and so answers 1002. A button added without the property
    // counts by its place in the box's own list.
    return firstButton + (order.isValid() ? order.toInt() : int(box.buttons().indexOf(clicked)));
}

void AlertRunner::open(std::unique_ptr<QMessageBox> box, std::function<void(int)> done)
{
    present({ std::move(box), [done = std::move(done)](QDialog& dialog) {
                 if (done)
                     done(answerOf(static_cast<QMessageBox&>(dialog)));
             } });
}

void AlertRunner::openDialog(std::unique_ptr<QDialog> dialog, std::function<void(int)> done)
{
    present({ std::move(dialog), [done = std::move(done)](QDialog& d) {
                 if (done)
                     done(d.result());
             } });
}

void AlertRunner::present(Waiting next)
{
    if (!next.dialog)
        return;
    if (presenting) {
        waiting.push_back(std::move(next));
        return;
    }
    opened = std::move(next);
    QDialog& dialog = *opened.dialog;
    begin(dialog);
    // Connected before the dialog is shown, so that an answer given from within onShown is heard
    // too.
    connect(
        &dialog, &QDialog::finished, this, [this] { conclude(); }, Qt::SingleShotConnection);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    // The dialog may be answered (and gone) from here on.
    if (onShown)
        onShown(dialog);
}

void AlertRunner::conclude()
{
    // Moved out first, because the callbacks below may open another alert, which takes over
    // `opened`. As end() has already cleared `presenting`, an alert opened from `done` shows at
    // once, ahead of the queue.
    Waiting done = std::move(opened);
    opened = {};
    end();
    if (done.done)
        done.done(*done.dialog);
    // Its finished signal is still being delivered.
    done.dialog.release()->deleteLater();
    // Does nothing if a callback has just opened an alert; the queue then moves on when that one
    // closes.
    presentWaiting();
}

void AlertRunner::presentWaiting()
{
    if (presenting || waiting.empty())
        return;
    Waiting next = std::move(waiting.front());
    // Taken off the queue before it is shown: onShown may answer it on the spot and come back here
    // for the next.
    waiting.pop_front();
    present(std::move(next));
}

void AlertRunner::begin(QDialog& dialog)
{
    // Not modal to the other windows: a click there must reach this filter to hide the launcher.
    dialog.setWindowModality(Qt::NonModal);
    // Changing a window flag hides a visible window, so this comes before show().
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    centreOnScreen(dialog);
    current = &dialog;
    presenting = true;
    qApp->installEventFilter(this);
}

void AlertRunner::end()
{
    qApp->removeEventFilter(this);
    current = nullptr;
    presenting = false;
    swallowRelease = false;
    if (onFinished)
        onFinished();
}

int AlertRunner::run(QMessageBox& box)
{
    runDialog(box);
    return answerOf(box);
}

int AlertRunner::runDialog(QDialog& dialog)
{
    begin(dialog);
    QEventLoop loop;
    connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    if (onShown)
        onShown(dialog);
    // If onShown has already closed the dialog, quit() came before the loop started and had no
    // effect; exec() would then wait for good.
    if (dialog.isVisible())
        loop.exec();
    end();
    presentWaiting();
    return dialog.result();
}

bool AlertRunner::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (!current
        || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
            && type != QEvent::MouseButtonDblClick))
        return false;
    // A mouse event reaches the QWindow before the widget; it passes here and is judged once a
    // widget gets it.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() == current || current->isAncestorOf(widget))
        return false;
    // Popups over the alert (a combo box's list) belong to it.
    if (widget->window()->windowType() == Qt::Popup)
        return false;
    // Swallowed just when its left press was, so a widget pressed before the alert came up still
    // gets its release.
    if (type == QEvent::MouseButtonRelease) {
        const bool swallow = swallowRelease;
        swallowRelease = false;
        return swallow;
    }
    if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        swallowRelease = true;
        if (onClickOutside)
            onClickOutside();
    }
    // Presses of other buttons and double clicks stop here as well, but without calling
    // onClickOutside.
    return true;
}

} // namespace veyra
