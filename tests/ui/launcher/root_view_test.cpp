/*
 * Builds a RootView over a grid and checks its layout, stacking, panel mode, colours and the
 * routing of mouse and wheel input. Most tests share a fixture whose fake grid records the themes
 * and events it receives, so a test acts on the root and then reads the grid. Tests that click
 * show the root first and wait until it is exposed. The rendering tests paint the backdrop, dim
 * and vignette into an image and compare it with one built by hand, while a compose counter shows
 * when the backdrop's stored picture is reused.
 */
#include "fake_grid.h"
#include "ui/launcher/backdrop_view.h"
#include "ui/launcher/launcher_window.h"
#include "ui/launcher/lumora_search_field.h"
#include "ui/launcher/pass_label.h"
#include "ui/launcher/root_view.h"
#include "ui/launcher/theme_colors.h"
#include "ui/launcher/vignette_view.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace veyra {
namespace {

using testing::FakeGrid;

struct RootViewTest : ::testing::Test {
    // The root takes the grid as a child and deletes it, so the fixture keeps a raw pointer. It is
    // declared before root because root's initializer uses it.
    FakeGrid* grid = new FakeGrid;
    std::unique_ptr<RootView> root
        = std::make_unique<RootView>(grid, [this](const Theme& t) { grid->themes.push_back(t); });

