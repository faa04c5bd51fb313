/*
 * Checks how a desktop picture becomes the launcher's backdrop. The blur tests pass synthetic
 * images straight to BackdropBlur and hold sampled pixels to bounds. The view test offers
 * BackdropView a black picture, which it must refuse, then checks the fill colour used instead.
 */
#include "ui/launcher/backdrop_blur.h"
#include "ui/launcher/backdrop_view.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace veyra {
namespace {

// Columns 16 pixels wide: x 0 to 15 is blue, 16 to 31 near white.
QImage stripes(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, (x / 16) % 2 ? qRgb(250, 250, 250) : qRgb(10, 60, 200));
    return image;
}

TEST(BackdropBlurTest, BlankPicturesAreRecognised)
{
    QImage black(640, 480, QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_TRUE(BackdropBlur::looksBlank(black));
    EXPECT_TRUE(BackdropBlur::looksBlank(QImage()));
    EXPECT_FALSE(BackdropBlur::looksBlank(stripes(640, 480)));
    QImage dark = black;
    // The temporary painter dies with this statement, so painting has ended before dark is read.
    QPainter(&dark).fillRect(200, 150, 240, 180, Qt::darkGray);
    EXPECT_FALSE(BackdropBlur::looksBlank(dark)) << "a dark desktop with one window is not blank";
}

TEST(BackdropBlurTest, BlurSmoothsDetailWithoutFlatteningColour)
{
    const QImage source = stripes(640, 480);
    const QImage out = BackdropBlur::blurred(source);
    ASSERT_EQ(out.size(), QSize(80, 60));
    int minimum = 255, maximum = 0;
    for (int x = 0; x < out.width(); ++x) {
        const int b = qBlue(out.pixel(x, 30));
        minimum = std::min(minimum, b);
        maximum = std::max(maximum, b);
    }
    // Blue is 200 in one stripe and 250 in the other, so the minimum passes 200 only where white
    // has mixed in.
    EXPECT_GT(minimum, 200) << "blue and white stripes mix";
    EXPECT_LT(maximum - minimum, 30);
    // An even mix of the reds, 10 and 250, gives 130, inside both bounds.
    EXPECT_LT(qRed(out.pixel(40, 30)), 200) << "not washed out to white";
    EXPECT_GT(qRed(out.pixel(40, 30)), 60) << "not a black rectangle";
    EXPECT_TRUE(BackdropBlur::blurred(QImage()).isNull());
}

TEST(BackdropViewTest, FallsBackToATranslucentThemedFill)
{
    BackdropView view;
    view.resize(200, 100);
    QImage black(200, 100, QImage::Format_RGB32);
    black.fill(Qt::black);
    view.setDesktopPicture(black);
    EXPECT_FALSE(view.hasDesktopPicture());
    for (bool dark : { true, false }) {
        view.applyTheme(Theme { dark });
        const QColor fill = view.fillColor();
        EXPECT_LT(fill.alphaF(), 1.0);
        EXPECT_GT(fill.alphaF(), 0.5);
        EXPECT_EQ(fill.lightness() > 128, !dark);
    }
    // The light theme from the loop's last pass still applies here.
    view.setOpaqueFill(true);
    EXPECT_EQ(view.fillColor().alphaF(), 1.0);
    view.setDesktopPicture(stripes(200, 100));
    EXPECT_TRUE(view.hasDesktopPicture());
}

} // namespace
} // namespace veyra
