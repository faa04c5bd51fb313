#pragma once
// Reads the entry table of an ICNS icon file and decodes one entry, without touching the others.
//
// Threads: stateless, safe on any thread. Bad data (truncated, overlapping or lying lengths, entries
// Qt cannot decode such as JPEG 2000) yields a null image, never a read past the buffer.

#include <QtCore/QByteArray>
#include <QtCore/QIODevice>
#include <QtGui/QImage>

#include <vector>

namespace veyra {

struct IcnsEntry {
    QByteArray type; // four characters: "ic08", "it32", ...
    int edge = 0; // pixel edge the type stands for
    qsizetype offset = 0; // of the entry's data (after its 8-byte header) in the file
    qsizetype length = 0; // of the data
};

namespace IcnsReader {

// Whether the data starts like an ICNS file.
bool isIcns(const QByteArray& data);
// The image entries of known size, in file order; stops at the first entry that does not fit.
std::vector<IcnsEntry> entries(const QByteArray& data);
// Decodes the smallest entry whose edge is at least `edgePixels`, else the largest below it; when an
// entry cannot be decoded the next candidate in that order is tried. Null when none decodes.
QImage decode(const QByteArray& data, int edgePixels);
// The same, reading from an open random-access device only the table and the entries it decodes.
QImage decode(QIODevice& in, int edgePixels);

} // namespace IcnsReader

} // namespace veyra
