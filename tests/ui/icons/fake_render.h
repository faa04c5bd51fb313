#pragma once
// A render function for IconRaster tests: counts renders per path, can hold every render until the
// test releases it, fails the paths it is told to, and paints each path in its own colour.

#include "ui/icons/icon_raster.h"

#include <QtGui/QColor>
#include <QtTest/QTest>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace veyra::test {

class FakeRender {
public:
    IconRaster::RenderFunction function()
    {
        return [state = state](const std::string& path, int edge) { return state->render(path, edge); };
    }

    void hold()
    {
        std::lock_guard<std::mutex> g(state->m);
        state->held = true;
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> g(state->m);
            state->held = false;
        }
        state->cv.notify_all();
    }
    void fail(const std::string& path)
    {
        std::lock_guard<std::mutex> g(state->m);
        state->failing.insert(path);
    }
    void setColor(const std::string& path, QColor color)
    {
        std::lock_guard<std::mutex> g(state->m);
        state->colors[path] = color;
    }
    int renders(const std::string& path) const
    {
        std::lock_guard<std::mutex> g(state->m);
        auto it = state->counts.find(path);
        return it == state->counts.end() ? 0 : it->second;
    }
    int totalRenders() const
    {
        std::lock_guard<std::mutex> g(state->m);
        int total = 0;
        for (const auto& [path, n] : state->counts)
            total += n;
        return total;
    }
    // Renders currently inside the function whose path starts with `prefix`.
    int running(const std::string& prefix = {}) const
    {
        std::lock_guard<std::mutex> g(state->m);
        int n = 0;
        for (const auto& path : state->inside)
            n += path.rfind(prefix, 0) == 0;
        return n;
    }
    // The thread of the latest render of `path`.
    std::thread::id threadOf(const std::string& path) const
    {
        std::lock_guard<std::mutex> g(state->m);
        auto it = state->threads.find(path);
        return it == state->threads.end() ? std::thread::id() : it->second;
    }

    // Any render still held when the test ends is let go, so the rasterizer can be destroyed.
    ~FakeRender() { release(); }

private:
    struct State {
        mutable std::mutex m;
        std::condition_variable cv;
        bool held = false;
        std::map<std::string, int> counts;
        std::multiset<std::string> inside;
        std::set<std::string> failing;
        std::map<std::string, QColor> colors;
        std::map<std::string, std::thread::id> threads;

        QImage render(const std::string& path, int edge)
        {
            std::unique_lock<std::mutex> g(m);
            ++counts[path];
            threads[path] = std::this_thread::get_id();
            auto it = inside.insert(path);
            cv.wait(g, [&] { return !held; });
            inside.erase(it);
            if (failing.count(path))
                return {};
            QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
            auto c = colors.find(path);
            image.fill(c == colors.end() ? QColor(Qt::gray) : c->second);
            return image;
        }
    };
    std::shared_ptr<State> state = std::make_shared<State>();
};

// Runs the event loop until the condition holds (or a generous timeout passes).
inline bool eventually(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 10000);
}

} // namespace veyra::test
