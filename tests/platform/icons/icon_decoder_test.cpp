/*
 * Checks how icon files become square images of a wanted edge, first through IcnsReader on bytes
 * in memory, then through IconDecoder on files in a temporary folder. The test images are flat
 * colours, so the colour at the centre of a result tells which ICNS entry it was drawn from.
 * Damaged tables, oversized images and paths that are not regular files are fed in too, and a null
 * image is expected where nothing can be decoded.
 */
#include "icon_fixtures.h"
#include "platform/icons/icns_reader.h"
#include "platform/icons/icon_decoder.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace veyra {
namespace {

using test::centre;
using test::icnsBytes;
using test::pngBytes;

// Gives each edge a colour of its own: 128 red, 256 green, 512 blue.
QByteArray threeSizes()
{
    return icnsBytes({ { "ic07", pngBytes(Qt::red, 128, 128) }, { "ic08", pngBytes(Qt::green, 256, 256) },
        { "ic09", pngBytes(Qt::blue, 512, 512) } });
}

TEST(IcnsReader, ListsTheEntryTableWithoutDecoding)
{
    // Three of the five entries are expected back: "TOC " is no icon, and "t8mk" is the mask that
    // goes with "it32", not listed by itself. The payloads are filler, which listing must not
    // mind.
    QByteArray data = icnsBytes({ { "TOC ", QByteArray(16, 'x') }, { "ic07", QByteArray(40, 'x') },
        { "it32", QByteArray(10, 'x') }, { "t8mk", QByteArray(10, 'x') }, { "ic10", QByteArray(3, 'x') } });
    const auto entries = IcnsReader::entries(data);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].type, "ic07");
    EXPECT_EQ(entries[0].edge, 128);
    EXPECT_EQ(entries[0].length, 40);
    // The offset points at the payload, past the 8 header bytes. Here "ic07" starts at 8 + 24 =
    // 32, so its offset is 40, and its length of 40 leaves the header out.
    EXPECT_EQ(data.mid(entries[0].offset - 8, 4), "ic07");
    EXPECT_EQ(entries[1].edge, 128);
    EXPECT_EQ(entries[2].edge, 1024);
}

TEST(IcnsReader, DecodesTheSmallestEntryAtOrAboveTheWantedSize)
{
    struct Case {
        int edge;
        QColor expected;
    };
    const QByteArray data = threeSizes();
    // An edge of 200 passes over 128 and takes 256; 1024 exceeds all three, so the largest, 512,
    // is scaled up.
    for (const Case c : { Case { 256, Qt::green }, Case { 200, Qt::green }, Case { 64, Qt::red },
             Case { 128, Qt::red }, Case { 300, Qt::blue }, Case { 1024, Qt::blue } }) {
        SCOPED_TRACE(c.edge);
        const QImage image = IcnsReader::decode(data, c.edge);
        ASSERT_EQ(image.size(), QSize(c.edge, c.edge));
        EXPECT_EQ(centre(image), c.expected);
    }
}

TEST(IcnsReader, AnEntryThatCannotBeDecodedFallsBackToTheNext)
{
    // JPEG 2000 signature box followed by nothing a decoder could use.
    const QByteArray jpeg2000 = QByteArray("\0\0\0\x0cjP  \r\n\x87\n", 12) + QByteArray(200, '\x11');
    const QByteArray data = icnsBytes({ { "ic07", pngBytes(Qt::red, 128, 128) }, { "ic08", jpeg2000 },
        { "ic09", pngBytes(Qt::blue, 512, 512) } });
    // With the 256 entry unreadable, the larger 512 is preferred to the smaller 128.
    EXPECT_EQ(centre(IcnsReader::decode(data, 256)), QColor(Qt::blue));

    // The cut keeps the signature and header chunk (8 + 25 bytes) but not the whole pixel data, so
    // the failure comes during decoding.
    const QByteArray brokenPng = pngBytes(Qt::green, 256, 256).left(60);
    const QByteArray onlyBroken
        = icnsBytes({ { "ic08", brokenPng }, { "ic07", pngBytes(Qt::red, 128, 128) } });
    EXPECT_EQ(centre(IcnsReader::decode(onlyBroken, 256)), QColor(Qt::red));
}

TEST(IcnsReader, DecodesTheOldRunLengthBitmapsWithTheirMask)
{
    const QByteArray data
        = icnsBytes({ { "it32", test::it32Bytes(QColor(200, 40, 10)) }, { "t8mk", test::t8mkBytes() } });
    const QImage image = IcnsReader::decode(data, 128);
    ASSERT_EQ(image.size(), QSize(128, 128));
    // Comparing QColor values includes alpha, so the mask of 0xff bytes has to come out as opaque.
    EXPECT_EQ(centre(image), QColor(200, 40, 10));
}

