#include "platform/icons/icns_reader.h"

#include "platform/icons/icon_decoder.h"

#include <QtCore/QBuffer>

#include <algorithm>
#include <string_view>

namespace veyra {

namespace {

constexpr qsizetype headerBytes = 8; // four-character type (or magic) and a big-endian length
// Real files hold a few dozen entries; a table of millions of empty ones is not walked to its end.
constexpr size_t maxEntries = 1024;

struct TypeInfo {
    std::string_view type;
    int edge;
    std::string_view mask; // separate 8-bit mask entry of the old RLE types, empty otherwise
};

// PNG or JPEG 2000 types (the "ic"/"icp" family, the retina ones at twice their point size),
// ARGB types, and the RLE bitmaps with their masks.
constexpr TypeInfo knownTypes[] = {
    { "icp4", 16, {} },
    { "icp5", 32, {} },
    { "icp6", 64, {} },
    { "ic07", 128, {} },
    { "ic08", 256, {} },
    { "ic09", 512, {} },
    { "ic10", 1024, {} },
    { "ic11", 32, {} },
    { "ic12", 64, {} },
    { "ic13", 256, {} },
    { "ic14", 512, {} },
    { "ic04", 16, {} },
    { "ic05", 32, {} },
    { "is32", 16, "s8mk" },
    { "il32", 32, "l8mk" },
    { "ih32", 48, "h8mk" },
    { "it32", 128, "t8mk" },
};

const TypeInfo* typeInfo(const QByteArray& type)
{
    const std::string_view name(type.constData(), size_t(type.size()));
    for (const auto& info : knownTypes) {
        if (info.type == name)
            return &info;
    }
    return nullptr;
}

quint32 bigEndian32(const QByteArray& data, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData() + at);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

void appendBigEndian32(QByteArray& out, quint32 value)
{
    out.append(char(value >> 24));
    out.append(char(value >> 16));
    out.append(char(value >> 8));
    out.append(char(value));
}

// Every well-formed entry, known or not, in file order. Reads only the 8-byte headers.
std::vector<IcnsEntry> allEntries(QIODevice& in)
{
    std::vector<IcnsEntry> found;
    if (!in.seek(0))
        return found;
    const QByteArray header = in.read(headerBytes);
    if (!IcnsReader::isIcns(header))
        return found;
    // The declared total may lie; never look past the data we actually have.
    const qsizetype total = std::min(qsizetype(bigEndian32(header, 4)), qsizetype(in.size()));
    qsizetype pos = headerBytes;
    while (pos + headerBytes <= total && found.size() < maxEntries) {
        if (!in.seek(pos))
            break;
        const QByteArray entryHeader = in.read(headerBytes);
        if (entryHeader.size() != headerBytes)
            break;
        const qsizetype length = qsizetype(bigEndian32(entryHeader, 4));
        if (length < headerBytes || length > total - pos)
            break;
        IcnsEntry entry;
        entry.type = entryHeader.left(4);
        const TypeInfo* info = typeInfo(entry.type);
        entry.edge = info ? info->edge : 0;
        entry.offset = pos + headerBytes;
        entry.length = length - headerBytes;
        found.push_back(std::move(entry));
        pos += length;
    }
    return found;
}

// The entry's data; empty when it cannot be read whole.
QByteArray readEntry(QIODevice& in, const IcnsEntry& entry)
{
    if (!in.seek(entry.offset))
        return {};
    QByteArray data = in.read(entry.length);
    return data.size() == entry.length ? data : QByteArray();
}

bool isPng(const QByteArray& data)
{
    static constexpr char signature[] = "\x89PNG\r\n\x1a\n";
    return data.startsWith(QByteArray::fromRawData(signature, sizeof(signature) - 1));
}

// A file holding only this entry (and its mask), for Qt's ICNS handler to decode the old bitmaps.
QByteArray singleEntryFile(
    const IcnsEntry& entry, const QByteArray& data, const IcnsEntry* mask, const QByteArray& maskData)
{
    QByteArray out("icns");
    qsizetype total = headerBytes + headerBytes + data.size();
    if (mask)
        total += headerBytes + maskData.size();
    appendBigEndian32(out, quint32(total));
    out.append(entry.type);
    appendBigEndian32(out, quint32(headerBytes + data.size()));
    out.append(data);
    if (mask) {
        out.append(mask->type);
        appendBigEndian32(out, quint32(headerBytes + maskData.size()));
        out.append(maskData);
    }
    return out;
}

QImage decodeEntry(QIODevice& in, const IcnsEntry& entry, const std::vector<IcnsEntry>& all, int edge)
{
    const QByteArray data = readEntry(in, entry);
    if (data.isEmpty())
        return {};
    if (isPng(data))
        return IconDecoder::decodeData(data, edge, "png");
    const TypeInfo* info = typeInfo(entry.type);
    const IcnsEntry* mask = nullptr;
    if (info && !info->mask.empty()) {
        for (const auto& candidate : all) {
            if (std::string_view(candidate.type.constData(), size_t(candidate.type.size())) == info->mask) {
                mask = &candidate;
                break;
            }
        }
    }
    const QByteArray maskData = mask ? readEntry(in, *mask) : QByteArray();
    // JPEG 2000 and ARGB entries also go to Qt's ICNS handler; without a JPEG 2000 decoder the
    // read fails and the caller moves on to the next entry.
    return IconDecoder::decodeData(
        singleEntryFile(entry, data, maskData.isEmpty() ? nullptr : mask, maskData), edge, "icns");
}

} // namespace

bool IcnsReader::isIcns(const QByteArray& data)
{
    return data.size() >= headerBytes && data.startsWith("icns");
}

std::vector<IcnsEntry> IcnsReader::entries(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    std::vector<IcnsEntry> images = allEntries(buffer);
    std::erase_if(images, [](const IcnsEntry& e) { return e.edge == 0; });
    return images;
}

QImage IcnsReader::decode(const QByteArray& data, int edgePixels)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return decode(buffer, edgePixels);
}

QImage IcnsReader::decode(QIODevice& in, int edgePixels)
{
    const std::vector<IcnsEntry> all = allEntries(in);
    std::vector<const IcnsEntry*> candidates;
    for (const auto& entry : all) {
        if (entry.edge > 0)
            candidates.push_back(&entry);
    }
    // Smallest at or above the wanted edge first, then the others from the largest down.
    std::stable_sort(
        candidates.begin(), candidates.end(), [edgePixels](const IcnsEntry* a, const IcnsEntry* b) {
            const bool aFits = a->edge >= edgePixels;
            const bool bFits = b->edge >= edgePixels;
            if (aFits != bFits)
                return aFits;
            return aFits ? a->edge < b->edge : a->edge > b->edge;
        });
    for (const IcnsEntry* entry : candidates) {
        QImage image = decodeEntry(in, *entry, all, edgePixels);
        if (!image.isNull())
            return image;
    }
    return {};
}

} // namespace veyra