    // windowHandle() is null until the widget has a native window, so tests that click through the
    // window call this first.
    void showAt(int w, int h)
    {
        root->resize(w, h);
        root->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    }
};

TEST_F(RootViewTest, LaysOutTheFramesOfAScreen)
{
    showAt(1440, 900);
    // The field is centred: (1440 - 240) / 2 = 600. The grid starts at 78 and takes the rest, 900
    // - 78 = 822. The hint keeps 40 free on both sides, 1440 - 80 = 1360, and ends 12 above the
    // bottom edge.
    EXPECT_EQ(root->search()->geometry(), QRect(600, 30, 240, 38));
    EXPECT_EQ(grid->geometry(), QRect(0, 78, 1440, 822));
    EXPECT_EQ(root->hint()->geometry(), QRect(40, 872, 1360, 16));
    for (QWidget* layer :
        { static_cast<QWidget*>(root->backdrop()), root->dim(), static_cast<QWidget*>(root->vignette()) })
        EXPECT_EQ(layer->geometry(), QRect(0, 0, 1440, 900));
}

// The rest below the search row would be 60 - 78 = -18, which has to end up as 0.
TEST_F(RootViewTest, ShortViewGivesAGridOfHeightZero)
{
    showAt(800, 60);
    EXPECT_EQ(grid->height(), 0);
}

TEST_F(RootViewTest, StacksLayersBackToFront)
{
    // For sibling widgets the order of children() is the stacking order, the last one being on
    // top. Children that are not widgets are skipped, since they have no place in the stack.
    const QObjectList& order = root->children();
    std::vector<QObject*> widgets;
    for (QObject* o : order)
        if (o->isWidgetType())
            widgets.push_back(o);
    const std::vector<QObject*> expected { root->backdrop(), root->dim(), root->vignette(), grid,
        root->search(), root->hint() };
    EXPECT_EQ(widgets, expected);
    // Raising a widget moves it to the end of the child list, so the last child shows what is now
    // on top.
    root->bringChromeForward();
    EXPECT_EQ(root->children().back(), root->search());
}

TEST_F(RootViewTest, HintShowsOnlyWithTextOutsidePanelMode)
{
    showAt(800, 600);
    EXPECT_FALSE(root->hint()->isVisible());
    root->setHint("松开以放入文件夹");
    EXPECT_TRUE(root->hint()->isVisible());
    // 11 points taken as pixels, as every text of the launcher: not 11 typographic points (15 px).
    EXPECT_EQ(root->hint()->font().pixelSize(), 11);
    root->setIconLoadPanel(true);
    EXPECT_FALSE(root->hint()->isVisible());
    root->setIconLoadPanel(false);
    EXPECT_TRUE(root->hint()->isVisible()) << "leaving panel mode with a hint text shows it";
    // The text is emptied before another round trip through panel mode, so leaving that mode has
    // to look at the text of now and not show the hint regardless.
    root->setHint("");
    root->setIconLoadPanel(true);
    root->setIconLoadPanel(false);
    EXPECT_FALSE(root->hint()->isVisible()) << "leaving panel mode with an empty hint keeps it hidden";
}

TEST_F(RootViewTest, PanelModeShowsTheGridAloneOnARoundedCard)
{
    showAt(1440, 900);
    root->setIconLoadPanel(true);
    EXPECT_TRUE(root->isIconLoadPanel());
    EXPECT_FALSE(root->vignette()->isVisible());
    EXPECT_FALSE(root->dim()->isVisible());
    EXPECT_FALSE(root->search()->isVisible());
    EXPECT_EQ(grid->geometry(), root->rect());
    EXPECT_TRUE(root->backdrop()->isPanelMaterial());
    // An empty region contains no point, so the corner check below would also pass with no mask at
    // all. This line rules that out.
    EXPECT_FALSE(root->mask().isEmpty());
    EXPECT_FALSE(root->mask().contains(QPoint(0, 0))) << "the corners are cut";
    root->bringChromeForward();
    EXPECT_FALSE(root->search()->isVisible()) << "the search stays hidden in panel mode";

    // Leaving the mode has to undo each change it made: a leftover mask would keep cutting the
    // corners of the full view, and a leftover grid frame would cover the search row.
    root->setIconLoadPanel(false);
    EXPECT_TRUE(root->vignette()->isVisible());
    EXPECT_TRUE(root->dim()->isVisible());
    EXPECT_TRUE(root->search()->isVisible());
    EXPECT_EQ(grid->geometry(), QRect(0, 78, 1440, 822));
    EXPECT_TRUE(root->mask().isEmpty());
    EXPECT_FALSE(root->backdrop()->isPanelMaterial());
}

TEST_F(RootViewTest, HitTestingSendsEverythingButTheSearchFieldToTheGrid)
{
    showAt(1440, 900);
    struct Case {
        QPoint point;
        QWidget* expected;
    };
    // The grid starts at y = 78. Points above it resolve to the root, even at y = 50, level with
    // the pill but left of its x range from 600 to 839. The hint lies over the grid and must not
    // catch the point.
    const Case cases[] = {
        { { 720, 880 }, grid }, // the hint line
        { { 5, 5 }, root.get() }, // vignette above the grid
        { { 100, 50 }, root.get() }, // beside the search pill
        { { 700, 500 }, grid },
    };
    for (const auto& c : cases)
        EXPECT_EQ(root->hitTarget(c.point), c.expected) << c.point.x() << "," << c.point.y();
    // The deepest widget at this point may be a part inside the field, so the field itself and its
    // descendants both count.
    QWidget* inSearch = root->hitTarget({ 720, 49 });
    EXPECT_TRUE(inSearch == root->search() || root->search()->isAncestorOf(inSearch));
}

TEST_F(RootViewTest, ClicksOutsideTheSearchFieldReachTheGrid)
{
    showAt(1440, 900);
    QWindow* window = root->windowHandle();
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(720, 880)); // hint
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(5, 5)); // vignette strip
    // Each click records a press and a release, so two clicks give four entries and index 2 is the
    // second press. ASSERT guards the indexing below.
    ASSERT_EQ(grid->mouse.size(), 4u);
    EXPECT_EQ(grid->mouse[0].type, QEvent::MouseButtonPress);
    // Window positions become grid positions by taking off 78: 880 gives 802, and 5 gives -73, a
    // point above the grid's own top edge.
    EXPECT_EQ(grid->mouse[0].position, QPointF(720, 802)) << "in the grid's own coordinates";
    EXPECT_EQ(grid->mouse[2].position, QPointF(5, -73));

    // (720, 49) is the middle of the pill, 600 + 120 and 30 + 19. The count must stay at four,
    // since this click belongs to the field.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(720, 49)); // the search pill
    EXPECT_EQ(grid->mouse.size(), 4u);
    EXPECT_TRUE(root->search()->lineEdit()->hasFocus());

    // The event goes straight to the root widget, so this checks the root's own forwarding of
    // wheels. An angle delta of -120 is one notch of a common mouse wheel.
    QWheelEvent wheel(QPointF(5, 5), root->mapToGlobal(QPointF(5, 5)), {}, { 0, -120 }, Qt::NoButton, {},
        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(root.get(), &wheel);
    EXPECT_EQ(grid->wheels, 1);
}

