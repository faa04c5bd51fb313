#pragma once
// The launcher's search field (the name is the system's own for it): a pill with a drawn magnifying
// glass, one line of text with a placeholder, and a clear button while there is text. Text changes and
// the keys that steer the grid (arrows, Return, Esc) go to the owner through the callbacks. Main thread.

#include "core/launcher/theme.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QKeyEvent;
class QLineEdit;
class QToolButton;

namespace veyra {

class LumoraSearchField : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* placeholder = "搜索应用";
    static constexpr const char* clearTitle = "清除";

    explicit LumoraSearchField(QWidget* parent = nullptr);

    // Every change of the text, typed, composed by an input method, or cleared.
    std::function<void(const QString&)> onTextChange;
    // A steering key typed into the field (arrows, Return, Esc; Ctrl+Z and Ctrl+Shift+Z while the field
    // is empty); answers whether it was used. Unused keys keep their ordinary meaning in the field (an
    // arrow moves the insertion point).
    std::function<bool(QKeyEvent*)> onCommand;

    QString text() const;
    void setText(const QString& text);
    // Gives the field keyboard focus with the insertion point at the end, first appending `inserting`
    // (a character typed while the grid had focus).
    void focus(const std::optional<QString>& inserting = std::nullopt);

    void applyTheme(const Theme& theme);
    const Theme& theme() const { return current; }

    QLineEdit* lineEdit() const { return edit; }
    QToolButton* clearButton() const { return clear; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textChanged(const QString& text);

    QLineEdit* edit;
    QToolButton* clear;
    Theme current;
};

} // namespace veyra
