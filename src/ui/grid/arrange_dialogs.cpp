#include "ui/grid/arrange_dialogs.h"

#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <utility>

namespace veyra {

QString ArrangeDialogs::trashQuestion(const QString& name)
{
    return QStringLiteral("“") + name + QString::fromUtf8(trashQuestionEnd);
}

QString ArrangeDialogs::trashFailure(const QString& name)
{
    return QString::fromUtf8(trashFailedStart) + name + QString::fromUtf8(trashFailedEnd);
}

QString ArrangeDialogs::aliasesLabel(const QString& name)
{
    return QString::fromUtf8(aliasesLabelStart) + name + QString::fromUtf8(aliasesLabelEnd);
}

QString ArrangeDialogs::uninstallQuestion(const QString& name)
{
    return QString::fromUtf8(uninstallQuestionStart) + name + QString::fromUtf8(uninstallQuestionEnd);
}

QString ArrangeDialogs::uninstallFailure(const QString& name)
{
    return QString::fromUtf8(uninstallFailedStart) + name + QString::fromUtf8(uninstallFailedEnd);
}

namespace {

// A warning with a destructive button and "取消", which is also what Return and Esc choose.
bool askDestructive(QWidget* parent, const char* objectName, const QString& text, const char* informative,
    const char* confirmText)
{
    QMessageBox box(parent);
    box.setObjectName(QString::fromLatin1(objectName));
    box.setIcon(QMessageBox::Warning);
    box.setText(text);
    box.setInformativeText(QString::fromUtf8(informative));
    QPushButton* confirm = box.addButton(QString::fromUtf8(confirmText), QMessageBox::DestructiveRole);
    QPushButton* cancel
        = box.addButton(QString::fromUtf8(ArrangeDialogs::trashCancel), QMessageBox::RejectRole);
    // Return must never remove by accident.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == confirm;
}

// Shown and left to the user: no loop of its own runs inside the handler that reports the failure.
void alert(QWidget* parent, const char* objectName, const QString& text, const QString& reason,
    std::function<void()> closed)
{
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setIcon(QMessageBox::Critical);
    box->setText(text);
    box->setInformativeText(reason);
    box->addButton(QString::fromUtf8(ArrangeDialogs::alertOk), QMessageBox::AcceptRole);
    if (closed)
        QObject::connect(box, &QDialog::finished, box, [closed = std::move(closed)] { closed(); });
    box->open();
}

} // namespace

ArrangeDialogs ArrangeDialogs::standard(QWidget* parent)
{
    ArrangeDialogs dialogs;
    dialogs.askFolderName = [parent](const QString& current) -> std::optional<QString> {
        QInputDialog dialog(parent);
        dialog.setObjectName(QStringLiteral("rename-folder"));
        dialog.setWindowTitle(QString::fromUtf8(renameTitle));
        dialog.setLabelText(QString::fromUtf8(renameTitle));
        dialog.setTextValue(current);
        dialog.setOkButtonText(QString::fromUtf8(renameOk));
        dialog.setCancelButtonText(QString::fromUtf8(renameCancel));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    };
    dialogs.askAliases = [parent](const QString& name, const QString& current) -> std::optional<QString> {
        QInputDialog dialog(parent);
        dialog.setObjectName(QStringLiteral("search-aliases"));
        dialog.setWindowTitle(QString::fromUtf8(aliasesTitle));
        dialog.setLabelText(aliasesLabel(name));
        dialog.setTextValue(current);
        dialog.setOkButtonText(QString::fromUtf8(renameOk));
        dialog.setCancelButtonText(QString::fromUtf8(renameCancel));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    };
    dialogs.confirmTrash = [parent](const QString& name) {
        return askDestructive(parent, "confirm-trash", trashQuestion(name), trashInformative, trashConfirm);
    };
    dialogs.trashFailed = [parent](const QString& name, const QString& reason, std::function<void()> closed) {
        alert(parent, "trash-failed", trashFailure(name), reason, std::move(closed));
    };
    dialogs.confirmUninstall = [parent](const QString& name) {
        return askDestructive(
            parent, "confirm-uninstall", uninstallQuestion(name), uninstallInformative, uninstallConfirm);
    };
    dialogs.uninstallFailed
        = [parent](const QString& name, const QString& reason, std::function<void()> closed) {
              alert(parent, "uninstall-failed", uninstallFailure(name), reason, std::move(closed));
          };
    dialogs.popUpMenu = [parent](const std::vector<TileMenuItem>& items, QPoint global) {
        QMenu menu(parent);
        menu.setObjectName(QStringLiteral("tile-menu"));
        std::vector<QAction*> actions;
        for (const auto& item : items)
            actions.push_back(item.action == TileMenuAction::separator
                    ? menu.addSeparator()
                    : menu.addAction(QString::fromStdString(item.title)));
        QAction* chosen = menu.exec(global);
        std::optional<std::size_t> index;
        for (std::size_t i = 0; i < actions.size(); ++i)
            if (chosen && actions[i] == chosen)
                index = i;
        return index;
    };
    return dialogs;
}

} // namespace veyra
