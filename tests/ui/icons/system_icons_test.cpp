#include "platform/icons/icon_source.h"
#include "ui/icons/system_icons.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

class FixedSource : public IconSource {
public:
    QImage render(const QString& path, int edgePixels) const override
    {
        if (!path.endsWith(QLatin1String("Known.app")))
            return {};
        QImage image(edgePixels, edgePixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        return image;
    }
};

TEST(SystemIcons, GenericIconIsDrawnAtTheWantedEdgeAndShared)
{
    const QImage icon = SystemIcons::genericAppIcon(256);
    ASSERT_EQ(icon.size(), QSize(256, 256));
    EXPECT_GT(icon.pixelColor(128, 128).alpha(), 0);
    EXPECT_EQ(SystemIcons::genericAppIcon(256).cacheKey(), icon.cacheKey());
    EXPECT_EQ(SystemIcons::genericAppIcon(128).size(), QSize(128, 128));
    EXPECT_TRUE(SystemIcons::genericAppIcon(0).isNull());
}

TEST(SystemIcons, RenderFunctionFallsBackToTheGenericIcon)
{
    const auto render = SystemIcons::renderFunction(std::make_shared<FixedSource>());
    EXPECT_EQ(render("/Apps/Known.app", 64).pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(render("/Apps/Other.app", 64).cacheKey(), SystemIcons::genericAppIcon(64).cacheKey());
    EXPECT_FALSE(SystemIcons::renderFunction(nullptr)("/x", 32).isNull());
}

} // namespace
} // namespace veyra
