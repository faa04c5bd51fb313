#include "ui/launcher/backdrop_view.h"

#include "ui/launcher/backdrop_blur.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace veyra {

namespace {
// The fills' base colours: a near-black and a near-white with a faint cool tint, under the dim layer.
const QColor darkBase(30, 31, 36);
const QColor lightBase(236, 237, 242);
} // namespace

BackdropView::BackdropView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void BackdropView::setDesktopPicture(const QImage& picture)
{
    blurredDesktop = BackdropBlur::looksBlank(picture) ? QImage() : BackdropBlur::blurred(picture);
    update();
}

void BackdropView::setOpaqueFill(bool value)
{
    opaque = value;
    update();
}

void BackdropView::applyTheme(const Theme& value)
{
    theme = value;
    update();
}

void BackdropView::setPanelMaterial(bool value, double cornerRadius)
{
    panel = value;
    radius = value ? cornerRadius : 0;
    update();
}

QColor BackdropView::tintColor() const
{
    // Like a frosted material: the blurred desktop leans towards the theme, so labels stay legible on
    // any wallpaper.
    return theme.isDark ? QColor::fromRgbF(0, 0, 0, darkTintAlpha)
                        : QColor::fromRgbF(1, 1, 1, lightTintAlpha);
}

QColor BackdropView::fillColor() const
{
    QColor c = theme.isDark ? darkBase : lightBase;
    c.setAlphaF(opaque ? 1.0 : panel ? panelAlpha : fillAlpha);
    return c;
}

void BackdropView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    painter.setClipPath(shape);
    // The panel is a card over the desktop, not a picture of it.
    if (!blurredDesktop.isNull() && !panel) {
        painter.drawImage(QRectF(rect()), blurredDesktop);
        painter.fillRect(rect(), tintColor());
    } else
        painter.fillRect(rect(), fillColor());
}

} // namespace veyra
