#include "platform/icons/icon_decoder.h"

#include "platform/icons/icns_reader.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QtEndian>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>

#include <cstring>
#include <zlib.h>

namespace veyra {

namespace {

bool isVectorFormat(const QByteArray& format)
{
    return format == "svg" || format == "svgz";
}

const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr int pngChunkOverhead = 12; // length, type and CRC around a chunk's data
constexpr quint32 pngMaxChunkLength = 0x7fffffffu;

// Whether every chunk of the PNG lies inside the data, up to its IEND. The decoder reserves what a
// chunk declares before reading it: a 388-byte file whose text chunk declares 2 GiB costs 2 GB.
bool pngChunksFit(const QByteArray& data)
{
    qsizetype at = pngSignature.size();
    while (at + pngChunkOverhead <= data.size()) {
        const quint32 length = qFromBigEndian<quint32>(data.constData() + at);
        if (length > pngMaxChunkLength || length > quint64(data.size() - at - pngChunkOverhead))
            return false;
        if (std::memcmp(data.constData() + at + 4, "IEND", 4) == 0)
            return true;
        at += pngChunkOverhead + qsizetype(length);
    }
    return false;
}

bool isGzip(const QByteArray& data)
{
    return data.size() >= 2 && quint8(data[0]) == 0x1f && quint8(data[1]) == 0x8b;
}

// The inflated SVG of an SVGZ, by us and with a cap: Qt's reader would inflate any size (1 MB of gzip
// makes 1 GB). Empty when it is no gzip stream or inflates beyond the cap.
QByteArray inflateCapped(const QByteArray& data)
{
    z_stream stream {};
    if (inflateInit2(&stream, MAX_WBITS + 16) != Z_OK) // gzip header expected
        return {};
    QByteArray out;
    char buffer[64 * 1024];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        const qsizetype produced = qsizetype(sizeof buffer - stream.avail_out);
        if (out.size() + produced > IconDecoder::maxSvgBytes) {
            status = Z_MEM_ERROR;
            break;
        }
        out.append(buffer, produced);
        if (status == Z_OK && produced == 0 && stream.avail_in == 0)
            break; // truncated
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

// Whether an SVG reaches outside itself: external entities, style sheets, or links and url()s that
// are no fragment (#id) or data: URI. Icons never need it, and Qt's renderer would open such a file
// (a FIFO blocks the worker for good).
bool referencesOutside(const QByteArray& svg)
{
    static const QRegularExpression outward(
        QStringLiteral(R"(<!ENTITY|<!DOCTYPE[^>]*(SYSTEM|PUBLIC)|<\?xml-stylesheet|@import|)"
                       R"(href\s*=\s*["']\s*(?!#|data:)|url\(\s*["']?\s*(?!#|data:))"),
        QRegularExpression::CaseInsensitiveOption);
    return outward.match(QString::fromUtf8(svg)).hasMatch();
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
    const bool png = data.startsWith(pngSignature);
    if (png && !pngChunksFit(data))
        return {};
    QByteArray bytes = data;
    QByteArray named = format.isEmpty() && png ? QByteArray("png") : format;
    if (isGzip(data) && (format.isEmpty() || isVectorFormat(format))) {
        bytes = inflateCapped(data);
        if (bytes.isEmpty())
            return {};
        named = "svg";
    }
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    // Naming the format spares the probe of every image plugin that detection would do.
    QImageReader reader(&buffer, named);
    const QByteArray actual = reader.format();
    if (actual.isEmpty())
        return {};
    // Qt would inflate an SVGZ it recognises by itself, without a cap; ours came inflated above.
    if (actual == "svgz" || (isVectorFormat(actual) && (isGzip(bytes) || referencesOutside(bytes))))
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
