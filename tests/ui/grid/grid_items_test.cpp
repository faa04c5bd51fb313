#include "ui/grid/grid_items.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace veyra {
namespace {

constexpr double ratio = 2;

// A pixmap at the device's scale with hard edges and detail, so that resampling shows.
QPixmap sample(int hue)
{
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromHsv(hue, 200, 230, 220));
    p.setPen(QPen(Qt::white, 0.5));
    p.drawRoundedRect(QRectF(1, 1, 17, 12), 3, 3);
    p.end();
    return QPixmap::fromImage(image);
}

// A frame of the view: a gradient behind, then the pixmap at `at` with the grid's render hints, either
// as the grid paints it (through `phased`) or filtered directly, as it was always drawn.
QImage frame(const QPixmap& pixmap, QPointF at, PhasedPixmap* phased)
{
    QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QPainter p(&image);
    QLinearGradient behind(0, 0, 60, 40);
    behind.setColorAt(0, QColor(20, 40, 90));
    behind.setColorAt(1, QColor(200, 120, 40, 180));
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRectF(0, 0, 60, 40), behind);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    if (phased)
        phased->draw(&p, at, pixmap);
    else
        p.drawPixmap(at, pixmap);
    EXPECT_TRUE(p.testRenderHint(QPainter::SmoothPixmapTransform)) << "the painter's hints are left as found";
    EXPECT_TRUE(p.testRenderHint(QPainter::Antialiasing));
    return image;
}

TEST(PhasedPixmapTest, PaintsTheSamePixelsAsFilteringEveryFrame)
{
    // Points at scale 2: whole pixels, half pixels, and the fractions the grid's cells land on.
    const QPointF places[] = { { 10, 7 }, { 10.25, 7.5 }, { 20.357, 9.75 }, { 3.1, 0.5 } };
    const QPixmap pixmap = sample(200);
    for (const QPointF& at : places) {
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        const QImage direct = frame(pixmap, at, nullptr);
        PhasedPixmap phased;
        for (int paint = 0; paint < 3; ++paint)
            EXPECT_EQ(frame(pixmap, at, &phased), direct) << "paint " << paint;
    }
}

TEST(PhasedPixmapTest, MadeOnlyWhereAPhaseComesBackAndRemadeForANewImage)
{
    const QPixmap first = sample(30);
    PhasedPixmap phased;
    frame(first, { 10.25, 7.5 }, &phased);
    frame(first, { 10.25, 7.5 }, &phased);
    EXPECT_FALSE(phased.isMade()) << "a phase met twice is drawn as it is";
    // Sliding through a page turn: a new fraction every frame, each frame painted twice; nothing made.
    for (int step = 1; step < 6; ++step) {
        frame(first, { 10.25 + step * 0.3, 7.5 }, &phased);
        frame(first, { 10.25 + step * 0.3, 7.5 }, &phased);
    }
    EXPECT_FALSE(phased.isMade());
    for (int paint = 0; paint < PhasedPixmap::paintsBeforeCopy; ++paint)
        frame(first, { 11.75, 7.5 }, &phased);
    EXPECT_TRUE(phased.isMade());

    // Another image (a new icon, a new title) is never drawn from the copy of the old one.
    const QPixmap second = sample(140);
    for (int paint = 0; paint < 3; ++paint)
        EXPECT_EQ(frame(second, { 11.75, 7.5 }, &phased), frame(second, { 11.75, 7.5 }, nullptr));
    phased.release();
    EXPECT_FALSE(phased.isMade());
}

} // namespace
} // namespace veyra
