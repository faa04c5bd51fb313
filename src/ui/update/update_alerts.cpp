/*
 * Builds the update alerts as message boxes and turns the clicked button into a response number.
 * `run` and `show` share `build` and `responseOf` and differ in how they wait: one blocks in its
 * own event loop, the other hands the answer to a callback. `inform` builds its box separately,
 * reports no answer and keeps at most one current box. The drag request is an ordinary alert
 * passed to a presenter that the caller supplies.
 */
#include "ui/update/update_alerts.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <memory>
#include <vector>

namespace veyra::UpdateAlerts {

namespace {
// A message box is as narrow as its longest word; Chinese text then wraps every few characters.
constexpr int minimumTextWidth = 380;
constexpr const char* dragMessage = "先拖到“应用程序”";
constexpr const char* dragInformative
    = "把 Veyra 移到主文件夹里的“Applications”文件夹（~/Applications，没有就新建一个），再从那里打开。";
} // namespace

namespace {
// The box of `alert` and its buttons in their order.
std::unique_ptr<QMessageBox> build(const UpdateAlert& alert, std::vector<QAbstractButton*>& buttons)
{
    // `buttons` receives raw pointers to children of the box, so they are valid only as long as
    // the box lives.
    auto made = std::make_unique<QMessageBox>();
    QMessageBox& box = *made;
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(QStringLiteral("Veyra"));
    box.setText(QString::fromStdString(alert.message));
    box.setInformativeText(QString::fromStdString(alert.informative));
    // Set before the box is shown: changing window flags on a visible widget hides it.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    for (const auto& title : alert.buttons)
        buttons.push_back(box.addButton(QString::fromStdString(title), QMessageBox::AcceptRole));
    // An alert without titles still gets an OK button, so `front()` and `back()` below have an
    // element to work on.
    if (buttons.empty())
        buttons.push_back(box.addButton(QString::fromUtf8(UpdateTexts::ok), QMessageBox::AcceptRole));
    box.setDefaultButton(static_cast<QPushButton*>(buttons.front()));
    box.setEscapeButton(buttons.back());
    // A spacer in a new last row, across all columns, forces the minimum width. Should the box's
    // layout not be a grid, the cast gives null and the box keeps its natural width.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(minimumTextWidth, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
            grid->rowCount(), 0, 1, grid->columnCount());
    // Sized before it is moved, because centring uses the box's own rectangle.
    box.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        box.move(screen->availableGeometry().center() - box.rect().center());
    return made;
}

// Answers the first response plus the clicked button's index. With no match it answers the last
// button, the one Esc stands for: two buttons give 1000 + 2 - 1 = 1001.
int responseOf(QMessageBox& box, const std::vector<QAbstractButton*>& buttons)
{
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i])
            return firstButtonResponse + int(i);
    }
    return firstButtonResponse + int(buttons.size()) - 1;
}
} // namespace

int run(const UpdateAlert& alert)
{
    std::vector<QAbstractButton*> buttons;
    const auto box = build(alert, buttons);
    box->exec();
    return responseOf(*box, buttons);
}

void show(const UpdateAlert& alert, std::function<void(int)> answered)
{
    std::vector<QAbstractButton*> buttons;
    // Released because WA_DeleteOnClose makes the box delete itself. The answer is read in
    // `finished`, while the box and its buttons still exist.
    QMessageBox* box = build(alert, buttons).release();
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, box, [box, buttons, answered = std::move(answered)] {
        if (answered)
            answered(responseOf(*box, buttons));
    });
    box->show();
}

QMessageBox* inform(const UpdateAlert& alert)
{
    // One at a time: "正在下载…" gives way to what came of the download.
    static QPointer<QMessageBox> current;
    // The QPointer turns null when a closed box is deleted, so a box the user has already
    // dismissed is not touched.
    if (current)
        current->close();
    auto* box = new QMessageBox;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Information);
    box->setWindowTitle(QStringLiteral("Veyra"));
    box->setText(QString::fromStdString(alert.message));
    box->setInformativeText(QString::fromStdString(alert.informative));
    box->setAccessibleName(QString::fromStdString(alert.message));
    box->setAccessibleDescription(QString::fromStdString(alert.informative));
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setWindowModality(Qt::NonModal);
    QPushButton* first = nullptr;
    for (const auto& title : alert.buttons) {
        auto* button = box->addButton(QString::fromStdString(title), QMessageBox::AcceptRole);
        if (!first)
            first = button;
    }
    if (!first)
        first = box->addButton(QString::fromUtf8(UpdateTexts::ok), QMessageBox::AcceptRole);
    box->setDefaultButton(first);
    // Unlike in `build`, Esc goes to the first button, whatever others there are.
    box->setEscapeButton(first);
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(minimumTextWidth, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
            grid->rowCount(), 0, 1, grid->columnCount());
    box->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        box->move(screen->availableGeometry().center() - box->rect().center());
    box->show();
    current = box;
    return box;
}

UpdateAlert dragIntoApplicationsAlert()
{
    return { dragMessage, dragInformative, { UpdateTexts::ok } };
}

void askToDragIntoApplications(const std::string& bundlePath,
    const std::function<void(const UpdateAlert&, std::function<void(int)>)>& showAlert,
    std::function<void(const std::string&)> reveal, std::function<void()> then)
{
    // The closure owns copies of the path and both callbacks, since `showAlert` may return long
    // before the answer comes. The response number is ignored: whichever button is pressed, the
    // bundle is revealed first and `then` follows.
    showAlert(
        dragIntoApplicationsAlert(), [bundlePath, reveal = std::move(reveal), then = std::move(then)](int) {
            if (reveal)
                reveal(bundlePath);
            if (then)
                then();
        });
}

} // namespace veyra::UpdateAlerts
