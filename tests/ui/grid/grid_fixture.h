#pragma once
// A grid view of a fixed size, shown offscreen, with a layout of numbered apps, a substring search
// and recents that never touch the user's files.

#include "support/numbered_apps.h"
#include "ui/grid/grid_view.h"

#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace veyra::testing {

// The apps whose names contain the trimmed query, in layout order.
inline TileList::SearchFunction substringSearch()
{
    return [](const std::vector<TileList::NamedPath>& named, std::string_view query,
               const std::vector<std::string>&, const std::vector<std::string>&, const JsonLists::Counts&) {
        std::string needle(query);
        needle.erase(0, needle.find_first_not_of(" \t\n"));
        needle.erase(needle.find_last_not_of(" \t\n") + 1);
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < named.size(); ++i) {
            if (named[i].second.find(needle) != std::string::npos)
                out.push_back(i);
        }
        return out;
    };
}

inline TileList::RecentsSource fakeRecents(std::shared_ptr<std::vector<std::string>> recents)
{
    TileList::RecentsSource source;
    source.load = [recents] { return *recents; };
    source.loadPinned = [] { return std::vector<std::string> {}; };
    source.launchCounts = [] { return JsonLists::Counts {}; };
    source.display = [recents](const std::unordered_set<std::string>& known, long limit) {
        std::vector<std::string> out;
        for (const auto& path : *recents) {
            if (known.count(path) && static_cast<long>(out.size()) < limit)
                out.push_back(path);
        }
        return out;
    };
    return source;
}

// A solid square whose colour follows the path's hash; counts its calls. Thread-safe.
inline IconRaster::RenderFunction fakeRender(std::shared_ptr<std::atomic<int>> calls = nullptr)
{
    return [calls](const std::string& path, int edge) {
        if (calls)
            ++*calls;
        QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor::fromHsv(static_cast<int>(std::hash<std::string> {}(path) % 360), 160, 220));
        return image;
    };
}

class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = std::make_unique<GridView>(fakeRender(renders));
        view->setGridSettings({ false, 0, GridDensity::compact });
        view->setRecentsSource(fakeRecents(recents));
        view->setSearch(substringSearch());
        view->resize(1200, 800);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void TearDown() override { view.reset(); }

    bool key(int k)
    {
        QKeyEvent event(QEvent::KeyPress, k, Qt::NoModifier);
        return view->handleKey(&event);
    }
    void click(QPointF at) { QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.toPoint()); }
    // What the tile of `key` shows; throws (failing the test) when it is not drawn.
    ShownTile drawn(const std::string& key, TileGroupId in = mainGroup) const
    {
        return view->drawnTile(key, in).value();
    }
    bool isDrawn(const std::string& key, TileGroupId in = mainGroup) const
    {
        return view->drawnTile(key, in).has_value();
    }
    // The centre of the tile's cell in the view.
    QPointF centreOf(const std::string& key) const { return drawn(key).centre; }

    std::shared_ptr<std::atomic<int>> renders = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::vector<std::string>> recents = std::make_shared<std::vector<std::string>>();
    std::unique_ptr<GridView> view;
};

} // namespace veyra::testing
