#pragma once
// Geometry and drawing of a folder's composite icon: a translucent rounded backdrop holding the
// member icons in a 2- or 3-column grid, read from the top left.

#include <QtGui/QImage>

#include <vector>

namespace veyra {

// All lengths in pixels of the composite; one drawing unit is one pixel.
struct FolderCompositeGeometry {
    int edgePixels = 1; // N: the composite is N by N
    double inset = 0; // backdrop inset on every side
    double cornerRadius = 0; // backdrop corner radius, both axes
    double lineWidth = 1; // backdrop stroke
    int columns = 2;
    double margin = 0;
    double gap = 0;
    double cell = 0; // edge of one member's square cell

    // Geometry for a composite of `pointSize` points at `scale` pixels per point holding
    // `memberCount` members (only the first nine are ever drawn).
    static FolderCompositeGeometry make(double pointSize, double scale, int memberCount);
    // Top-left corner of member `index`'s cell, from the top left of the composite.
    double cellLeft(int index) const;
    double cellTop(int index) const;
};

namespace FolderComposite {

// Draws the composite; a null entry in `members` leaves its cell empty. Null result when the bitmap
// cannot be allocated. Safe on any thread (paints into a QImage only).
QImage draw(const FolderCompositeGeometry& geometry, const std::vector<QImage>& members);

} // namespace FolderComposite

} // namespace veyra
