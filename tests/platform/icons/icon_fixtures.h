#pragma once
// Builds icon files for the tests: PNGs of one colour, ICNS files from chosen entries, RLE bitmaps.

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <utility>
#include <vector>

namespace veyra::test {

inline QByteArray pngBytes(QColor color, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

inline void appendBigEndian32(QByteArray& out, quint32 value)
{
    for (int shift : { 24, 16, 8, 0 })
        out.append(char((value >> shift) & 0xff));
}

// An ICNS file holding the given (type, data) entries in order.
inline QByteArray icnsBytes(const std::vector<std::pair<QByteArray, QByteArray>>& entries)
{
    QByteArray body;
    for (const auto& [type, data] : entries) {
        body.append(type);
        appendBigEndian32(body, quint32(data.size() + 8));
        body.append(data);
    }
    QByteArray out("icns");
    appendBigEndian32(out, quint32(body.size() + 8));
    return out + body;
}

// The data of an "it32" entry (128 by 128, RLE per channel) of one colour, and its "t8mk" mask.
inline QByteArray it32Bytes(QColor color)
{
    QByteArray out(4, '\0');
    for (int channel : { color.red(), color.green(), color.blue() }) {
        int left = 128 * 128;
        while (left > 0) {
            const int run = std::min(left, 130);
            if (run >= 3) {
                out.append(char(0x80 + run - 3));
                out.append(char(channel));
            } else {
                out.append(char(run - 1));
                out.append(QByteArray(run, char(channel)));
            }
            left -= run;
        }
    }
    return out;
}
inline QByteArray t8mkBytes()
{
    return QByteArray(128 * 128, char(0xff));
}

inline bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A PNG whose header claims the given size, with a correct header checksum and no pixel data.
inline QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray chunk("IHDR");
    appendBigEndian32(chunk, width);
    appendBigEndian32(chunk, height);
    chunk.append(char(8)); // bit depth
    chunk.append(char(6)); // RGBA
    chunk.append(QByteArray(3, '\0'));
    quint32 crc = 0xffffffffu;
    for (char c : chunk) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    appendBigEndian32(out, 13);
    out.append(chunk);
    appendBigEndian32(out, crc ^ 0xffffffffu);
    return out;
}

inline QColor centre(const QImage& image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace veyra::test
