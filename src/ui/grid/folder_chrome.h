#pragma once
// What the grid draws around an open folder: the panel behind its members, the folder's name above
// them, and the bar under the panel while one of its apps is dragged ("拖到文件夹外移出", then
// "松开即可移出" while a drop would take the app out). While the bar shows, the panel takes its
// dragging colours. All colours are the theme's.
//
// Main thread. Ownership: the items live in the scene handed in, which must outlive this object.

#include "core/geometry/rect.h"
#include "core/launcher/theme.h"

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

class QGraphicsScene;

namespace veyra {

class PlateItem;
class TextItem;

class FolderChrome {
public:
    static constexpr double titlePixelSize = 17;
    static constexpr double panelRadius = 26;
    static constexpr double panelBorder = 1;
    static constexpr double ejectBarRadius = 18;
    static constexpr double ejectTextPixelSize = 13;

    // `panelZ` below the tiles, `titleZ` above them, `ejectZ` above the title (under a lifted tile).
    FolderChrome(QGraphicsScene& scene, double panelZ, double titleZ, double ejectZ);

    // The open folder's panel and name; an empty panel hides both. `shown` false hides them meanwhile
    // (the loading overlay covers the grid).
    void layout(const Rect& panel, const QString& title, bool shown);
    // Absent hides the bar.
    void setEjectBar(const std::optional<Rect>& frame, bool armed);
    void applyTheme(const Theme& theme);
    void setScale(double scale);

    bool isEjectBarVisible() const;
    QString ejectBarText() const;
    QRectF ejectBarFrame() const;
    QColor ejectBarFill() const;
    QColor ejectBarTextColor() const;
    QColor panelFill() const;
    QColor panelBorderColor() const;
    QColor titleColor() const;

private:
    void style();

    Theme theme { true };
    bool armed = false;
    PlateItem* panel;
    TextItem* title;
    PlateItem* ejectBar;
    TextItem* ejectLabel;
};

} // namespace veyra
