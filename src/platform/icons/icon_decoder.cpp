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

QImage IconDecoder::fitSquare(QImage image, int edgePixels)
{
    if (image.isNull() || edgePixels < 1)
        return {};
    // In place when the image is not shared: no second bitmap for the common PNG case.
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const QImage& source = image;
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
    static const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
    // Naming the format spares the probe of every image plugin that detection would do.
    QImageReader reader(
        &buffer, format.isEmpty() && data.startsWith(pngSignature) ? QByteArray("png") : format);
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
    QImage image = reader.read();
    if (image.isNull() || (!isVectorFormat(actual) && !withinSourceLimits(image.size())))
        return {};
    return fitSquare(std::move(image), edgePixels);
}

QImage IconDecoder::decodeFile(const QString& path, int edgePixels)
{
    // Regular files only: opening a FIFO or a device named as an icon would block or never end.
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileBytes)
        return {};
    // An ICNS file holds many sizes; only its table and the entry wanted are read.
    if (IcnsReader::isIcns(file.peek(8)))
        return IcnsReader::decode(file, edgePixels);
    // Exactly the size checked above, even when the file grows meanwhile.
    return decodeData(file.read(file.size()), edgePixels);
}

} // namespace veyra
