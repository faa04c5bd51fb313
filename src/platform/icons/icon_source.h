#pragma once
// The icon of the file at a path, as a bitmap: the port the icon rasterizer renders through.

#include <QtCore/QString>
#include <QtGui/QImage>

namespace veyra {

class IconSource {
public:
    virtual ~IconSource() = default;
    // The icon of the file at `path`, `edgePixels` square; null when the file has no icon of its own
    // (the caller then shows a generic one). Called from several threads at once.
    virtual QImage render(const QString& path, int edgePixels) const = 0;
};

} // namespace veyra
