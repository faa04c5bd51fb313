#include "ui/shell/alert_runner.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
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
    if (last)
        box->setEscapeButton(last);
    return box;
}

int AlertRunner::responseOf(QMessageBox& box)
{
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked)
        return noButton;
    const QVariant order = clicked->property(orderProperty);
    return firstButton + (order.isValid() ? order.toInt() : int(box.buttons().indexOf(clicked)));
}

int AlertRunner::run(QMessageBox& box)
{
    runDialog(box);
    return responseOf(box);
}

void AlertRunner::begin(QDialog& dialog)
{
    // Not modal to the other windows: a click there must reach this filter to hide the launcher.
    dialog.setWindowModality(Qt::NonModal);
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
    // Later, not from inside the alert that just ended: its caller may show another one first.
    if (!waiting.empty())
        QTimer::singleShot(0, this, [this] { showNextWaiting(); });
}

void AlertRunner::showNextWaiting()
{
    if (presenting || waiting.empty())
        return;
    Waiting next = std::move(waiting.front());
    waiting.erase(waiting.begin());
    open(std::move(next.box), std::move(next.done));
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
    if (dialog.isVisible())
        loop.exec();
    end();
    return dialog.result();
}

void AlertRunner::open(std::unique_ptr<QMessageBox> owned, std::function<void(int)> done)
{
    if (presenting) {
        waiting.push_back({ std::move(owned), std::move(done) });
        return;
    }
    QMessageBox* box = owned.release();
    begin(*box);
    connect(box, &QDialog::finished, this, [this, box, done] {
        const int response = responseOf(*box);
        box->deleteLater();
        end();
        if (done)
            done(response);
    });
    box->show();
    box->raise();
    box->activateWindow();
    if (onShown)
        onShown(*box);
}

bool AlertRunner::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (!current
        || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
            && type != QEvent::MouseButtonDblClick))
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() == current || current->isAncestorOf(widget))
        return false;
    // Popups over the alert (a combo box's list) belong to it.
    if (widget->window()->windowType() == Qt::Popup)
        return false;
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
    return true;
}

} // namespace veyra
