/*
 * Draws black gradient bands along the four edges, with opacities from the last theme applied and
 * shapes worked out afresh from the current size. The widget's own paint event and a caller with
 * another painter both go through paintOverlay.
 */
#include "ui/launcher/vignette_view.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

namespace veyra {

VignetteView::VignetteView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void VignetteView::applyTheme(const Theme& theme)
{
    edge = theme.vignetteEdge();
    mid = theme.vignetteMid();
    update();
    overlayChanged();
}

VignetteGeometry::Bands VignetteView::bands() const
{
    return VignetteGeometry::bands({ double(width()), double(height()) }, edge, mid);
}

void VignetteView::paintEvent(QPaintEvent*)
{
    if (isComposed())
        return;
    QPainter painter(this);
    paintOverlay(painter);
}

void VignetteView::paintOverlay(QPainter& painter) const
{
    const Size size { double(width()), double(height()) };
    if (!VignetteGeometry::isLaidOut(size))
        return;
    const auto b = bands();
    for (const auto* band : { &b.top, &b.bottom, &b.left, &b.right }) {
        // The start and end points are fractions of the band: with the frame at x 10 and 200 wide,
        // start.x 0 and end.x 1 run the gradient from 10 to 210.
        const QRectF frame(band->frame.x, band->frame.y, band->frame.width, band->frame.height);
        QLinearGradient gradient(frame.left() + band->start.x * frame.width(),
            frame.top() + band->start.y * frame.height(), frame.left() + band->end.x * frame.width(),
            frame.top() + band->end.y * frame.height());
        // Entries pair up by index, so locations needs at least as many as alphas.
        for (std::size_t i = 0; i < band->alphas.size(); ++i)
            gradient.setColorAt(band->locations[i], QColor::fromRgbF(0, 0, 0, band->alphas[i]));
        painter.fillRect(frame, gradient);
    }
}

} // namespace veyra
