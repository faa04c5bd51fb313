#pragma once
// The launcher's content, back to front: backdrop, dimming layer, edge vignette, grid, search field and
// the one-line hint. Clicks that land outside the search field and the grid (on the backdrop, the
// vignette, the hint, or the strip above the grid) go to the grid all the same. Main thread.

#include "core/launcher/theme.h"
#include "core/state/appearance_mode.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace veyra {

class BackdropView;
class LumoraSearchField;
class PassLabel;
class VignetteView;

class RootView : public QWidget {
    Q_OBJECT
public:
    static constexpr int hintPixelSize = 11; // the hint's size, points taken as pixels like every text

    // Takes ownership of `grid` (any widget) and lays it out; `applyGridTheme` gets every new theme.
    RootView(QWidget* grid, std::function<void(const Theme&)> applyGridTheme, QWidget* parent = nullptr);

    // The window's appearance setting and the desktop's own light or dark; either change re-colours.
    void setAppearanceMode(AppearanceMode mode);
    void setDesktopDark(bool dark);
    AppearanceMode appearanceMode() const { return mode; }
    // How many times the appearance setting was set, so a test sees a choice applied once.
    int appearanceSettings() const { return appearanceSet; }
    // The theme of the current appearance.
    Theme theme() const;
    // Re-colours every layer from the current theme: dim, hint, vignette, search field, grid.
    void applyChrome();

    // Sets the hint's text: shown when there is text and the view is not in panel mode.
    void setHint(const QString& text);
    // The icon-loading panel: the grid alone on a rounded card, without dim, vignette, search or hint.
    void setIconLoadPanel(bool panel);
    bool isIconLoadPanel() const { return panel; }
    // Puts the search field in front of everything; outside panel mode it is shown.
    void bringChromeForward();

    // Where a press at `point` (in this view) goes: the search field or a widget inside it, the grid or a
    // widget inside it, or this view, which hands it to the grid.
    QWidget* hitTarget(const QPoint& point) const;

    BackdropView* backdrop() const { return backdropView; }
    QWidget* dim() const { return dimView; }
    QColor dimFill() const { return dimColor; }
    VignetteView* vignette() const { return vignetteView; }
    QWidget* grid() const { return gridView; }
    LumoraSearchField* search() const { return searchField; }
    PassLabel* hint() const { return hintLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void layoutChildren();
    void forwardMouse(QMouseEvent* event);
    QWidget* gridEventTarget() const;
    void updateHintVisibility();
    void updatePanelMask();

    BackdropView* backdropView;
    QWidget* dimView;
    VignetteView* vignetteView;
    QWidget* gridView;
    LumoraSearchField* searchField;
    PassLabel* hintLabel;
    std::function<void(const Theme&)> applyGridTheme;
    QColor dimColor = QColor::fromRgbF(0, 0, 0, 0.3);
    AppearanceMode mode = AppearanceMode::system;
    int appearanceSet = 0;
    // The theme the chrome was last drawn in; the same one again changes nothing.
    std::optional<Theme> appliedTheme;
    bool desktopDark = true;
    bool panel = false;
    bool forwarding = false;
    bool pressForwarded = false;
};

} // namespace veyra
