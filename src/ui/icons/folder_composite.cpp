/*
 * Turns one composite edge length into all the lengths of a folder picture, then paints a
 * translucent white rounded plate with up to nine member images on top. make() fills a plain
 * value, and draw() reads it together with cellLeft() and cellTop(); no state survives a call. The
 * grid shape comes from the count given to make(), but the number of images drawn comes from the
 * vector, so both must describe the same folder.
 */
#include "ui/icons/folder_composite.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace veyra {

namespace {

constexpr int maxMembers = 9;
constexpr double insetFraction = 0.02;
constexpr double radiusFraction = 0.225;
constexpr double lineFraction = 0.01;
constexpr double minLineWidth = 1;
constexpr double marginFraction = 0.14;
constexpr double gapFraction = 0.045;
constexpr int threeColumnsFrom = 5;
constexpr double fillAlpha = 0.16;
constexpr double strokeAlpha = 0.22;

} // namespace

// At 160 points and scale 2 the edge is 320 pixels and the margin 44.8. With three columns the
// gaps take 2 * 14.4, leaving cells of 67.2; with two columns the cells are 108.
FolderCompositeGeometry FolderCompositeGeometry::make(double pointSize, double scale, int memberCount)
{
    FolderCompositeGeometry g;
    // std::round rounds halves away from zero; the comparison also turns NaN into the minimum.
    const double rounded = std::round(scale * pointSize);
    constexpr double largest = std::numeric_limits<int>::max();
    // The clamp comes before the cast because converting a double beyond the int range is
    // undefined.
    g.edgePixels = rounded >= 1 ? int(std::min(rounded, largest)) : 1;
    const double s = g.edgePixels;
    g.inset = insetFraction * s;
    g.cornerRadius = radiusFraction * s;
    g.lineWidth = std::max(lineFraction * s, minLineWidth);
    // Four members still fit two columns; the fifth switches to three. An empty folder gets two,
    // so the division below never sees zero.
    g.columns = std::min(memberCount, maxMembers) >= threeColumnsFrom ? 3 : 2;
    g.margin = marginFraction * s;
    g.gap = gapFraction * s;
    g.cell = (s - 2 * g.margin - (g.columns - 1) * g.gap) / g.columns;
    return g;
}

double FolderCompositeGeometry::cellLeft(int index) const
{
    // The remainder picks the column and the integer quotient below picks the row: with three
    // columns, index 4 is the middle of the second row.
    return margin + (index % columns) * (cell + gap);
}

double FolderCompositeGeometry::cellTop(int index) const
{
    return margin + (index / columns) * (cell + gap);
}

QImage FolderComposite::draw(const FolderCompositeGeometry& g, const std::vector<QImage>& members)
{
    QImage image(g.edgePixels, g.edgePixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // A new QImage holds undefined pixels, and the area outside the rounded plate is never
    // painted.
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    const double s = g.edgePixels;
    QPainterPath backdrop;
    backdrop.addRoundedRect(
        QRectF(g.inset, g.inset, s - 2 * g.inset, s - 2 * g.inset), g.cornerRadius, g.cornerRadius);
    painter.fillPath(backdrop, QColor::fromRgbF(1, 1, 1, fillAlpha));
    QPen pen(QColor::fromRgbF(1, 1, 1, strokeAlpha));
    pen.setWidthF(g.lineWidth);
    // The stroke is centred on the path, so half its width lies outside the inset.
    painter.strokePath(backdrop, pen);

    const int count = std::min(int(members.size()), maxMembers);
    // Bilinear filtering alone aliases when a 256-pixel icon shrinks to a 67-pixel cell, so each
    // member is first reduced with Qt's area-averaging scaler to about its cell size.
    const int cellPixels = std::max(1, int(std::ceil(g.cell)));
    for (int i = 0; i < count; ++i) {
        const QImage& member = members[size_t(i)];
        // The cell position follows the index, so a skipped member leaves a gap and the later ones
        // do not move up.
        if (member.isNull())
            continue;
        const QRectF target(g.cellLeft(i), g.cellTop(i), g.cell, g.cell);
        const QImage reduced = member.width() > cellPixels || member.height() > cellPixels
            ? member.scaled(cellPixels, cellPixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            : member;
        painter.drawImage(target, reduced);
    }
    painter.end();
    return image;
}

} // namespace veyra
