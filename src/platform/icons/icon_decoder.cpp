#include "platform/icons/icon_decoder.h"

#include "platform/icons/icns_reader.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>

namespace veyra {

namespace {

bool isVectorFormat(const QByteArray& format)
{
    return format == "svg" || format == "svgz";
}

bool withinSourceLimits(const QSize& size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= IconDecoder::maxSourceEdge
        && size.height() <= IconDecoder::maxSourceEdge;
}

} // namespace

QImage IconDecoder::fitSquare(const QImage& image, int edgePixels)
{
    if (image.isNull() || edgePixels < 1)
        return {};
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.width() == edgePixels && source.height() == edgePixels)
        return source;
    const QImage scaled
        = source.scaled(edgePixels, edgePixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (scaled.width() == edgePixels && scaled.height() == edgePixels)
        return scaled;
    QImage square(edgePixels, edgePixels, QImage::Format_ARGB32_Premultiplied);
    if (square.isNull())
        return {};
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.drawImage((edgePixels - scaled.width()) / 2, (edgePixels - scaled.height()) / 2, scaled);
    painter.end();
    return square;
}

QImage IconDecoder::decodeData(const QByteArray& data, int edgePixels, const QByteArray& format)
{
    if (data.isEmpty() || edgePixels < 1)
        return {};
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, format);
    const QByteArray actual = reader.format();
    if (actual.isEmpty())
        return {};
    const QSize declared = reader.size();
    if (isVectorFormat(actual)) {
        // A vector icon is rendered straight at the wanted size, whatever size it declares.
        const QSize target = declared.isValid() && !declared.isEmpty()
            ? declared.scaled(edgePixels, edgePixels, Qt::KeepAspectRatio)
            : QSize(edgePixels, edgePixels);
        reader.setScaledSize(target.expandedTo(QSize(1, 1)));
    } else if (declared.isValid() && !withinSourceLimits(declared)) {
        // Refused before any pixel is allocated: a zero-sized header or a 20,000-pixel bomb.
        return {};
    }
    const QImage image = reader.read();
    if (image.isNull() || (!isVectorFormat(actual) && !withinSourceLimits(image.size())))
        return {};
    return fitSquare(image, edgePixels);
}

QImage IconDecoder::decodeFile(const QString& path, int edgePixels)
{
    // Regular files only: opening a FIFO or a device named as an icon would block or never end.
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileBytes)
        return {};
    // Read at most the limit even when the size lied (a pipe or a growing file).
    const QByteArray data = file.read(maxFileBytes + 1);
    if (data.size() > maxFileBytes)
        return {};
    if (IcnsReader::isIcns(data))
        return IcnsReader::decode(data, edgePixels);
    return decodeData(data, edgePixels);
}

} // namespace veyra