TEST_F(RootViewTest, ApplyChromeColoursEveryLayerFromTheTheme)
{
    // With the desktop set to light first, a dark result can come only from the fixed mode.
    root->setDesktopDark(false);
    root->setAppearanceMode(AppearanceMode::dark);
    const Theme dark { true };
    EXPECT_TRUE(root->theme().isDark) << "dark on a light desktop";
    EXPECT_EQ(root->dimFill(), QColor::fromRgbF(0, 0, 0, 0.3));
    EXPECT_EQ(root->hint()->palette().color(QPalette::WindowText), toQColor(dark.tertiaryLabel()));
    EXPECT_EQ(root->vignette()->edgeAlpha(), 0.5);
    EXPECT_EQ(root->search()->theme(), dark);
    ASSERT_FALSE(grid->themes.empty());
    EXPECT_EQ(grid->themes.back(), dark);
}

TEST_F(RootViewTest, DesktopSwitchRecoloursWhileFollowingTheSystem)
{
    root->setAppearanceMode(AppearanceMode::system);
    root->setDesktopDark(true);
    EXPECT_TRUE(root->theme().isDark);
    root->setDesktopDark(false);
    const Theme light { false };
    EXPECT_EQ(root->dimFill(), toQColor(light.dimFill()));
    EXPECT_EQ(root->hint()->palette().color(QPalette::WindowText), toQColor(light.tertiaryLabel()));
    EXPECT_EQ(root->vignette()->edgeAlpha(), 0.28);
    EXPECT_EQ(root->vignette()->midAlpha(), 0.1);
    EXPECT_EQ(root->search()->theme(), light);
    // The fixture appends each theme the callback gets, so the last entry is the one in force.
    EXPECT_EQ(grid->themes.back(), light);

    // A fixed mode ignores the desktop.
    root->setAppearanceMode(AppearanceMode::dark);
    root->setDesktopDark(false);
    EXPECT_TRUE(root->theme().isDark);
}

// The desktop's state has to be remembered while light mode ignores it. The switch back to system
// then resolves dark with no new call to setDesktopDark.
TEST_F(RootViewTest, LightToSystemOnADarkDesktopResolvesDarkAtOnce)
{
    root->setDesktopDark(true);
    root->setAppearanceMode(AppearanceMode::light);
    EXPECT_FALSE(grid->themes.back().isDark);
    root->setAppearanceMode(AppearanceMode::system);
    EXPECT_TRUE(grid->themes.back().isDark);
    EXPECT_EQ(root->dimFill(), QColor::fromRgbF(0, 0, 0, 0.3));
}

TEST(VignetteViewTest, BandsFollowTheViewSize)
{
    VignetteView view;
    view.resize(1920, 1080);
    // The top band takes 0.32 of the height: 1080 * 0.32 = 345.6. Bands are computed from the
    // current size, so no show or paint is needed before asking for them.
    EXPECT_DOUBLE_EQ(view.bands().top.frame.height, 345.6);
    view.resize(300, 300);
    EXPECT_DOUBLE_EQ(view.bands().left.frame.width, 120);
    view.applyTheme(Theme { false });
    // Index 2 holds the edge alpha and index 1 the middle one, the same values edgeAlpha() and
    // midAlpha() give for a light theme.
    EXPECT_EQ(view.bands().top.alphas[2], 0.28);
    EXPECT_EQ(view.bands().top.alphas[1], 0.1);
}

TEST(VignetteViewTest, PaintsDarkEdgesAndAClearMiddle)
{
    // Without a RootView there is no backdrop to paint the bands, so the view draws them itself.
    VignetteView view;
    view.resize(400, 400);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image);
    EXPECT_GT(qAlpha(image.pixel(1, 1)), 100);
    EXPECT_EQ(qAlpha(image.pixel(200, 200)), 0);
}

