#pragma once
// The backmost layer of the launcher: the desktop as it was just before the launcher showed, blurred;
// or, where the desktop cannot be pictured (Wayland, offscreen), a translucent fill in the theme's
// colours. Never takes a click. Main thread.
//
// Everything beneath the launcher's content changes only with the picture, the theme or the size, so
// the backdrop paints it once into a picture at the screen's pixels (with the overlays above it, the
// dim and the vignette) and every frame copies that picture where it repaints.

#include "core/launcher/theme.h"

#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

namespace veyra {

// A layer over the backdrop that changes only with the theme or the size. Once a backdrop composes it,
// the layer paints nothing on the screen itself; it says when its look changed.
class BackdropOverlay {
public:
    virtual ~BackdropOverlay() = default;
    // Paints the layer in its own coordinates.
    virtual void paintOverlay(QPainter& painter) const = 0;
    bool isComposed() const { return composed; }

protected:
    void overlayChanged() const
    {
        if (onChange)
            onChange();
    }

private:
    friend class BackdropView;
    bool composed = false;
    std::function<void()> onChange;
};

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

    // Sibling widgets stacked above this one, each also a BackdropOverlay, painted into the picture in
    // this order while they are shown.
    void setOverlays(std::vector<QWidget*> overlays);
    // How often the picture beneath the content was painted; checked by tests.
    int composeCount() const { return composes; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void invalidate();
    void compose(QSize pixels, double ratio);

    QImage blurredDesktop;
    bool pictureOpaque = false;
    std::vector<QWidget*> overlays;
    std::vector<bool> composedShown; // of each overlay, when the picture was painted
    QPixmap composed;
    int composes = 0;
    Theme theme;
    bool panel = false;
    bool opaque = false;
    double radius = 0;
};

} // namespace veyra