TEST(IcnsReader, HostileTablesNeverReadPastTheData)
{
    const QByteArray good = threeSizes();
    QByteArray zeroLength = good;
    zeroLength[11] = 0; // first entry's length 0 (bytes 8..15 are its header)
    // A length counts its own 8 header bytes, so a walk that added 0 would stay on this entry for
    // ever.
    zeroLength[12] = zeroLength[13] = zeroLength[14] = zeroLength[15] = 0;
    QByteArray hugeLength = good;
    // This is the top byte of a big-endian length, which now exceeds two billion.
    hugeLength[12] = char(0x7f);
    QByteArray lyingTotal = good;
    // The total in the file header is wrong here, but the entries are intact and still decode.
    lyingTotal[4] = char(0xff);

    struct Case {
        const char* name;
        QByteArray data;
        bool decodes;
    };
    for (const Case& c : { Case { "truncated in the second entry", good.left(good.size() / 2), true },
             Case { "header only", good.left(8), false }, Case { "four bytes", QByteArray("icns"), false },
             Case { "zero length", zeroLength, false }, Case { "huge length", hugeLength, false },
             Case { "lying total", lyingTotal, true }, Case { "empty", QByteArray(), false } }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!IcnsReader::decode(c.data, 256).isNull(), c.decodes);
    }
}

class IconDecoderFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString write(const QString& name, const QByteArray& data)
    {
        const QString path = dir.filePath(name);
        // EXPECT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(test::writeFile(path, data));
        return path;
    }
};

TEST_F(IconDecoderFiles, ReadsIcnsAndOtherFormatsByContent)
{
    EXPECT_EQ(centre(IconDecoder::decodeFile(write("a.icns", threeSizes()), 256)), QColor(Qt::green));
    EXPECT_EQ(centre(IconDecoder::decodeFile(write("named.icns", pngBytes(Qt::red, 64, 64)), 256)),
        QColor(Qt::red));
    const QString svg = write("v.svg",
        "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
        "<rect width='16' height='16' fill='#0000ff'/></svg>");
    const QImage vector = IconDecoder::decodeFile(svg, 256);
    ASSERT_EQ(vector.size(), QSize(256, 256));
    EXPECT_EQ(centre(vector), QColor(Qt::blue));
}

TEST_F(IconDecoderFiles, NonSquareImagesAreCentredOnTransparency)
{
    // Fitted to 100 the picture is 100 by 50, which leaves 25 clear rows above and below; row 5
    // lies in the upper band.
    const QImage image = IconDecoder::decodeFile(write("wide.png", pngBytes(Qt::red, 200, 100)), 100);
    ASSERT_EQ(image.size(), QSize(100, 100));
    EXPECT_EQ(image.pixelColor(50, 5).alpha(), 0);
    EXPECT_EQ(centre(image), QColor(Qt::red));
}

TEST_F(IconDecoderFiles, BadFilesGiveNothing)
{
    struct Case {
        const char* name;
        QByteArray data;
    };
    // "bomb.png" claims 400 million pixels, 1.6 GB at four bytes each, in a tiny file. "wide.png"
    // is a complete PNG one row high, and is refused all the same.
    for (const Case& c :
        { Case { "empty.png", QByteArray() }, Case { "garbage.png", QByteArray(500, '\x42') },
            Case { "truncated.png", pngBytes(Qt::red, 256, 256).left(100) },
            Case { "zero.png", test::pngHeaderOnly(0, 0) },
            Case { "bomb.png", test::pngHeaderOnly(20000, 20000) },
            Case { "wide.png", pngBytes(Qt::red, 20000, 1) } }) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(IconDecoder::decodeFile(write(c.name, c.data), 256).isNull());
    }
    EXPECT_TRUE(IconDecoder::decodeFile(dir.filePath("missing.png"), 256).isNull());
    EXPECT_TRUE(IconDecoder::decodeFile(dir.path(), 256).isNull());
    // The file is good, but an edge of 0 leaves nothing to draw.
    EXPECT_TRUE(IconDecoder::decodeFile(write("ok.png", pngBytes(Qt::red, 8, 8)), 0).isNull());
}

TEST_F(IconDecoderFiles, AFifoIsNotOpened)
{
    const QString fifo = dir.filePath("pipe.png");
    // A plain open of a FIFO for reading waits for a writer, and none comes here, so a decoder
    // that tried it would hang the test.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(IconDecoder::decodeFile(fifo, 256).isNull());
}

} // namespace
} // namespace veyra
