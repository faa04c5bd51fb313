/*
 * Builds the texts and Qt widgets behind the arranging questions and hands them out as a struct
 * filled with functions. Yes/no questions, failure alerts and text prompts go through three shared
 * helpers, while the tile menu is built in place. Each call creates a widget on the heap, connects
 * its closing signals to the caller's function and then shows it without blocking, so the reply
 * arrives later from the event loop. The widgets delete themselves once closed.
 */
#include "ui/grid/arrange_dialogs.h"

#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <memory>
#include <utility>

namespace veyra {

// The opening quote is written here and the closing one begins `trashQuestionEnd`, so the name Foo
// gives “Foo”移到废纸篓吗？; the other texts keep both quotes in their constants.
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

// Foo gives 无法卸载“Foo”。 and the reason stays out of it, because the alert shows that separately as
// informative text.
QString ArrangeDialogs::uninstallFailure(const QString& name)
{
    return QString::fromUtf8(uninstallFailedStart) + name + QString::fromUtf8(uninstallFailedEnd);
}

namespace {

// A warning with a destructive button and "取消", which is also what Return and Esc choose.
void askDestructive(QWidget* parent, const char* objectName, const QString& text, const char* informative,
    const char* confirmText, std::function<void(bool)> answer)
{
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setIcon(QMessageBox::Warning);
    box->setText(text);
    box->setInformativeText(QString::fromUtf8(informative));
    QPushButton* confirm = box->addButton(QString::fromUtf8(confirmText), QMessageBox::DestructiveRole);
    // Both destructive questions take their cancel label from `trashCancel`, so changing that
    // constant changes the uninstall question too.
    QPushButton* cancel
        = box->addButton(QString::fromUtf8(ArrangeDialogs::trashCancel), QMessageBox::RejectRole);
    // Return must never remove by accident.
    box->setDefaultButton(cancel);
    // Esc then counts as a click on cancel and answers false.
    box->setEscapeButton(cancel);
    // The result code says little for custom buttons, so the clicked button itself is compared:
    // only the destructive one answers true.
    QObject::connect(box, &QDialog::finished, box, [box, confirm, answer = std::move(answer)] {
        if (answer)
            answer(box->clickedButton() == confirm);
    });
    // `open()` returns at once where `exec()` would block, so the connection above has to be made
    // first.
    box->open();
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
    // An empty `closed` gets no connection, since calling an empty std::function throws.
    if (closed)
        QObject::connect(box, &QDialog::finished, box, [closed = std::move(closed)] { closed(); });
    box->open();
}

// A line of text to edit, answered through `answer` once the dialog closes.
void askText(QWidget* parent, const char* objectName, const char* title, const QString& label,
    const QString& current, ArrangeDialogs::TextAnswer answer)
{
    auto* dialog = new QInputDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QString::fromLatin1(objectName));
    dialog->setWindowTitle(QString::fromUtf8(title));
    dialog->setLabelText(label);
    dialog->setTextValue(current);
    dialog->setOkButtonText(QString::fromUtf8(ArrangeDialogs::renameOk));
    dialog->setCancelButtonText(QString::fromUtf8(ArrangeDialogs::renameCancel));
    // Accepting an emptied field answers with an empty string, cancelling with no value, so the
    // caller can tell clearing the text from leaving it alone. The text is read here while the
    // dialog still exists.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer = std::move(answer)](int result) {
        if (answer)
            answer(result == QDialog::Accepted ? std::optional<QString>(dialog->textValue()) : std::nullopt);
    });
    dialog->open();
}

} // namespace

// The functions capture the bare `parent` pointer, so copies of the returned struct depend on that
// widget's lifetime as well.
ArrangeDialogs ArrangeDialogs::standard(QWidget* parent)
{
    ArrangeDialogs dialogs;
    dialogs.askFolderName = [parent](const QString& current, TextAnswer answer) {
        // The title doubles as the label here; the aliases prompt puts the app's name in its label
        // instead.
        askText(
            parent, "rename-folder", renameTitle, QString::fromUtf8(renameTitle), current, std::move(answer));
    };
    dialogs.askAliases = [parent](const QString& name, const QString& current, TextAnswer answer) {
        askText(parent, "search-aliases", aliasesTitle, aliasesLabel(name), current, std::move(answer));
    };
    dialogs.confirmTrash = [parent](const QString& name, std::function<void(bool)> answer) {
        askDestructive(
            parent, "confirm-trash", trashQuestion(name), trashInformative, trashConfirm, std::move(answer));
    };
    dialogs.trashFailed = [parent](const QString& name, const QString& reason, std::function<void()> closed) {
        alert(parent, "trash-failed", trashFailure(name), reason, std::move(closed));
    };
    dialogs.confirmUninstall = [parent](const QString& name, std::function<void(bool)> answer) {
        askDestructive(parent, "confirm-uninstall", uninstallQuestion(name), uninstallInformative,
            uninstallConfirm, std::move(answer));
    };
    dialogs.uninstallFailed
        = [parent](const QString& name, const QString& reason, std::function<void()> closed) {
              alert(parent, "uninstall-failed", uninstallFailure(name), reason, std::move(closed));
          };
    dialogs.popUpMenu = [parent](const std::vector<TileMenuItem>& items, QPoint global, MenuAnswer answer) {
        auto* menu = new QMenu(parent);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->setObjectName(QStringLiteral("tile-menu"));
        // One action per item, separators included, keeps positions here equal to indexes in
        // `items`: with an item, a separator and another item, choosing the last answers 2, not 1.
        std::vector<QAction*> actions;
        for (const auto& item : items)
            actions.push_back(item.action == TileMenuAction::separator
                    ? menu->addSeparator()
                    : menu->addAction(QString::fromStdString(item.title)));
        // Two handlers may reply, and one can run after the menu is gone, so they share ownership
        // of the flag and the reply function. Whichever sets the flag first replies; the other
        // finds it true and does nothing.
        auto answered = std::make_shared<bool>(false);
        auto reply = std::make_shared<MenuAnswer>(std::move(answer));
        QObject::connect(menu, &QMenu::triggered, menu, [answered, reply, actions](QAction* chosen) {
            if (std::exchange(*answered, true))
                return;
            const auto at = std::find(actions.begin(), actions.end(), chosen);
            (*reply)(at == actions.end() ? std::nullopt : std::optional<std::size_t>(at - actions.begin()));
        });
        // A chosen item is triggered right after the menu hides; a menu closed without a choice
        // answers once that moment has passed.
        QObject::connect(menu, &QMenu::aboutToHide, parent, [parent, answered, reply] {
            // Queued on `parent` because the menu may be deleted by then, and a call queued on a
            // deleted receiver is dropped, which would leave the caller without an answer.
            QMetaObject::invokeMethod(
                parent,
                [answered, reply] {
                    if (!std::exchange(*answered, true))
                        (*reply)(std::nullopt);
                },
                Qt::QueuedConnection);
        });
        // `popup()` returns while the menu is up, so the captured state must live in the handlers
        // and not on this stack frame.
        menu->popup(global);
    };
    return dialogs;
}

} // namespace veyra
