#pragma once
// The small graphics items the grid is built from. Every item that shows text or an image renders it
// once into a pixmap at the backing scale and repaints that pixmap until its text, size, colour or
// scale changes, so moving items (paging, position animations) never re-rasterises glyphs or icons.
// Main thread only, like everything in Qt's graphics view.

#include "core/geometry/rect.h"
#include "core/launcher/theme.h"
#include "ui/launcher/theme_colors.h"

#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QGraphicsObject>

#include <optional>

class QVariantAnimation;

namespace veyra {

inline QRectF toQt(const Rect& r)
{
    return { r.x, r.y, r.width, r.height };
}

// A font sized in pixels: the grid's texts take their sizes in points as pixels.
inline QFont pixelFont(double size, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(static_cast<int>(size));
    font.setWeight(weight);
    return font;
}

// A pixmap made at the device's scale, drawn where an item paints it. Where it lands between device
// pixels (icons and titles centred in their cells do), the smoothly filtered drawing is made once
// into a pixmap aligned to the device's pixels and copied from then on: the same pixels, for a
// fraction of the cost at high resolutions. Made on the third paint in a row at the same fraction of a
// pixel.
class PhasedPixmap {
public:
    static constexpr int paintsBeforeCopy = 3;

    void draw(QPainter* painter, const QPointF& at, const QPixmap& cached);
    void release();
    bool isMade() const { return !pixmap.isNull(); }

private:
    QPixmap pixmap;
    qint64 source = 0; // cacheKey of the pixmap it was made from
    QPointF made; // the fraction of a device pixel it was made for
    qint64 seenSource = 0;
    QPointF seen;
    int seenPaints = 0; // in a row at `seen`
};

// A grouping item that draws nothing itself; children are placed relative to its position.
class ContainerItem : public QGraphicsItem {
public:
    explicit ContainerItem(QGraphicsItem* parent = nullptr);
    QRectF boundingRect() const override { return {}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { }
};

// One line of text in a box: aligned horizontally, centred vertically, elided at the end when too
// wide, optionally with a soft drop shadow below it.
class TextItem : public QGraphicsItem {
public:
    struct Shadow {
        QColor color;
        double dy = 0; // downwards, in points
        double radius = 0;
    };

    explicit TextItem(QGraphicsItem* parent = nullptr);

    void setText(const QString& text);
    void setFont(const QFont& font);
    void setColor(const QColor& color);
    void setShadow(const std::optional<Shadow>& shadow);
    void setAlignment(Qt::Alignment horizontal);
    void setScale(double scale);
    // The box in the parent's coordinates.
    void setFrame(const QRectF& frame);

    const QString& text() const { return content; }
    QString shownText() const; // after elision
    const QColor& color() const { return colour; }
    QRectF frame() const { return { pos(), box }; }
    // How often the text was rasterised; reported by diagnostics and checked by tests.
    int renderCount() const { return renders; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

private:
    void invalidate();
    void render() const;

    QString content;
    QFont font;
    QColor colour = Qt::white;
    std::optional<Shadow> shadow;
    Qt::Alignment align = Qt::AlignHCenter;
    double scale = 2;
    QSizeF box;
    mutable QPixmap cache;
    PhasedPixmap phased;
    mutable QString elided;
    mutable bool dirty = true;
    mutable int renders = 0;
};

// A rounded rectangle with an optional fill and border.
class PlateItem : public QGraphicsObject {
    Q_OBJECT
public:
    explicit PlateItem(QGraphicsItem* parent = nullptr);

    void setFrame(const QRectF& frame); // in the parent's coordinates
    void setRadius(double radius);
    void setFill(const QColor& fill);
    void setBorder(const QColor& color, double width);

    QRectF frame() const { return { pos(), box }; }
    const QColor& fill() const { return fillColour; }
    const QColor& borderColor() const { return borderColour; }
    double borderWidth() const { return borderSize; }
    double radius() const { return cornerRadius; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

private:
    QSizeF box;
    double cornerRadius = 0;
    QColor fillColour = Qt::transparent;
    QColor borderColour = Qt::transparent;
    double borderSize = 0;
};

// An image fitted into a square, keeping its aspect ratio, smoothly filtered. The scaled pixmap is
// made once per image, size and scale.
class ImageItem : public QGraphicsItem {
public:
    explicit ImageItem(QGraphicsItem* parent = nullptr);

    void setImage(const QImage& image);
    void setScale(double scale);
    void setFrame(const QRectF& frame);

    const QImage& image() const { return source; }
    QRectF frame() const { return { pos(), box }; }
    int renderCount() const { return renders; }
    // Drops the scaled pixmap (the image stays); it is made again at the next paint.
    void releaseCache();

    QRectF boundingRect() const override { return { {}, box }; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

private:
    QImage source;
    double scale = 2;
    QSizeF box;
    mutable QPixmap cache;
    PhasedPixmap phased;
    mutable bool dirty = true;
    mutable int renders = 0;
};

// A turning ring of ticks shown while icons load; turns only while visible.
class SpinnerItem : public QGraphicsObject {
    Q_OBJECT
public:
    explicit SpinnerItem(QGraphicsItem* parent = nullptr);

    void setColor(const QColor& color);
    void setRunning(bool running);
    bool isRunning() const;

    QRectF boundingRect() const override { return { 0, 0, 16, 16 }; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

private:
    QColor colour = Qt::white;
    QVariantAnimation* turn = nullptr;
    int phase = 0;
};

} // namespace veyra
