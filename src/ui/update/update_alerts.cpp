#include "ui/update/update_alerts.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <vector>

namespace veyra::UpdateAlerts {

namespace {
// A message box is as narrow as its longest word; Chinese text then wraps every few characters.
constexpr int minimumTextWidth = 380;
constexpr const char* dragMessage = "先拖到“应用程序”";
constexpr const char* dragInformative
    = "把 Veyra 移到主文件夹里的“Applications”文件夹（~/Applications，没有就新建一个），再从那里打开。";
} // namespace

int run(const UpdateAlert& alert)
{
    QMessageBox box;
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(QStringLiteral("Veyra"));
    box.setText(QString::fromStdString(alert.message));
    box.setInformativeText(QString::fromStdString(alert.informative));
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    std::vector<QAbstractButton*> buttons;
    for (const auto& title : alert.buttons)
        buttons.push_back(box.addButton(QString::fromStdString(title), QMessageBox::AcceptRole));
    if (buttons.empty())
        buttons.push_back(box.addButton(QString::fromUtf8(UpdateTexts::ok), QMessageBox::AcceptRole));
    box.setDefaultButton(static_cast<QPushButton*>(buttons.front()));
    box.setEscapeButton(buttons.back());
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(minimumTextWidth, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
            grid->rowCount(), 0, 1, grid->columnCount());
    box.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        box.move(screen->availableGeometry().center() - box.rect().center());
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i])
            return firstButtonResponse + int(i);
    }
    return firstButtonResponse + int(buttons.size()) - 1;
}

QMessageBox* inform(const UpdateAlert& alert)
{
    // One at a time: "正在下载…" gives way to what came of the download.
    static QPointer<QMessageBox> current;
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
    const std::function<int(const UpdateAlert&)>& runAlert,
    const std::function<void(const std::string&)>& reveal)
{
    runAlert(dragIntoApplicationsAlert());
    reveal(bundlePath);
}

} // namespace veyra::UpdateAlerts
