/*
 * Checks where an icon comes from before the rasterizer sees it: the generic drawing, the wrapper
 * that turns an IconSource into a render function, and the source that reads icons from disk. The
 * wrapper asks its source first and falls back to the generic icon when the source is absent,
 * returns null or throws, so a render yields an image in each of these cases. The later tests
 * write small bundles and a desktop entry to a temporary directory and tell the results apart by
 * colour.
 */
#include "fake_render.h"
#include "platform/icons/icon_fixtures.h"
#include "platform/icons/icon_source.h"
#include "ui/icons/system_icons.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <new>

namespace veyra {
namespace {

// Answers with a red square for paths ending in Known.app and a null image for the rest, so one
// source shows both the direct result and the fallback.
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
    // Equal cache keys mean the second call returned the same shared image and not an equal new
    // drawing.
    EXPECT_EQ(SystemIcons::genericAppIcon(256).cacheKey(), icon.cacheKey());
    EXPECT_EQ(SystemIcons::genericAppIcon(128).size(), QSize(128, 128));
    // An edge of zero has no pixels to draw, so the result is a null image.
    EXPECT_TRUE(SystemIcons::genericAppIcon(0).isNull());
}

TEST(SystemIcons, RenderFunctionFallsBackToTheGenericIcon)
{
    const auto render = SystemIcons::renderFunction(std::make_shared<FixedSource>());
    EXPECT_EQ(render("/Apps/Known.app", 64).pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(render("/Apps/Other.app", 64).cacheKey(), SystemIcons::genericAppIcon(64).cacheKey());
    // A null source is accepted and gives the generic icon for any path.
    EXPECT_FALSE(SystemIcons::renderFunction(nullptr)("/x", 32).isNull());
}

TEST(SystemIcons, ASourceThatThrowsGivesTheGenericIcon)
{
    struct ThrowingSource : IconSource {
        QImage render(const QString&, int) const override { throw std::bad_alloc(); }
    };
    const auto render = SystemIcons::renderFunction(std::make_shared<ThrowingSource>());
    // QImage's == compares pixels, so this asks for the same picture and not for the same shared
    // data.
    EXPECT_EQ(render("/x", 32), SystemIcons::renderFunction(nullptr)("/x", 32));
}

TEST(SystemIcons, BundlesDesktopEntriesAndEverythingElseGetAnIconThroughTheRasterizer)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath("Mail.app");
    ASSERT_TRUE(test::writeFile(bundle + "/Contents/Resources/Mail.icns",
        test::icnsBytes({ { "ic08", test::pngBytes(Qt::green, 256, 256) } })));
    const QString logo = dir.filePath("logo.png");
    ASSERT_TRUE(test::writeFile(logo, test::pngBytes(Qt::blue, 48, 48)));
    const QString entry = dir.filePath("editor.desktop");
    ASSERT_TRUE(test::writeFile(
        entry, "[Desktop Entry]\nType=Application\nName=E\nExec=e\nIcon=" + logo.toUtf8() + "\n"));
    // Only the path is made and no file is written, so the source finds nothing there.
    const QString other = dir.filePath("Other.app");

    auto source
        = SystemIcons::fileIconSource([](const QString& path, const QString&) -> std::optional<QString> {
              // Takes the place of reading the bundle's property list and ignores which key is
              // asked for. The name has no extension, and the source still has to find Mail.icns.
              return path.endsWith("Mail.app") ? std::optional<QString>("Mail") : std::nullopt;
          });
    IconRaster raster(SystemIcons::renderFunction(source));
    bool done = false;
    raster.prepare({ bundle.toStdString(), entry.toStdString(), other.toStdString() }, [&] { done = true; });
    ASSERT_TRUE(test::eventually([&] { return done; }));
    EXPECT_EQ(test::centre(raster.cachedAppImage(bundle.toStdString())), QColor(Qt::green));
    EXPECT_EQ(test::centre(raster.cachedAppImage(entry.toStdString())), QColor(Qt::blue));
    // The fallback passes through the wrapper and the cache without being copied into new data, so
    // its key still matches the shared generic icon. The edge is 256 because the rasterizer starts
    // at scale 2.0.
    EXPECT_EQ(
        raster.cachedAppImage(other.toStdString()).cacheKey(), SystemIcons::genericAppIcon(256).cacheKey());
}

} // namespace
} // namespace veyra

namespace veyra {
namespace {

TEST(SystemIcons, TheDefaultSourceReadsTheBundlesInfoPlist)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath("Notes.app");
    ASSERT_TRUE(test::writeFile(bundle + "/Contents/Resources/NotesIcon.icns",
        test::icnsBytes({ { "ic08", test::pngBytes(Qt::green, 256, 256) } })));
    // The plist holds just the icon key, so asking for CFBundleName below must give nullopt rather
    // than an empty string.
    ASSERT_TRUE(test::writeFile(bundle + "/Contents/Info.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>CFBundleIconFile</key><string>NotesIcon</string></dict></plist>\n"));
    EXPECT_EQ(SystemIcons::infoPlistValue(bundle, "CFBundleIconFile"), QString("NotesIcon"));
    EXPECT_EQ(SystemIcons::infoPlistValue(bundle, "CFBundleName"), std::nullopt);
    // Called without a lookup, fileIconSource reads Info.plist itself: NotesIcon leads to
    // NotesIcon.icns in Resources, rendered here at half its stored size.
    EXPECT_EQ(test::centre(SystemIcons::fileIconSource()->render(bundle, 128)), QColor(Qt::green));
}

} // namespace
} // namespace veyra
