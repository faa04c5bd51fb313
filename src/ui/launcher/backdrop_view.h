#pragma once
// The backmost layer of the launcher: the desktop as it was just before the launcher showed, blurred;
// or, where the desktop cannot be pictured (Wayland, offscreen), a translucent fill in the theme's
// colours. Never takes a click. Main thread.

#include "core/launcher/theme.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

namespace veyra {

class BackdropView : public QWidget {
    Q_OBJECT
public:
    // Opacity of the themed fill when there is no picture of the desktop, and of the panel's card.
    static constexpr double fillAlpha = 0.82;
    static constexpr double panelAlpha = 0.94;
    // Tint over the blurred desktop, towards black (dark) or white (light).
    static constexpr double darkTintAlpha = 0.28;
    static constexpr double lightTintAlpha = 0.5;

    explicit BackdropView(QWidget* parent = nullptr);

    // A picture of the screen behind the launcher; a blank or null one clears it, so the themed fill
    // shows instead.
    void setDesktopPicture(const QImage& picture);
    bool hasDesktopPicture() const { return !blurredDesktop.isNull(); }
    // Makes the fill fully opaque, for renderings that have no desktop behind them.
    void setOpaqueFill(bool opaque);

    void applyTheme(const Theme& theme);
    // The card look of the icon-loading panel: an opaque-ish fill with rounded corners of `radius`.
    void setPanelMaterial(bool panel, double radius);
    bool isPanelMaterial() const { return panel; }

    // The colour painted where there is no desktop picture.
    QColor fillColor() const;
    // The colour laid over the desktop picture.
    QColor tintColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage blurredDesktop;
    Theme theme;
    bool panel = false;
    bool opaque = false;
    double radius = 0;
};

} // namespace veyra
