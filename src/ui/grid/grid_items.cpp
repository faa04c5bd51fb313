/*
 * Draws the grid's text, images, plates and spinner, keeping the costly rasterising of text and
 * images out of ordinary repaints. The text, plate and image setters leave early when nothing
 * differs; in text and image items a real change marks the item dirty, and the next paint rebuilds
 * its pixmap. That pixmap goes through PhasedPixmap::draw, which picks a filtered draw, a straight
 * copy, or a second pixmap shifted to the current fraction of a pixel. Since boundingRect reads
 * the stored box, a size change is announced to the scene before the box is written.
 */
#include "ui/grid/grid_items.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace veyra {

namespace {

constexpr double textPadding = 3; // room around a text box for the shadow's blur
constexpr int spinnerTicks = 12;
constexpr int spinnerPeriodMs = 1000;

// Two box passes in each direction over an 8-bit coverage buffer approximate a Gaussian of about this
// radius; running sums keep each pass linear in the pixel count.
void blurCoverage(std::vector<int>& values, int w, int h, int radius)
{
    if (radius <= 0 || w <= 0 || h <= 0)
        return;
    const int span = 2 * radius + 1;
    std::vector<int> line(static_cast<std::size_t>(std::max(w, h)));
    // Each line is copied out first because the results overwrite the samples still needed. The
    // sum starts with the first radius samples, then gains one on the right and loses one on the
    // left at each step. Samples beyond the ends count as zero but still divide by the full span:
    // with radius 1, 0 0 9 0 0 becomes 0 3 3 3 0, and the second round makes it 1 2 3 2 1.
    const auto pass = [&](int count, int length, auto at) {
        for (int c = 0; c < count; ++c) {
            for (int i = 0; i < length; ++i)
                line[static_cast<std::size_t>(i)] = at(c, i);
            int sum = 0;
            for (int i = 0; i < std::min(radius, length); ++i)
                sum += line[static_cast<std::size_t>(i)];
            for (int i = 0; i < length; ++i) {
                if (i + radius < length)
                    sum += line[static_cast<std::size_t>(i + radius)];
                if (i - radius - 1 >= 0)
                    sum -= line[static_cast<std::size_t>(i - radius - 1)];
                at(c, i) = sum / span;
            }
        }
    };
    for (int round = 0; round < 2; ++round) {
        pass(h, w, [&](int y, int x) -> int& { return values[static_cast<std::size_t>(y * w + x)]; });
        pass(w, h, [&](int x, int y) -> int& { return values[static_cast<std::size_t>(y * w + x)]; });
    }
}

double fraction(double value)
{
    return value - std::floor(value);
}

// Rounding can leave a whole coordinate just below its integer, where the fraction is nearly 1, so
// both ends of the range count as whole.
bool isWhole(double value)
{
    const double f = fraction(value);
    return f < 1e-6 || f > 1 - 1e-6;
}

} // namespace

// The count of paints at the last phase is kept, so with the same source and phase the next draw
// makes the copy again at once.
void PhasedPixmap::release()
{
    pixmap = QPixmap();
    source = 0;
}

