/*
 * Checks that a RenewableIconSource makes its inner source through a factory, once at construction
 * and once at each renew, and renders through the latest one. A null source from the factory gives
 * null images until a later renew succeeds.
 */
#include "platform/icons/renewable_icon_source.h"

#include <gtest/gtest.h>

#include <memory>

using namespace veyra;

namespace {
// Renders a flat image whose colour names the generation of the source that drew it.
class Generation final : public IconSource {
public:
    explicit Generation(int n)
        : n(n)
    {
    }
    QImage render(const QString&, int edge) const override
    {
        QImage image(edge, edge, QImage::Format_ARGB32);
        // The generation sits in the red channel, where generationOf reads it back, so it must
        // stay within 0 to 255.
        image.fill(QColor(n, 0, 0));
        return image;
    }
    int n;
};

int generationOf(const QImage& image)
{
    // -1 stands for a null image, since 0 could be a real red value.
    return image.isNull() ? -1 : qRed(image.pixel(0, 0));
}
} // namespace

TEST(RenewableIconSource, RendersThroughTheNewestSourceMadeForIt)
{
    int made = 0;
    RenewableIconSource source([&made] { return std::make_shared<Generation>(++made); });
    EXPECT_EQ(made, 1);
    EXPECT_EQ(generationOf(source.render("/a.desktop", 8)), 1);
    // Two renewals without a render between them: generation 2 is made but never drawn.
    source.renew();
    source.renew();
    EXPECT_EQ(made, 3);
    EXPECT_EQ(generationOf(source.render("/a.desktop", 8)), 3);
}

TEST(RenewableIconSource, ASourceThatCannotBeMadeRendersNothing)
{
    // Captured by reference, so changing it later alters what the next renew gets.
    bool fail = true;
    RenewableIconSource source([&fail]() -> std::shared_ptr<const IconSource> {
        if (fail)
            return nullptr;
        return std::make_shared<Generation>(7);
    });
    EXPECT_TRUE(source.render("/a.desktop", 8).isNull());
    fail = false;
    source.renew();
    EXPECT_EQ(generationOf(source.render("/a.desktop", 8)), 7);
}
