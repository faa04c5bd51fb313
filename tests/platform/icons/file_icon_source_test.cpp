/*
 * Tests how an icon is found on disk and rendered, against theme folders, bundles and desktop
 * entries written to a temporary directory. IconThemeTest covers the lookup by name and size
 * through the chain of themes and the pixmap folder. FileIconSourceTest builds on the same folders
 * and adds the step before it, which gets the icon's name from a bundle's property or a desktop
 * entry's Icon line. Most tests call theme() or source() afresh for each check, so nothing is
 * remembered between checks; the last two keep one source on purpose, to test what it remembers.
 */
#include "icon_fixtures.h"
#include "platform/icons/file_icon_source.h"
#include "platform/icons/icon_theme.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace veyra {
namespace {

using test::centre;
using test::pngBytes;
using test::writeFile;

const char* const svgIcon = "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                            "<rect width='16' height='16' fill='#00ff00'/></svg>";

// Two base folders of themes: "Chosen" (inherits "Parent") and "hicolor", plus a pixmap folder.
class IconThemeTest : public ::testing::Test {
protected:
    // Must stay the first member: the paths below are initialised from it in declaration order.
    QTemporaryDir dir;
    QString base1 = dir.filePath("share1/icons");
    QString base2 = dir.filePath("share2/icons");
    QString pixmaps = dir.filePath("pixmaps");

