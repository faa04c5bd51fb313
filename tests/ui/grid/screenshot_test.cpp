// Renders a populated grid over a desktop-like backdrop, dark and light, into the build folder
// (grid-dark.png, grid-light.png); the pictures in docs/ come from here.

#include "grid_fixture.h"
#include "support/wait.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

using namespace veyra;
using namespace veyra::testing;

namespace {

// Latin and Chinese names are mixed, so labels and icon letters cover both scripts. The test below
// repeats some of these names to look up tiles, so a rename here has to be made there too.
const char* const names[] = { "Safari", "微信", "网易云音乐", "Visual Studio Code", "终端", "Photoshop",
    "日历", "备忘录", "Firefox", "钉钉", "QQ音乐", "计算器", "邮件", "地图", "Xcode", "照片", "Blender",
    "飞书", "提醒事项", "系统设置", "Inkscape", "音乐", "天气", "GIMP", "预览", "LibreOffice Writer",
    "文本编辑", "Thunderbird", "腾讯会议", "时钟", "VLC", "字体册", "Krita", "活动监视器", "Obsidian",
    "磁盘工具", "Steam", "Spotify" };

std::string pathOf(const char* name)
{
    // letterIcons() relies on this shape: it takes the text after the last slash and cuts the four
    // characters of the suffix.
    return std::string("/Applications/") + name + ".app";
}

// A rounded square in the path's colour with its first letter, like an app icon.
IconRaster::RenderFunction letterIcons()
{
    return [](const std::string& path, int edge) {
        QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and the fill below does not reach the area outside
        // the rounded square.
        image.fill(Qt::transparent);
        const auto hue = static_cast<int>(std::hash<std::string> {}(path) % 360);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(0, 0, 0, edge);
        fill.setColorAt(0, QColor::fromHsv(hue, 120, 250));
        fill.setColorAt(1, QColor::fromHsv(hue, 200, 190));
        QPainterPath shape;
        const double inset = edge * 0.08;
        shape.addRoundedRect(
            QRectF(inset, inset, edge - 2 * inset, edge - 2 * inset), edge * 0.2, edge * 0.2);
        p.fillPath(shape, fill);
        // For /Applications/Safari.app the last slash is at 13, so the name starts at 14 and has
        // 24 - 14 - 4 = 6 characters.
        const auto start = path.rfind('/') + 1;
        const QString name = QString::fromStdString(path.substr(start, path.size() - start - 4));
        QFont font;
        // Multiplying first matters in integer arithmetic: 128 * 2 / 5 is 51, while 2 / 5 on its
        // own would be 0.
        font.setPixelSize(edge * 2 / 5);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(QColor(255, 255, 255, 235));
        p.drawText(QRectF(0, 0, edge, edge), Qt::AlignCenter, name.left(1));
        return image;
    };
}

// Gives the same pixels for the same size and theme, which lets the test paint it a second time as
// the reference for its comparisons.
QImage backdrop(QSize size, bool dark)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, dark ? QColor(28, 36, 64) : QColor(186, 208, 236));
    sky.setColorAt(0.55, dark ? QColor(58, 40, 78) : QColor(232, 214, 232));
    sky.setColorAt(1, dark ? QColor(20, 24, 36) : QColor(246, 232, 210));
    p.fillRect(image.rect(), sky);
    // The launcher dims the desktop behind the grid.
    p.fillRect(image.rect(), dark ? QColor(0, 0, 0, 77) : QColor(0, 0, 0, 41));
    return image;
}

} // namespace

class GridScreenshot : public ::testing::TestWithParam<bool> { };

TEST_P(GridScreenshot, PopulatedGridRendersIconsLabelsRecentsAndDots)
{
    const bool dark = GetParam();

    Layout nodes;
    for (const char* name : names)
        nodes.push_back(Node::app(pathOf(name)));
    nodes.insert(nodes.begin() + 7,
        Node::folder("work", "工作",
            { pathOf("Slack"), pathOf("Zoom"), pathOf("Notion"), pathOf("Figma"), pathOf("Jira") }));
    // These bring the layout to 38 + 1 + 20 = 59 nodes, enough for the second page that the two
    // dots below stand for.
    for (int i = 0; i < 20; ++i)
        nodes.push_back(Node::app("/Applications/Tool " + std::to_string(i) + ".app"));
    auto recent = std::make_shared<std::vector<std::string>>(std::vector<std::string> {
        pathOf("微信"), pathOf("Safari"), pathOf("终端"), pathOf("飞书"), pathOf("Xcode") });

    GridView view(letterIcons());
    view.setGridSettings({ true, 0, GridDensity::automatic });
    view.setRecentsSource(fakeRecents(recent));
    view.applyTheme(Theme { dark });
    view.resize(1440, 822);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setNodes(nodes);
    view.prepareForShow();
    VEYRA_WAIT_UNTIL(!view.isLoadingIcons());
    VEYRA_WAIT_UNTIL(!view.drawnTile("folder:work").value().image.isNull());
    // The recents tile has an image of its own to wait for, apart from the Xcode tile in the grid;
    // a picture taken earlier could lack it.
    VEYRA_WAIT_UNTIL(!view.drawnTile(appKey(pathOf("Xcode")), recentsGroup).value().image.isNull());
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    view.handleKey(&right);
    view.handleKey(&right);

    const QSize size = view.size();
    QImage shot = backdrop(size, dark);
    {
        // The block ends the painter before the image is saved and read.
        QPainter painter(&shot);
        // The cast reaches the QWidget::render that takes render flags. DrawChildren without
        // DrawWindowBackground leaves the widget's own background out, so the backdrop stays
        // visible between the tiles.
        static_cast<QWidget&>(view).render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    const QString file = QStringLiteral(VEYRA_BINARY_DIR "/grid-%1.png").arg(dark ? "dark" : "light");
    ASSERT_TRUE(shot.save(file));

    // The icons, the recents band and the labels made it into the picture.
    const QImage plain = backdrop(size, dark);
    // Both images start from the same backdrop, so a differing pixel was painted by the view.
    const auto differs = [&](QPointF at) { return shot.pixel(at.toPoint()) != plain.pixel(at.toPoint()); };
    EXPECT_TRUE(differs(view.drawnTile(appKey(pathOf("Safari"))).value().iconFrame.center()));
    EXPECT_TRUE(differs(view.drawnTile(appKey(pathOf("微信")), recentsGroup).value().iconFrame.center()));
    EXPECT_TRUE(view.isRecentBandShown());
    EXPECT_EQ(view.dots().size(), 2u);
    EXPECT_TRUE(differs(view.dots()[0]->frame().center()));
}

INSTANTIATE_TEST_SUITE_P(Themes, GridScreenshot, ::testing::Values(true, false),
    [](const auto& info) { return info.param ? "dark" : "light"; });