void PhasedPixmap::draw(QPainter* painter, const QPointF& at, const QPixmap& cached)
{
    // One to one means one pixmap pixel per device pixel: a pixmap of ratio 2 needs a device scale
    // of exactly 2 on both axes. Rotation and shear fail the type test, and mirroring fails
    // because its scale is negative.
    const QTransform device = painter->deviceTransform();
    const double ratio = cached.devicePixelRatio();
    const bool oneToOne = device.type() <= QTransform::TxScale && std::abs(device.m11() - ratio) < 1e-9
        && std::abs(device.m22() - ratio) < 1e-9;
    // These cases get the ordinary draw and leave any made copy in place for later paints.
    if (!oneToOne || painter->opacity() < 1
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver) {
        painter->drawPixmap(at, cached);
        return;
    }
    const QPointF corner = device.map(at);
    const auto blit = [&](const QPointF& logical, const QPixmap& pixels) {
        // Filtering cannot change a pixel drawn 1:1 on whole device pixels: drawn without it, the
        // raster engine copies instead of resampling through an antialiased texture fill.
        const QPainter::RenderHints hints = painter->renderHints();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->drawPixmap(logical, pixels);
        // setRenderHints touches only the hints it is given, so restoring takes two calls: one to
        // switch the old ones on, one to switch the rest off.
        painter->setRenderHints(hints, true);
        painter->setRenderHints(~hints, false);
    };
    if (isWhole(corner.x()) && isWhole(corner.y())) {
        blit(at, cached);
        return;
    }
    // With a plain scale of 2, x = 10.25 lands on device pixel 20.5 and has phase 0.5, while 10.5
    // lands on 21 and needs no shifted copy on that axis.
    const QPointF phase(fraction(corner.x()), fraction(corner.y()));
    const auto samePhase = [&](const QPointF& p) {
        return std::abs(p.x() - phase.x()) < 1e-6 && std::abs(p.y() - phase.y()) < 1e-6;
    };
    if (source != cached.cacheKey() || !samePhase(made)) {
        // Drawn as it is until it lands at the same phase a few paints in a row: an item sliding
        // through a page turn meets a new phase every frame, and some frames are painted twice.
        if (seenSource == cached.cacheKey() && samePhase(seen)) {
            ++seenPaints;
        } else {
            seenSource = cached.cacheKey();
            seen = phase;
            seenPaints = 1;
        }
        if (seenPaints < paintsBeforeCopy) {
            painter->drawPixmap(at, cached);
            return;
        }
        // The shift pushes the drawing up to a pixel right and down, so the copy is one pixel
        // larger each way: 64 pixels starting at 0.5 end at 64.5 and need 65.
        QImage image(cached.size() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter resample(&image);
        resample.setRenderHints(painter->renderHints());
        // The phase counts device pixels but the painter works in logical units: 0.5 at ratio 2 is
        // an offset of 0.25.
        resample.drawPixmap(phase / ratio, cached);
        resample.end();
        pixmap = QPixmap::fromImage(std::move(image));
        source = cached.cacheKey();
        made = phase;
    }
    // The copy already contains the fraction, so it is placed at the whole pixel below: 20.5 goes
    // to 20. Mapping back through the inverse gives the logical point that drawPixmap expects.
    const QPointF origin(std::floor(corner.x()), std::floor(corner.y()));
    blit(device.inverted().map(origin), pixmap);
}

ContainerItem::ContainerItem(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
    setFlag(ItemHasNoContents);
}

TextItem::TextItem(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
}

// Only marks the text as stale, so several setters called in a row cost a single render at the
// next paint or shownText.
void TextItem::invalidate()
{
    dirty = true;
    update();
}

void TextItem::setText(const QString& text)
{
    if (text != content) {
        content = text;
        invalidate();
    }
}

void TextItem::setFont(const QFont& f)
{
    if (f != font) {
        font = f;
        invalidate();
    }
}

void TextItem::setColor(const QColor& color)
{
    if (color != colour) {
        colour = color;
        invalidate();
    }
}

void TextItem::setShadow(const std::optional<Shadow>& s)
{
    const bool same = s.has_value() == shadow.has_value()
        && (!s || (s->color == shadow->color && s->dy == shadow->dy && s->radius == shadow->radius));
    if (!same) {
        shadow = s;
        invalidate();
    }
}

void TextItem::setAlignment(Qt::Alignment horizontal)
{
    if (horizontal != align) {
        align = horizontal;
        invalidate();
    }
}

// A scale of zero or less is ignored and the old one stays, since render sizes its image by it.
void TextItem::setScale(double s)
{
    if (s > 0 && s != scale) {
        scale = s;
        invalidate();
    }
}

// A move alone keeps the rendered pixmap; only a new size can change the elision and the
// alignment.
void TextItem::setFrame(const QRectF& frame)
{
    if (frame.topLeft() != pos())
        setPos(frame.topLeft());
    if (frame.size() != box) {
        prepareGeometryChange();
        box = frame.size();
        invalidate();
    }
}

QString TextItem::shownText() const
{
    if (dirty)
        render();
    return elided;
}

// The padding puts the pixmap's corner at (-3, -3), which is where paint draws it. A 100 by 20 box
// gives 106 by 26, or 212 by 52 pixels at scale 2.
QRectF TextItem::boundingRect() const
{
    return QRectF(QPointF(), box).adjusted(-textPadding, -textPadding, textPadding, textPadding);
}

void TextItem::render() const
{
    dirty = false;
    ++renders;
    const QFontMetricsF metrics(font);
    elided = metrics.elidedText(content, Qt::ElideRight, std::max(box.width(), 0.0));
    const QRectF bounds = boundingRect();
    // Rounding up keeps a partly covered last row or column, and the minimum of one pixel keeps
    // the image from being null for painting.
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(bounds.width() * scale))),
        std::max(1, static_cast<int>(std::ceil(bounds.height() * scale))));
    const QRectF textBox(QPointF(textPadding, textPadding), box);
    const int flags = static_cast<int>(align | Qt::AlignVCenter) | Qt::TextSingleLine;

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    if (!elided.isEmpty()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        if (shadow && shadow->color.alpha() > 0) {
            QImage mask(pixels, QImage::Format_Alpha8);
            mask.setDevicePixelRatio(scale);
            mask.fill(0);
            {
                // The scope ends this painter before the mask's pixels are read below.
                QPainter maskPainter(&mask);
                maskPainter.setRenderHint(QPainter::TextAntialiasing);
                maskPainter.setFont(font);
                maskPainter.setPen(Qt::black);
                maskPainter.drawText(textBox.translated(0, shadow->dy), flags, elided);
            }
            const int w = pixels.width(), h = pixels.height();
            std::vector<int> coverage(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
            // Copied row by row because an image's scan lines may be padded beyond its width.
            for (int y = 0; y < h; ++y) {
                const uchar* row = mask.constScanLine(y);
                for (int x = 0; x < w; ++x)
                    coverage[static_cast<std::size_t>(y * w + x)] = row[x];
            }
            // The shadow radius is in points and half of it, in pixels, becomes the box radius: 3
            // at scale 2 gives 3. A result that rounds to 0 leaves the shadow sharp.
            blurCoverage(coverage, w, h, static_cast<int>(std::lround(shadow->radius * scale / 2)));
            QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
            tinted.setDevicePixelRatio(scale);
            const QColor c = shadow->color;
            for (int y = 0; y < h; ++y) {
                auto* row = reinterpret_cast<QRgb*>(tinted.scanLine(y));
                for (int x = 0; x < w; ++x) {
                    // The format is premultiplied, so each channel is scaled by the final alpha
                    // and cannot exceed it. Coverage 128 with a shadow alpha of 127 gives 63, and
                    // a red of 255 is stored as 63.
                    const int a = coverage[static_cast<std::size_t>(y * w + x)] * c.alpha() / 255;
                    row[x] = qRgba(c.red() * a / 255, c.green() * a / 255, c.blue() * a / 255, a);
                }
            }
            painter.drawImage(QPointF(), tinted);
        }
        painter.setPen(colour);
        painter.drawText(textBox, flags, elided);
    }
    cache = QPixmap::fromImage(std::move(image));
}

void TextItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (dirty)
        render();
    if (!elided.isEmpty())
        phased.draw(painter, QPointF(-textPadding, -textPadding), cache);
}

PlateItem::PlateItem(QGraphicsItem* parent)
    : QGraphicsObject(parent)
{
}

void PlateItem::setFrame(const QRectF& frame)
{
    if (frame.topLeft() != pos())
        setPos(frame.topLeft());
    if (frame.size() != box) {
        prepareGeometryChange();
        box = frame.size();
        update();
    }
}

void PlateItem::setRadius(double radius)
{
    if (radius != cornerRadius) {
        cornerRadius = radius;
        update();
    }
}

void PlateItem::setFill(const QColor& fill)
{
    if (fill != fillColour) {
        fillColour = fill;
        update();
    }
}

void PlateItem::setBorder(const QColor& color, double width)
{
    if (color != borderColour || width != borderSize) {
        // The border reaches half its width outside the box, so a new width changes boundingRect
        // and the scene must hear of it first.
        prepareGeometryChange();
        borderColour = color;
        borderSize = width;
        update();
    }
}

QRectF PlateItem::boundingRect() const
{
    const double half = borderSize / 2;
    return QRectF(QPointF(), box).adjusted(-half, -half, half, half);
}

void PlateItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (box.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    // A zero-width QPen would still draw a hairline, so no border has to mean no pen at all.
    painter->setBrush(fillColour.alpha() > 0 ? QBrush(fillColour) : Qt::NoBrush);
    painter->setPen(borderSize > 0 && borderColour.alpha() > 0 ? QPen(borderColour, borderSize) : Qt::NoPen);
    // The border is centred on the edge, so a ring and a plate of the same frame line up.
    painter->drawRoundedRect(QRectF(QPointF(), box), cornerRadius, cornerRadius);
}

