// Hostile icon files: each decodes to nothing, at no great cost and without blocking.
#include "platform/icons/icon_decoder.h"

#include "support/fifo.h"
#include "support/temp_dir.h"

#include <QtCore/QBuffer>
#include <QtCore/QProcess>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <gtest/gtest.h>

#include <zlib.h>

namespace veyra {
namespace {

// An intact image made in memory; the damaged variants are derived from it, so the damage alone
// explains why they are refused.
QByteArray smallPng()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A text chunk put in before IEND: its length field says `declared`, `data` follows, and a true CRC
// when the data is whole.
QByteArray withChunkBeforeEnd(QByteArray png, quint32 declared, const QByteArray& data)
{
    // IEND has no data, so the last chunk takes 12 bytes: 4 each for its length, type and CRC.
    const qsizetype iend = png.size() - 12;
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(declared, chunk.data());
    const QByteArray body = "tEXt" + data;
    chunk += body;
    // The CRC covers the type and the data but not the length field, hence the sum over body. A
    // chunk with a false length gets none, and the bytes of IEND follow its data directly.
    if (declared == quint32(data.size())) {
        QByteArray crc(4, '\0');
        qToBigEndian<quint32>(
            quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))),
            crc.data());
        chunk += crc;
    }
    png.insert(iend, chunk);
    return png;
}

