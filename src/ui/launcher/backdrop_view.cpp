/*
 * Paints the launcher's backdrop and the overlays above it into one cached pixmap, which later
 * repaints only copy. The setters, an overlay's change callback and the event filter all end in
 * invalidate(), which drops the pixmap; the next paint event finds it missing and composes anew.
 * Composing lays down the blurred desktop with its tint, or the plain fill, then the overlays in
 * list order, and notes which were shown so that later show and hide events can be judged against
 * it.
 */
#include "ui/launcher/backdrop_view.h"

#include "ui/launcher/backdrop_blur.h"

#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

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
    // Asked of the original, since the blurred copy is in a format with alpha whatever it was made
    // from. Only consulted while there is a blurred picture.
    pictureOpaque = !picture.hasAlphaChannel();
    invalidate();
}

void BackdropView::setOpaqueFill(bool value)
{
    opaque = value;
    invalidate();
}

void BackdropView::applyTheme(const Theme& value)
{
    theme = value;
    invalidate();
}

void BackdropView::setPanelMaterial(bool value, double cornerRadius)
{
    panel = value;
    radius = value ? cornerRadius : 0;
    invalidate();
}

void BackdropView::setOverlays(std::vector<QWidget*> next)
{
    // The old overlays are released before the new ones are taken on, so a widget in both lists
    // ends up composed. Released ones are updated because they must paint themselves again.
    for (QWidget* overlay : overlays) {
        overlay->removeEventFilter(this);
        auto* layer = dynamic_cast<BackdropOverlay*>(overlay);
        layer->composed = false;
        layer->onChange = nullptr;
        overlay->update();
    }
    overlays.clear();
    for (QWidget* overlay : next) {
        auto* layer = dynamic_cast<BackdropOverlay*>(overlay);
        if (!layer)
            continue;
        layer->composed = true;
        layer->onChange = [this] { invalidate(); };
        overlay->installEventFilter(this);
        overlays.push_back(overlay);
    }
    invalidate();
}

bool BackdropView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        invalidate();
        break;
    case QEvent::Show:
    case QEvent::Hide: {
        // Only an overlay shown or hidden itself: the window hiding tells every child too.
        const auto it = std::find(overlays.begin(), overlays.end(), watched);
        // The index is used only once the checks below have passed: after setOverlays the record
        // may not match the list until the next compose. A recorded true equal to isHidden() true
        // means shown then, hidden now; when just the window hides, isHidden() stays false and the
        // picture is kept.
        const auto index = static_cast<std::size_t>(it - overlays.begin());
        if (it != overlays.end() && composedShown.size() == overlays.size()
            && composedShown[index] == (*it)->isHidden())
            invalidate();
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void BackdropView::invalidate()
{
    // Composing waits for the paint event, so several setters in a row cost one compose.
    composed = QPixmap();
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

void BackdropView::compose(QSize pixels, double ratio)
{
    ++composes;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, and the panel's corners outside the rounded shape must
    // stay clear.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    painter.save();
    painter.setClipPath(shape);
    // The panel is a card over the desktop, not a picture of it.
    const bool pictured = !blurredDesktop.isNull() && !panel;
    if (pictured) {
        painter.drawImage(QRectF(rect()), blurredDesktop);
        painter.fillRect(rect(), tintColor());
    } else
        painter.fillRect(rect(), fillColor());
    painter.restore();
    composedShown.clear();
    for (QWidget* overlay : overlays) {
        // Recorded for hidden overlays too, so that indexes match the overlay list.
        composedShown.push_back(!overlay->isHidden());
        if (overlay->isHidden())
            continue;
        painter.save();
        // Both positions are in the shared parent's coordinates: an overlay at 30,50 over a
        // backdrop at 10,10 is painted at 20,40.
        painter.translate(overlay->pos() - pos());
        painter.setClipRect(QRect(QPoint(), overlay->size()));
        dynamic_cast<BackdropOverlay*>(overlay)->paintOverlay(painter);
        painter.restore();
    }
    painter.end();
    // Copied, not blended, where nothing shows through.
    const bool opaqueResult = !panel && (pictured ? pictureOpaque : opaque);
    if (opaqueResult)
        image = std::move(image).convertToFormat(QImage::Format_RGB32);
    composed = QPixmap::fromImage(std::move(image));
}

void BackdropView::paintEvent(QPaintEvent*)
{
    const double ratio = devicePixelRatioF();
    // Rounded up so a fractional ratio leaves no uncovered edge: 1001 wide at 1.25 gives 1251.25,
    // so 1252 pixels.
    const QSize pixels(
        static_cast<int>(std::ceil(width() * ratio)), static_cast<int>(std::ceil(height() * ratio)));
    if (pixels.isEmpty())
        return;
    if (composed.isNull() || composed.size() != pixels || composed.devicePixelRatio() != ratio)
        compose(pixels, ratio);
    QPainter(this).drawPixmap(QPointF(), composed);
}

} // namespace veyra