ImageItem::ImageItem(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
}

// Images are compared by cache key, not by pixels: a shared copy of the same image costs nothing,
// while equal pixels under another key are scaled again.
void ImageItem::setImage(const QImage& image)
{
    if (image.cacheKey() != source.cacheKey() || image.isNull() != source.isNull()) {
        source = image;
        dirty = true;
        update();
    }
}

void ImageItem::setScale(double s)
{
    if (s > 0 && s != scale) {
        scale = s;
        dirty = true;
        update();
    }
}

void ImageItem::setFrame(const QRectF& frame)
{
    if (frame.topLeft() != pos())
        setPos(frame.topLeft());
    if (frame.size() != box) {
        prepareGeometryChange();
        box = frame.size();
        dirty = true;
        update();
    }
}

// No repaint is requested here. Setting dirty is what makes the next paint rebuild the pixmap
// instead of drawing an empty one.
void ImageItem::releaseCache()
{
    cache = QPixmap();
    phased.release();
    dirty = true;
}

void ImageItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (source.isNull() || box.isEmpty())
        return;
    if (dirty) {
        dirty = false;
        ++renders;
        const QSize pixels(std::max(1, static_cast<int>(std::lround(box.width() * scale))),
            std::max(1, static_cast<int>(std::lround(box.height() * scale))));
        QImage scaled = source.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(scale);
        cache = QPixmap::fromImage(std::move(scaled));
    }
    // Keeping the aspect ratio can leave the pixmap smaller than the box, so it is centred. A 100
    // by 50 image in a 40 by 40 box at scale 2 becomes 80 by 40 pixels, shown as 40 by 20 at
    // offset (0, 10).
    const QSizeF shown = cache.deviceIndependentSize();
    phased.draw(
        painter, QPointF((box.width() - shown.width()) / 2, (box.height() - shown.height()) / 2), cache);
}

SpinnerItem::SpinnerItem(QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , turn(new QVariantAnimation(this))
{
    turn->setStartValue(0);
    turn->setEndValue(spinnerTicks);
    turn->setDuration(spinnerPeriodMs);
    turn->setLoopCount(-1);
    // The animation reports values far more often than the tick changes, so a repaint is asked for
    // only on a new tick, twelve times per turn. The end value 12 wraps to 0, joining one loop to
    // the next.
    QObject::connect(turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const int next = value.toInt() % spinnerTicks;
        if (next != phase) {
            phase = next;
            update();
        }
    });
}

void SpinnerItem::setColor(const QColor& color)
{
    colour = color;
    update();
}

void SpinnerItem::setRunning(bool running)
{
    if (running && turn->state() != QAbstractAnimation::Running)
        turn->start();
    else if (!running)
        turn->stop();
}

bool SpinnerItem::isRunning() const
{
    return turn->state() == QAbstractAnimation::Running;
}

void SpinnerItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const QPointF centre = boundingRect().center();
    for (int i = 0; i < spinnerTicks; ++i) {
        QColor tick = colour;
        // The leading tick is the brightest; the tail fades behind it.
        const int age = (phase - i + spinnerTicks) % spinnerTicks;
        // Age counts ticks behind the leader, and adding spinnerTicks above keeps it from going
        // negative: at phase 2, tick 1 has age 1 and tick 3 has age 11. Opacity falls from full to
        // about 0.31 of the colour's own.
        tick.setAlphaF(colour.alphaF() * (1.0 - 0.75 * age / spinnerTicks));
        painter->save();
        painter->translate(centre);
        painter->rotate(360.0 * i / spinnerTicks);
        painter->setPen(QPen(tick, 1.6, Qt::SolidLine, Qt::RoundCap));
        // With the round cap of the 1.6 wide pen a tick reaches 7.8 from the centre, just inside
        // the 16 by 16 bounds.
        painter->drawLine(QPointF(0, -3.5), QPointF(0, -7));
        painter->restore();
    }
}

} // namespace veyra
