#pragma once
// A one-line label that never takes a click: clicks on it reach whatever lies below. Main thread.

#include <QtWidgets/QLabel>

namespace veyra {

class PassLabel : public QLabel {
    Q_OBJECT
public:
    explicit PassLabel(QWidget* parent = nullptr);
};

} // namespace veyra