    void SetUp() override
    {
        // Chosen lies in the first base folder and its parent in the second, so following Inherits
        // has to search every base folder again.
        writeFile(base1 + "/Chosen/index.theme",
            "[Icon Theme]\nName=Chosen\nInherits=Parent\nDirectories=48x48/apps\n\n"
            "[48x48/apps]\nSize=48\nType=Fixed\n");
        writeFile(base2 + "/Parent/index.theme",
            "[Icon Theme]\nName=Parent\nDirectories=64x64/apps\n\n[64x64/apps]\nSize=64\nType=Fixed\n");
        // One folder for each kind of size rule: a threshold, fixed sizes, a doubled scale and a
        // scalable range that ends at 192. The entry "../escape" leads out of the theme and must
        // be ignored.
        writeFile(base2 + "/hicolor/index.theme",
            "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps,128x128/apps,512x512/apps,scalable/apps,"
            "../escape\nScaledDirectories=128x128@2/apps\n\n"
            "[48x48/apps]\nSize=48\nType=Threshold\n\n[128x128/apps]\nSize=128\nType=Fixed\n\n"
            "[128x128@2/apps]\nSize=128\nScale=2\nType=Fixed\n\n[512x512/apps]\nSize=512\nType=Fixed\n\n"
            "[scalable/apps]\nSize=128\nMinSize=8\nMaxSize=192\nType=Scalable\n\n[../escape]\nSize=256\n");
    }
    // Writes the same small picture whatever the folder's size, and PNG bytes even for an .xpm
    // name: lookup goes by the index and the file name, not by the pixels.
    QString icon(const QString& base, const QString& theme, const QString& subdir, const QString& file)
    {
        const QString path = base + "/" + theme + "/" + subdir + "/" + file;
        writeFile(path, file.endsWith(".svg") ? QByteArray(svgIcon) : pngBytes(Qt::red, 8, 8));
        return path;
    }
    IconTheme theme(const QString& name = "Chosen") const
    {
        // Builds a new theme on each call, so icon folders created since the last call are taken
        // into account.
        return IconTheme(name, { { base1, base2 }, { pixmaps } });
    }
};

TEST_F(IconThemeTest, FollowsTheInheritanceChainThenHicolor)
{
    EXPECT_EQ(theme().chain(), (QStringList { "Chosen", "Parent", "hicolor" }));
    // A theme without an index, or a name that is really a path, adds nothing, and hicolor alone
    // is left.
    EXPECT_EQ(theme("Missing").chain(), (QStringList { "hicolor" }));
    EXPECT_EQ(theme("../Chosen").chain(), (QStringList { "hicolor" }));
}

TEST_F(IconThemeTest, PicksTheSharpestFileOfTheFirstThemeThatHasTheIcon)
{
    const QString h48 = icon(base2, "hicolor", "48x48/apps", "app.png");
    const QString h128 = icon(base2, "hicolor", "128x128/apps", "app.png");
    EXPECT_EQ(theme().lookup("app", 256), h128); // the largest there is, below the wanted size
    const QString h512 = icon(base2, "hicolor", "512x512/apps", "app.png");
    EXPECT_EQ(theme().lookup("app", 256), h512); // the smallest above it
    const QString svg = icon(base2, "hicolor", "scalable/apps", "app.svg");
    // Wins although 256 lies above the folder's MaxSize of 192.
    EXPECT_EQ(theme().lookup("app", 256), svg); // a vector beats any fixed size that is not exact
    EXPECT_EQ(theme().lookup("app", 128), h128); // an exact size beats it
    // The index sets no Threshold, so the standard default of 2 applies and the 48 folder serves
    // 46 to 50. It also beats the scalable folder, whose range of 8 to 192 includes 49.
    EXPECT_EQ(theme().lookup("app", 49), h48); // within the threshold
    const QString doubled = icon(base2, "hicolor", "128x128@2/apps", "app.png");
    // 128 at scale 2 is 256 pixels, an exact match, so it beats the vector too.
    EXPECT_EQ(theme().lookup("app", 256), doubled);

    // Theme order comes before size: a 64 pixel file in Parent beats the exact match in hicolor,
    // and a 48 pixel one in Chosen then beats both.
    const QString parent = icon(base2, "Parent", "64x64/apps", "app.png");
    EXPECT_EQ(theme().lookup("app", 256), parent);
    const QString chosen = icon(base1, "Chosen", "48x48/apps", "app.xpm");
    EXPECT_EQ(theme().lookup("app", 256), chosen);
}

TEST_F(IconThemeTest, FallsBackToThePixmapFolder)
{
    // Shows that no theme has the icon, so the result below can only come from the pixmap folder.
    EXPECT_TRUE(theme().lookup("tool", 256).isEmpty());
    writeFile(pixmaps + "/tool.png", pngBytes(Qt::red, 8, 8));
    EXPECT_EQ(theme().lookup("tool", 256), pixmaps + "/tool.png");
}

TEST_F(IconThemeTest, NamesThatAreNotPlainFindNothing)
{
    // This is where "../escape" in hicolor's index leads, and its Size of 256 would be an exact
    // match for the last lookup. Only skipping that folder keeps the result empty.
    writeFile(dir.filePath("share2/icons/escape/app.png"), pngBytes(Qt::red, 8, 8));
    // Three levels above a theme's folder, where "../../../secret" would arrive if it were joined
    // to the theme's path.
    writeFile(dir.filePath("secret.png"), pngBytes(Qt::red, 8, 8));
    // A C path call would stop at the NUL and look for "app" instead.
    const QString withNul = QString("app") + QChar(0) + "x";
    for (const QString& name : { QString(), QString("."), QString(".."), QString("../../../secret"),
             QString("apps/app"), QString("/etc/passwd"), withNul })
        EXPECT_TRUE(theme().lookup(name, 256).isEmpty()) << name.toStdString();
    // A sub-folder that climbs out of the theme is never searched.
    EXPECT_TRUE(theme().lookup("app", 256).isEmpty());
}

class FileIconSourceTest : public IconThemeTest {
protected:
    // Filled by bundle() and read by the callback in source(), in place of real property lists.
    std::map<QString, QString> iconFiles; // bundle path -> CFBundleIconFile
    FileIconSource source()
    {
        // The callback captures this fixture, so the source must not outlive it. A bundle that is
        // not in the map has no such property.
        return FileIconSource(
            theme(), [this](const QString& bundle, const QString& key) -> std::optional<QString> {
                EXPECT_EQ(key, "CFBundleIconFile");
                auto it = iconFiles.find(bundle);
                return it == iconFiles.end() ? std::nullopt : std::optional<QString>(it->second);
            });
    }
    // Creates the folders and records the property only; the icon file itself is left to the test,
    // so a bundle may name one that does not exist.
    QString bundle(const QString& name, const QString& iconFile)
    {
        const QString path = dir.filePath("Applications/" + name);
        QDir().mkpath(path + "/Contents/Resources");
        iconFiles[path] = iconFile;
        return path;
    }
    // The line is inserted as it stands, and an empty one gives an entry without an Icon key.
    QString desktop(const QString& name, const QByteArray& iconLine)
    {
        const QString path = dir.filePath("applications/" + name);
        writeFile(path, "[Desktop Entry]\nType=Application\nName=X\nExec=x\n" + iconLine + "\n");
        return path;
    }
};

TEST_F(FileIconSourceTest, BundleIconFileFromResources)
{
    const QString app = bundle("Mail.app", "AppIcon");
    // The colours tell the two entries apart: asking for 256 must give the green one of that size,
    // not the blue 512 one scaled down.
    writeFile(app + "/Contents/Resources/AppIcon.icns",
        test::icnsBytes(
            { { "ic08", pngBytes(Qt::green, 256, 256) }, { "ic09", pngBytes(Qt::blue, 512, 512) } }));
    const QImage image = source().render(app, 256);
    ASSERT_EQ(image.size(), QSize(256, 256));
    EXPECT_EQ(centre(image), QColor(Qt::green));

    // A name that already has an extension is used as it is, and the file need not be an icns.
    const QString png = bundle("Png.app", "icon.png");
    writeFile(png + "/Contents/Resources/icon.png", pngBytes(Qt::red, 64, 64));
    EXPECT_EQ(centre(source().render(png, 128)), QColor(Qt::red));
}

TEST_F(FileIconSourceTest, BundleNamesLeadingOutsideTheBundleGiveNothing)
{
    // A valid icon, so the linked and absolute cases fail because of where they lead and not
    // because nothing is there.
    writeFile(dir.filePath("outside.icns"), test::icnsBytes({ { "ic08", pngBytes(Qt::green, 256, 256) } }));
    const QString linked = bundle("Linked.app", "Link.icns");
    ASSERT_TRUE(QFile::link(dir.filePath("outside.icns"), linked + "/Contents/Resources/Link.icns"));
    const QString absolute = bundle("Absolute.app", dir.filePath("outside.icns"));
    const QString climbing = bundle("Climbing.app", "../../../outside.icns");
    const QString dots = bundle("Dots.app", "..");
    const QString missing = bundle("Missing.app", "Nope");
    // Never entered in iconFiles, so the property is absent, whereas Missing.app has one that
    // names no file.
    const QString none = dir.filePath("Applications/None.app");
    QDir().mkpath(none + "/Contents/Resources");
    for (const QString& app : { linked, absolute, climbing, dots, missing, none }) {
        SCOPED_TRACE(app.toStdString());
        EXPECT_TRUE(source().iconFile(app, 256).isEmpty());
        EXPECT_TRUE(source().render(app, 256).isNull());
    }
    // A link that stays inside the bundle is fine.
    const QString inner = bundle("Inner.app", "Alias.icns");
    // The target lies outside Resources but within the bundle, so the bundle's own folder is the
    // limit that counts.
    writeFile(inner + "/Contents/Real.icns", test::icnsBytes({ { "ic08", pngBytes(Qt::green, 256, 256) } }));
    ASSERT_TRUE(QFile::link(inner + "/Contents/Real.icns", inner + "/Contents/Resources/Alias.icns"));
    EXPECT_FALSE(source().render(inner, 256).isNull());
}

TEST_F(FileIconSourceTest, DesktopEntryIconByNameOrAbsoluteFile)
{
    const QString themed = icon(base2, "hicolor", "512x512/apps", "editor.png");
    const QString absolute = dir.filePath("own/logo.png");
    writeFile(absolute, pngBytes(Qt::blue, 32, 32));
    struct Case {
        const char* file;
        QByteArray line;
        QString expected;
    };
    // An image extension on a themed name is dropped before the lookup, so "editor.svg" still
    // finds editor.png. An absolute path is taken as given if the file exists; relative paths and
    // ".." give nothing.
    for (const Case& c : { Case { "a.desktop", "Icon=editor", themed },
             Case { "b.desktop", "Icon=editor.png", themed }, Case { "c.desktop", "Icon=editor.svg", themed },
             Case { "d.desktop", "Icon=" + absolute.toUtf8(), absolute },
             Case { "e.desktop", "Icon=../../share2/icons/hicolor/512x512/apps/editor", {} },
             Case { "f.desktop", "Icon=apps/editor", {} }, Case { "g.desktop", "Icon=..", {} },
             Case { "h.desktop", "Icon=unknown", {} }, Case { "i.desktop", "", {} },
             Case { "j.desktop", "Icon=/does/not/exist.png", {} } }) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(source().iconFile(desktop(c.file, c.line), 256), c.expected);
    }
    EXPECT_EQ(
        centre(source().render(desktop("k.desktop", "Icon=" + absolute.toUtf8()), 256)), QColor(Qt::blue));
    EXPECT_TRUE(source().iconFile(dir.filePath("applications/absent.desktop"), 256).isEmpty());
    // The length is passed because the data contains NULs, at which a plain literal would be cut
    // off.
    writeFile(dir.filePath("applications/garbage.desktop"), QByteArray("\xff\xfe[[[\0\0Icon", 12));
    EXPECT_TRUE(source().render(dir.filePath("applications/garbage.desktop"), 256).isNull());
}

