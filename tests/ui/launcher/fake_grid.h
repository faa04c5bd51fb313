#pragma once
// A stand-in for the grid: records the mouse and wheel events and the themes it gets.

#include "core/launcher/theme.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QWidget>

#include <vector>

namespace veyra::testing {

class FakeGrid : public QWidget {
public:
    struct Press {
        QEvent::Type type;
        QPointF position;
    };
    std::vector<Press> mouse;
    int wheels = 0;
    std::vector<Theme> themes;

protected:
    void mousePressEvent(QMouseEvent* e) override { mouse.push_back({ e->type(), e->position() }); }
    void mouseReleaseEvent(QMouseEvent* e) override { mouse.push_back({ e->type(), e->position() }); }
    void wheelEvent(QWheelEvent*) override { ++wheels; }
};

} // namespace veyra::testing
