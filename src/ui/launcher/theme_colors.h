#pragma once
// The theme's colours as Qt colours.

#include "core/launcher/theme.h"

#include <QtGui/QColor>

namespace veyra {

inline QColor toQColor(const Rgba& c)
{
    return QColor::fromRgbF(c.r, c.g, c.b, c.a);
}

} // namespace veyra
