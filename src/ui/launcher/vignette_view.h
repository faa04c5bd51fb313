#pragma once
// Darkens the four edges of the launcher with gradient bands; never takes a click. Main thread.

#include "core/launcher/root_geometry.h"
#include "core/launcher/theme.h"
#include "ui/launcher/backdrop_view.h"

#include <QtWidgets/QWidget>

namespace veyra {

class VignetteView : public QWidget, public BackdropOverlay {
    Q_OBJECT
public:
    explicit VignetteView(QWidget* parent = nullptr);

    // Takes the theme's two vignette opacities and repaints.
    void applyTheme(const Theme& theme);
    double edgeAlpha() const { return edge; }
    double midAlpha() const { return mid; }
    // The bands as they are painted at the current size.
    VignetteGeometry::Bands bands() const;
    void paintOverlay(QPainter& painter) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double edge = 0.5;
    double mid = 0.18;
};

} // namespace veyra
