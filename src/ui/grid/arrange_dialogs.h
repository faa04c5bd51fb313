#pragma once
// The questions the arranging asks: the folder name, the search aliases, the tile menu, the
// confirmation before moving an application to the Trash or uninstalling it, and the alert when that
// fails. Each shows and returns, answering through a function. Each is a replaceable function so tests answer
// them without a modal loop; `standard` gives Qt's dialogs with the program's texts. Main thread only.

#include "core/arrange/tile_menu.h"

#include <QtCore/QPoint>
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace veyra {

struct ArrangeDialogs {
    static constexpr const char* renameTitle = "重命名文件夹";
    static constexpr const char* renameOk = "好";
    static constexpr const char* renameCancel = "取消";
    static constexpr const char* trashQuestionEnd = "”移到废纸篓吗？";
    static constexpr const char* trashInformative = "应用会从这台电脑上移到废纸篓。";
    static constexpr const char* trashConfirm = "移到废纸篓";
    static constexpr const char* trashCancel = "取消";
    static constexpr const char* trashFailedEnd = "”移到废纸篓。";
    static constexpr const char* alertOk = "好";
    static constexpr const char* trashFailedStart = "无法将“";
    static constexpr const char* uninstallQuestionStart = "卸载“";
    static constexpr const char* uninstallQuestionEnd = "”吗？";
    static constexpr const char* uninstallInformative = "应用会从这台电脑上卸载。";
    static constexpr const char* uninstallConfirm = "卸载";
    static constexpr const char* uninstallFailedStart = "无法卸载“";
    static constexpr const char* uninstallFailedEnd = "”。";
    static constexpr const char* aliasesTitle = "搜索别名";
    static constexpr const char* aliasesLabelStart = "除了名字，“";
    static constexpr const char* aliasesLabelEnd = "”还能用这些词搜到（用空格或逗号分开）：";

    // What the user answered; absent when they cancelled or chose nothing.
    using TextAnswer = std::function<void(const std::optional<QString>& text)>;
    using MenuAnswer = std::function<void(const std::optional<std::size_t>& index)>;

    // The new name for a folder now called `current`, given to `answer`. Like the other questions
    // answered through a function, it shows its dialog and returns at once (it is asked from a click's
    // or a key's handler, which must not run a loop of its own); `answer` runs once the user has
    // answered, and not at all when the parent goes first.
    std::function<void(const QString& current, TextAnswer answer)> askFolderName;
    // Whether to move the application called `name` to the Trash, given to `answer`.
    std::function<void(const QString& name, std::function<void(bool)> answer)> confirmTrash;
    // The words the app called `name` is found by, edited from `current`, given to `answer`.
    std::function<void(const QString& name, const QString& current, TextAnswer answer)> askAliases;
    // Tells the user that `name` could not be moved to the Trash, and why. Returns while the alert is
    // up (it comes from the end of a removal, which nothing may hold up); `closed` runs once it is gone.
    std::function<void(const QString& name, const QString& reason, std::function<void()> closed)> trashFailed;
    // Whether to uninstall the application called `name` (its installer removes it), given to `answer`.
    std::function<void(const QString& name, std::function<void(bool)> answer)> confirmUninstall;
    // Tells the user that `name` could not be uninstalled, and the installer's reason; as `trashFailed`.
    std::function<void(const QString& name, const QString& reason, std::function<void()> closed)>
        uninstallFailed;
    // Shows the tile menu at a global position; `answer` hears the index of the chosen item.
    std::function<void(const std::vector<TileMenuItem>& items, QPoint global, MenuAnswer answer)> popUpMenu;

    // Qt's input dialog, message boxes and menu, parented to `parent` (which must outlive them).
    static ArrangeDialogs standard(QWidget* parent);

    // The texts, shared by the standard dialogs and their tests.
    static QString trashQuestion(const QString& name);
    static QString trashFailure(const QString& name);
    static QString uninstallQuestion(const QString& name);
    static QString uninstallFailure(const QString& name);
    static QString aliasesLabel(const QString& name);
};

} // namespace veyra
