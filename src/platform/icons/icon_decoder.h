#pragma once
// Turns an icon file (ICNS, PNG, SVG, XPM, anything Qt reads) into a square bitmap of a wanted edge.
//
// Threads: stateless, safe on any thread. A file that is missing, too large, hostile or undecodable
// gives a null image: a PNG whose chunks declare more than the file holds, an SVGZ inflating beyond
// maxSvgBytes, an SVG that references anything outside itself.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace veyra::IconDecoder {

// Raster sources with an edge above this are refused before decoding.
inline constexpr int maxSourceEdge = 4096;
// Icon files above this size are refused before reading.
inline constexpr qint64 maxFileBytes = 32 * 1024 * 1024;
// A compressed SVG inflating beyond this is refused.
inline constexpr qint64 maxSvgBytes = 8 * 1024 * 1024;

// The icon in the file at `path`, `edgePixels` by `edgePixels` (aspect kept, centred on transparency).
QImage decodeFile(const QString& path, int edgePixels);
// The same for data already read; `format` is a Qt image format name, or empty to detect it.
QImage decodeData(const QByteArray& data, int edgePixels, const QByteArray& format = {});
// Scales `image` to fit `edgePixels` square, centred on transparency, premultiplied ARGB.
QImage fitSquare(QImage image, int edgePixels);

} // namespace veyra::IconDecoder
