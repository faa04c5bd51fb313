#pragma once
// Plain geometry values for the grid, in points: origin at the top left of the first page, y downwards.
// The UI converts them to its own rectangle types at the edge.

#include <algorithm>

namespace veyra {

struct Size {
    double width = 0;
    double height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

struct Point {
    double x = 0;
    double y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

// A rectangle by its top-left corner and its size. A rectangle with a width or height of zero or less
// is empty and contains no point.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    constexpr double minX() const { return x; }
    constexpr double maxX() const { return x + width; }
    constexpr double midX() const { return x + width / 2; }
    constexpr double minY() const { return y; }
    constexpr double maxY() const { return y + height; }
    constexpr double midY() const { return y + height / 2; }
    constexpr Point origin() const { return { x, y }; }
    constexpr Size size() const { return { width, height }; }
    constexpr Point center() const { return { midX(), midY() }; }
    constexpr bool isEmpty() const { return !(width > 0 && height > 0); }

    // Half-open: the left and top edges belong to the rectangle, the right and bottom edges do not, so
    // neighbouring cells never both contain a point on their shared edge.
    constexpr bool contains(Point p) const
    {
        return !isEmpty() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }

    // Moves every edge inwards by dx (left and right) and dy (top and bottom); negative values grow it.
    constexpr Rect inset(double dx, double dy) const
    {
        return { x + dx, y + dy, width - 2 * dx, height - 2 * dy };
    }
    constexpr Rect grown(double d) const { return inset(-d, -d); }

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace veyra
