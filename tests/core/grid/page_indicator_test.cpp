/*
 * Checks how the page dots change form as the page count grows: none for zero or one page, a
 * full-size row while it fits, smaller dots after that, and finally a window of full-size dots
 * with a counter. Two small helpers reduce an indicator to its page numbers and build the
 * consecutive run to compare with. A shared layout check covers the shrunk and windowed forms,
 * while the full row is compared frame by frame with `pageDots`. The last test raises the row
 * above an open panel.
 */
#include "core/grid/grid_chrome.h"

#include <gtest/gtest.h>

using namespace veyra;
using namespace veyra::GridChrome;

namespace {

std::vector<long> pagesOf(const PageIndicator& indicator)
{
    std::vector<long> out;
    for (const auto& dot : indicator.dots)
        out.push_back(dot.page);
    return out;
}

// `count` is a length, not an end: range(38, 9) runs from 38 to 46.
std::vector<long> range(long first, long count)
{
    std::vector<long> out;
    for (long i = 0; i < count; ++i)
        out.push_back(first + i);
    return out;
}

// What every form of the indicator keeps: dots left to right without touching, inside the view, on
// one line, round, and the whole indicator centred.
void expectWellFormed(const PageIndicator& indicator, Size view)
{
    // Guards the `dots[0]`, `front()` and `back()` reads below, which need at least one dot.
    ASSERT_FALSE(indicator.dots.empty());
    for (std::size_t i = 0; i < indicator.dots.size(); ++i) {
        const Rect& f = indicator.dots[i].frame;
        EXPECT_EQ(f.width, indicator.dotDiameter);
        EXPECT_EQ(f.height, indicator.dotDiameter);
        EXPECT_GE(f.minX(), 0);
        EXPECT_LE(f.maxX(), view.width);
        EXPECT_DOUBLE_EQ(f.maxY(), indicator.dots[0].frame.maxY());
        if (i > 0) {
            EXPECT_LT(indicator.dots[i - 1].frame.maxX(), f.minX());
            EXPECT_EQ(indicator.dots[i].page, indicator.dots[i - 1].page + 1);
        }
    }
    // With a counter, dots and counter are centred as one group, so the right edge is the
    // counter's and the dots alone sit left of the middle.
    const double left = indicator.dots.front().frame.minX();
    const double right = indicator.counter ? indicator.counter->maxX() : indicator.dots.back().frame.maxX();
    EXPECT_NEAR(left, view.width - right, 1e-9);
    if (indicator.counter) {
        EXPECT_GT(indicator.counter->minX(), indicator.dots.back().frame.maxX());
        EXPECT_NEAR(indicator.counter->midY(), indicator.dots.back().frame.midY(), 1e-9);
    }
}

TEST(PageIndicator, NoneForOnePage)
{
    EXPECT_TRUE(pageIndicator(0, 0, { 1920, 1080 }).dots.empty());
    EXPECT_TRUE(pageIndicator(1, 0, { 1920, 1080 }).dots.empty());
}

TEST(PageIndicator, TheFullRowWhileItFits)
{
    const Size view { 1920, 1080 };
    // 92 is the last count that fits here: at 20 points from dot to dot the row is 91 * 20 + 9 =
    // 1829 wide. One more page makes it 1849, which is the first shrink case below.
    for (long pages : { 2L, 3L, 40L, 92L }) {
        const auto indicator = pageIndicator(pages, 1, view);
        std::vector<Rect> frames;
        for (const auto& dot : indicator.dots)
            frames.push_back(dot.frame);
        EXPECT_EQ(frames, pageDots(pages, view)) << pages;
        EXPECT_EQ(pagesOf(indicator), range(0, pages));
        EXPECT_EQ(indicator.dotDiameter, dotSize);
        EXPECT_FALSE(indicator.counter);
    }
}

struct ShrinkCase {
    long pages;
    Size view;
};

class PageIndicatorShrinks : public ::testing::TestWithParam<ShrinkCase> { };

TEST_P(PageIndicatorShrinks, EveryPageKeepsADotInsideTheMargins)
{
    const auto [pages, view] = GetParam();
    const auto indicator = pageIndicator(pages, pages / 2, view);
    expectWellFormed(indicator, view);
    EXPECT_EQ(pagesOf(indicator), range(0, pages));
    // Strictly smaller, so each case must be too wide for the full row: 60 pages need 59 * 20 + 9
    // = 1189 points, more than the 960 of their view.
    EXPECT_LT(indicator.dotDiameter, dotSize);
    EXPECT_GE(indicator.dotDiameter, dotSize * minDotScale - 1e-9);
    EXPECT_GE(indicator.dots.front().frame.minX(), dotMargin - 1e-9);
    EXPECT_FALSE(indicator.counter);
}

INSTANTIATE_TEST_SUITE_P(Cases, PageIndicatorShrinks,
    ::testing::Values(ShrinkCase { 93, { 1920, 1080 } }, ShrinkCase { 150, { 1920, 1080 } },
        ShrinkCase { 184, { 1920, 1080 } }, ShrinkCase { 60, { 960, 540 } },
        ShrinkCase { 80, { 1440, 900 } }));

TEST(PageIndicator, ManyPagesGiveAWindowOfDotsAroundTheCurrentPageAndACounter)
{
    const Size view { 1920, 1080 };
    struct Case {
        long current;
        long first;
    };
    // The window starts four pages before the current one, held between 0 and 291 so that it never
    // runs past either end: 5 gives 1, 150 gives 146, 299 stays at 291. Pages outside the range,
    // 1000 and -7, land on the nearest end.
    const Case cases[] = { { 0, 0 }, { 3, 0 }, { 4, 0 }, { 5, 1 }, { 150, 146 }, { 295, 291 }, { 299, 291 },
        { 1000, 291 }, { -7, 0 } };
    for (const auto& c : cases) {
        const auto indicator = pageIndicator(300, c.current, view);
        expectWellFormed(indicator, view);
        EXPECT_EQ(pagesOf(indicator), range(c.first, compactDots)) << c.current;
        EXPECT_EQ(indicator.dotDiameter, dotSize);
        // Must hold before the counter is dereferenced below.
        ASSERT_TRUE(indicator.counter);
        EXPECT_LE(indicator.counter->maxX(), view.width);
    }
}

TEST(PageIndicator, TheCompactFormOnANarrowPage)
{
    // 960 × 540 points: a 1080p screen at scale 2.
    const Size view { 960, 540 };
    const auto indicator = pageIndicator(300, 42, view);
    expectWellFormed(indicator, view);
    EXPECT_EQ(pagesOf(indicator), range(38, compactDots));
    EXPECT_TRUE(indicator.counter);
}

TEST(PageIndicator, AnOpenPanelRaisesEveryForm)
{
    const Size view { 1920, 1080 };
    const Rect panel { 400, 300, 1120, 600 }; // bottom edge 900: the row's bottom 8 points above it
    // One count for each form at this view size: full row, shrunk row, window with counter.
    for (long pages : { 3L, 150L, 300L }) {
        const auto indicator = pageIndicator(pages, 0, view, panel);
        // The row's bottom is 188 above the view's bottom, at 892.
        EXPECT_DOUBLE_EQ(indicator.dots[0].frame.maxY(), 1080 - (1080 - 900 + 8)) << pages;
        const auto plain = pageIndicator(pages, 0, view);
        EXPECT_DOUBLE_EQ(plain.dots[0].frame.maxY(), 1080 - dotBottom) << pages;
    }
}

} // namespace