TEST(PassLabelTest, LetsClicksThrough)
{
    PassLabel label;
    EXPECT_TRUE(label.testAttribute(Qt::WA_TransparentForMouseEvents));
}

} // namespace
} // namespace veyra

namespace veyra {
namespace {

// A grid that is a scroll area takes its clicks through its viewport.
class ScrollGrid : public QAbstractScrollArea {
public:
    int viewportPresses = 0;

protected:
    // Events for the viewport arrive here and not in the area's own event(). They are passed on,
    // so counting leaves the scroll area's behaviour as it was.
    bool viewportEvent(QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
            ++viewportPresses;
        return QAbstractScrollArea::viewportEvent(e);
    }
};

TEST(RootViewScrollAreaTest, ClicksOnTheChromeReachAScrollAreaGridsViewport)
{
    auto* grid = new ScrollGrid;
    // The grid belongs to the root on the stack and goes with it. The theme callback is left
    // empty, as this test reads no colours.
    RootView root(grid, {});
    root.resize(1440, 900);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    QTest::mouseClick(root.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(root.windowHandle(), Qt::LeftButton, {}, QPoint(720, 880));
    EXPECT_EQ(grid->viewportPresses, 2);
}

} // namespace
} // namespace veyra

namespace veyra {
namespace {

// The press lands above the grid and the release over it, at 400 - 78 = 322 in grid coordinates.
// The grid must get both halves of the gesture, or it would be left with a press that never ends.
// The move adds no entry, hence the count of two.
TEST_F(RootViewTest, ADragStartedOnTheChromeStaysWithTheGridOverIt)
{
    showAt(1440, 900);
    QWindow* window = root->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(window, QPoint(300, 400));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(300, 400));
    ASSERT_EQ(grid->mouse.size(), 2u);
    EXPECT_EQ(grid->mouse[1].type, QEvent::MouseButtonRelease);
    EXPECT_EQ(grid->mouse[1].position, QPointF(300, 322));
}

} // namespace
} // namespace veyra