QByteArray gzip(const QByteArray& data)
{
    z_stream stream {};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the worst case for this stream, so a single deflate call can finish. The
    // buffer is cut to the real length afterwards.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// The rectangle's id gives the tests an element inside the document to refer to, and the xlink
// prefix is declared for the cases that use it.
QByteArray svg(const QByteArray& inside)
{
    return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
           R"(width="16" height="16"><rect id="r" width="16" height="16" fill="red"/>)"
        + inside + "</svg>";
}

TEST(IconBombTest, PngChunksMustLieInsideTheFile)
{
    const QByteArray good = smallPng();
    ASSERT_FALSE(IconDecoder::decodeData(good, 16).isNull());
    struct PngCase {
        const char* name;
        QByteArray data;
        bool decodes;
    };
    // In the case that is one byte short, the chunk declares 16 bytes, but only 3 of data and the
    // 12 of IEND follow: 15 in all. This pins the limit exactly, where the huge lengths would be
    // caught by a much coarser check.
    const PngCase cases[] = {
        { "a text chunk that fits", withChunkBeforeEnd(good, 7, QByteArray("key\0val", 7)), true },
        { "a text chunk declaring 2 GiB", withChunkBeforeEnd(good, 0x7fffffffu, "abc"), false },
        { "a length beyond 2^31", withChunkBeforeEnd(good, 0xfffffff0u, "abc"), false },
        { "one byte more than the file holds", withChunkBeforeEnd(good, 16, QByteArray(3, 'x')), false },
        { "cut before IEND", good.left(good.size() - 12), false },
        { "only the signature", good.left(8), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(!IconDecoder::decodeData(c.data, 16).isNull(), c.decodes) << c.name;
}

#ifdef VEYRA_ALLOCATION_PROBE
struct Probed {
    // Stays -1 if the child times out or crashes, so the caller's check for 0 fails instead of
    // reading an empty result as a refusal.
    int exitCode = -1;
    bool image = false;
    unsigned long long largest = 0; // bytes, the largest single allocation of the decode
};

// One decode of `data` in a child process that records every allocation it asks for.
Probed decodeInAChild(const QByteArray& data)
{
    // Must outlive the child, which reads the icon from this folder.
    testing::TempDir dir;
    const std::filesystem::path file = dir / "icon.png";
    testing::writeText(file, data.toStdString());
    QProcess child;
    child.start(QStringLiteral(VEYRA_ALLOCATION_PROBE), { QString::fromStdString(file.string()), "64" });
    if (!child.waitForFinished(60'000) || child.exitStatus() != QProcess::NormalExit)
        return {};
    Probed seen;
    seen.exitCode = child.exitCode();
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    // The child prints two words, such as "null 1234"; other output leaves the defaults in place.
    if (words.size() == 2) {
        seen.image = words[0] == "image";
        seen.largest = words[1].toULongLong();
    }
    return seen;
}
#endif

// The decoder reserves what a chunk declares before it reads it: without the check, the 388 bytes
// below ask for 2 GiB at once (and 8 such icons for 16 GB), failing only where memory runs out.
TEST(IconBombTest, APngDeclaringAHugeChunkCostsNoHugeAllocation)
{
#ifndef VEYRA_ALLOCATION_PROBE
    GTEST_SKIP() << "the allocation probe replaces malloc, as a sanitizer's runtime does: not built here";
#else
    // 16 MiB. The smallest length declared below, 0x10000000, is 256 MiB, so reserving any of them
    // goes far beyond the bound.
    constexpr unsigned long long bound = 16ull << 20;
    const QByteArray good = smallPng();
    // The intact image comes first: it shows that the probe works and that an ordinary decode
    // stays under the bound, without which the results below would mean little.
    const Probed fine = decodeInAChild(good);
    ASSERT_EQ(fine.exitCode, 0);
    EXPECT_TRUE(fine.image);
    EXPECT_LT(fine.largest, bound);
    for (const quint32 declared : { 0x7fffffffu, 0x40000000u, 0x10000000u }) {
        SCOPED_TRACE(declared);
        const Probed bomb = decodeInAChild(withChunkBeforeEnd(good, declared, "abc"));
        ASSERT_EQ(bomb.exitCode, 0);
        EXPECT_FALSE(bomb.image);
        // The probe notes the size asked for before the allocation is tried, so a reservation that
        // fails in the child still counts here.
        EXPECT_LT(bomb.largest, bound);
    }
#endif
}

TEST(IconBombTest, CompressedSvgIsInflatedWithACap)
{
    const QByteArray small = gzip(svg(""));
    // Without a format hint, the gzip data has to be recognised by its content.
    EXPECT_FALSE(IconDecoder::decodeData(small, 16).isNull());
    EXPECT_FALSE(IconDecoder::decodeData(small, 16, "svgz").isNull());
    // A few kilobytes of gzip that inflate beyond the cap.
    const QByteArray bomb
        = gzip(svg("<!--" + QByteArray(qsizetype(IconDecoder::maxSvgBytes) + 1024, ' ') + "-->"));
    // Keeps the input small, so that the refusal is down to the inflated size. The padding is
    // spaces in an XML comment, which leaves the document well formed.
    ASSERT_LT(bomb.size(), 64 * 1024);
    EXPECT_TRUE(IconDecoder::decodeData(bomb, 16).isNull());
    // Half a gzip stream never reaches its end marker, so whatever was inflated up to there must
    // not be used.
    EXPECT_TRUE(IconDecoder::decodeData(small.left(small.size() / 2), 16).isNull()) << "truncated";
}

TEST(IconBombTest, SvgReferencingAnythingOutsideItselfIsRefused)
{
    testing::TempDir dir;
    const auto fifo = dir / "image.png";
    // Opening a FIFO to read blocks while nobody writes to it, so a decoder that follows the
    // reference hangs instead of failing quietly.
    ASSERT_TRUE(testing::makeFifo(fifo));
    const QByteArray at = QByteArray::fromStdString(fifo.string());
    struct SvgCase {
        const char* name;
        QByteArray data;
        bool decodes;
    };
    // The first three refer to nothing outside the document and must still decode, so refusing
    // every reference would fail as well. The rest reach out through each route in turn: image
    // links, a style url, an entity, a DTD and a style sheet.
    const SvgCase cases[] = {
        { "plain", svg(""), true },
        { "a use of its own element", svg(R"(<use xlink:href="#r"/>)"), true },
        { "an inline data image", svg(R"(<image href="data:image/png;base64,AAAA" width="1" height="1"/>)"),
            true },
        { "an image from a FIFO", svg(R"(<image href=")" + at + R"(" width="16" height="16"/>)"), false },
        { "an xlink image", svg(R"(<image xlink:href="file://)" + at + R"(" width="1" height="1"/>)"),
            false },
        { "a relative image", svg(R"(<image href = 'image.png' width="1" height="1"/>)"), false },
        { "a style url", svg(R"x(<rect style="fill:url(other.svg#g)" width="1" height="1"/>)x"), false },
        { "an external entity",
            "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY x SYSTEM \"" + at + "\">]>" + svg("&x;"), false },
        { "an external DTD", "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"x.dtd\">" + svg(""), false },
        { "a style sheet", "<?xml-stylesheet href=\"s.css\"?>" + svg(""), false },
    };
    for (const auto& c : cases) {
        bool decodes = false;
        // Both results matter: a null image alone would not show whether the decoder had tried to
        // open the FIFO first.
        EXPECT_TRUE(testing::returnsWithoutBlocking(
            [&] { decodes = !IconDecoder::decodeData(c.data, 16, "svg").isNull(); }, { fifo }))
            << c.name;
        EXPECT_EQ(decodes, c.decodes) << c.name;
    }
}

} // namespace
} // namespace veyra
