#include "ui/grid/arrange_dialogs.h"

#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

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
        QMessageBox box(parent);
        box.setObjectName(QStringLiteral("confirm-trash"));
        box.setIcon(QMessageBox::Warning);
        box.setText(trashQuestion(name));
        box.setInformativeText(QString::fromUtf8(trashInformative));
        QPushButton* confirm = box.addButton(QString::fromUtf8(trashConfirm), QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(QString::fromUtf8(trashCancel), QMessageBox::RejectRole);
        // Return must never trash by accident.
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        return box.clickedButton() == confirm;
    };
    dialogs.trashFailed = [parent](const QString& name, const QString& reason) {
        QMessageBox box(parent);
        box.setObjectName(QStringLiteral("trash-failed"));
        box.setIcon(QMessageBox::Critical);
        box.setText(trashFailure(name));
        box.setInformativeText(reason);
        box.addButton(QString::fromUtf8(alertOk), QMessageBox::AcceptRole);
        box.exec();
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