namespace veyra {
namespace {

TEST(LauncherWindowTest, ClosingHidesAndTellsTheOwner)
{
    LauncherWindow window;
    int requests = 0;
    window.onCloseRequest = [&] { ++requests; };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // close() returns false when the close event is ignored. Qt also asks windows to close when
    // quitting, so a refusal here could hold up the quit.
    EXPECT_TRUE(window.close()) << "never refused, so quitting is not refused either";
    EXPECT_EQ(requests, 1);
    EXPECT_FALSE(window.isVisible());
    window.show();
    EXPECT_TRUE(window.isVisible()) << "shown again after a close";
}

// The layers beneath the grid, as the window's buffer shows them: cleared, then painted.
QImage paintedLayers(RootView& root)
{
    QImage image(root.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The layers are drawn back to front, each at its own position. Empty render flags leave out
    // window backgrounds and child widgets, so the image holds only what each layer paints itself.
    for (QWidget* layer :
        { static_cast<QWidget*>(root.backdrop()), root.dim(), static_cast<QWidget*>(root.vignette()) })
        layer->render(&painter, layer->pos(), QRegion(), QWidget::RenderFlags());
    return image;
}

// What the three layers paint one over the other, done by hand: fill, dim, vignette bands.
QImage expectedLayers(RootView& root)
{
    QImage image(root.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(image.rect(), root.backdrop()->fillColor());
    painter.fillRect(image.rect(), root.dimFill());
    const auto bands = root.vignette()->bands();
    for (const auto* band : { &bands.top, &bands.bottom, &bands.left, &bands.right }) {
        const QRectF frame(band->frame.x, band->frame.y, band->frame.width, band->frame.height);
        // A band's start and end are fractions of its frame, turned into view coordinates here:
        // 0.5 across a frame 120 wide that begins at 0 gives 60.
        QLinearGradient gradient(frame.left() + band->start.x * frame.width(),
            frame.top() + band->start.y * frame.height(), frame.left() + band->end.x * frame.width(),
            frame.top() + band->end.y * frame.height());
        // alphas and locations run in parallel, one location for each alpha.
        for (std::size_t i = 0; i < band->alphas.size(); ++i)
            gradient.setColorAt(band->locations[i], QColor::fromRgbF(0, 0, 0, band->alphas[i]));
        painter.fillRect(frame, gradient);
    }
    return image;
}

// A difference of 1 in a channel is allowed, since blending in another order of steps can round
// differently. The four tests are joined by "or", so a pixel counts once however many channels
// differ. The loops follow the size of a, so b must be at least as large.
int differingPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) > 1
                || std::abs(qRed(a.pixel(x, y)) - qRed(b.pixel(x, y))) > 1
                || std::abs(qGreen(a.pixel(x, y)) - qGreen(b.pixel(x, y))) > 1
                || std::abs(qBlue(a.pixel(x, y)) - qBlue(b.pixel(x, y))) > 1;
    return count;
}

TEST_F(RootViewTest, BackdropKeepsTheLayersBeneathTheGridInOnePicture)
{
    showAt(320, 200);
    const QImage dark = paintedLayers(*root);
    EXPECT_EQ(differingPixels(dark, expectedLayers(*root)), 0) << "the fill, the dim and the bands, in order";
    // The count is read after the first paint, so the next paint must leave it unchanged to prove
    // that the stored picture is reused.
    const int composed = root->backdrop()->composeCount();
    EXPECT_GE(composed, 1);
    paintedLayers(*root);
    EXPECT_EQ(root->backdrop()->composeCount(), composed) << "a repaint copies the picture";

    // Each change of look or size paints the picture anew, with the dim and the bands of now.
    root->setDesktopDark(false);
    root->setAppearanceMode(AppearanceMode::light);
    const QImage light = paintedLayers(*root);
    // The picture must first differ from the dark one. This shows that the new look has really
    // changed pixels before it is compared with the expected layers.
    EXPECT_GT(differingPixels(light, dark), 0);
    EXPECT_EQ(differingPixels(light, expectedLayers(*root)), 0);
    root->resize(400, 240);
    EXPECT_EQ(differingPixels(paintedLayers(*root), expectedLayers(*root)), 0);
    // Taken after the resized view was painted, so composing for the new size is not blamed on the
    // hide and show below.
    const int afterChanges = root->backdrop()->composeCount();

    // Hiding the window tells every child; the overlays are still shown, so the picture stays.
    root->hide();
    root->show();
    paintedLayers(*root);
    EXPECT_EQ(root->backdrop()->composeCount(), afterChanges);

    // The icon-loading card has neither dim nor bands.
    root->setIconLoadPanel(true);
    const QImage card = paintedLayers(*root);
    QImage fill(card.size(), QImage::Format_ARGB32_Premultiplied);
    fill.fill(Qt::transparent);
    // Only a patch of 80 by 40 around the centre of the 400 by 240 card is compared, well away
    // from the rounded corners. The temporary painter ends with this statement, so the image is
    // finished before it is copied.
    QPainter(&fill).fillRect(QRect(160, 100, 80, 40), root->backdrop()->fillColor());
    EXPECT_EQ(differingPixels(card.copy(160, 100, 80, 40), fill.copy(160, 100, 80, 40)), 0);
    root->setIconLoadPanel(false);
    // Back in the full view the picture has to be composed again with the dim and the bands, not
    // left as the card's plain fill.
    EXPECT_EQ(differingPixels(paintedLayers(*root), expectedLayers(*root)), 0);
}

TEST_F(RootViewTest, OverlaysPaintNothingOnTheirOwnOnceComposed)
{
    showAt(200, 120);
    for (QWidget* overlay : { root->dim(), static_cast<QWidget*>(root->vignette()) }) {
        QImage image(overlay->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        overlay->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        // (100, 2) lies near the middle of the top edge, where the vignette would show if it
        // painted itself. Painting there as well as in the backdrop would darken the view twice.
        EXPECT_EQ(image.pixel(100, 2), 0u) << "painted once, in the backdrop's picture";
    }
}

} // namespace
} // namespace veyra