TEST_F(FileIconSourceTest, OtherFilesHaveNoIconOfTheirOwn)
{
    // A readable image, yet it gives no icon: only bundles and desktop entries are looked into.
    const QString file = dir.filePath("notes.png");
    writeFile(file, pngBytes(Qt::red, 8, 8));
    EXPECT_TRUE(source().render(file, 256).isNull());
    EXPECT_TRUE(source().render(dir.filePath("Nothing.app"), 256).isNull());
}

TEST_F(FileIconSourceTest, WhereAnIconLivesIsWorkedOutOncePerPathAndEdge)
{
    const QString themed = icon(base2, "hicolor", "512x512/apps", "editor.png");
    // One source for the whole test, since the remembered places live in the object.
    const FileIconSource icons = source();
    const QString entry = desktop("once.desktop", "Icon=editor");
    EXPECT_EQ(icons.iconFile(entry, 256), themed);
    // With the entry gone, the same answer can only come from memory.
    QFile::remove(entry);
    EXPECT_EQ(icons.iconFile(entry, 256), themed);
    // Another edge is remembered separately, so this one is worked out now and finds no entry.
    EXPECT_TRUE(icons.iconFile(entry, 128).isEmpty());
}

TEST_F(FileIconSourceTest, AnIconThatIsMissingOrBrokenIsLookedForAgain)
{
    // The theme's folders exist from the start (the theme notes which do when it is built).
    icon(base2, "hicolor", "512x512/apps", "other.png");
    icon(base2, "hicolor", "scalable/apps", "other.svg");
    const FileIconSource icons = source();
    const QString entry = desktop("late.desktop", "Icon=late");
    // A failed search must not be remembered, or the icon added next would never show.
    EXPECT_TRUE(icons.render(entry, 256).isNull());
    const QString themed = icon(base2, "hicolor", "512x512/apps", "late.png");
    EXPECT_FALSE(icons.render(entry, 256).isNull());

    // The file is replaced by something unreadable, and a better one arrives beside it.
    writeFile(themed, "broken");
    const QString svg = icon(base2, "hicolor", "scalable/apps", "late.svg");
    // The remembered path still points to the broken PNG, so this render fails, but it also drops
    // that path. The next search then starts over and prefers the vector to the 512 pixel file.
    EXPECT_TRUE(icons.render(entry, 256).isNull());
    EXPECT_EQ(icons.iconFile(entry, 256), svg);
}

} // namespace
} // namespace veyra
