#pragma once
// Blurring a picture of the desktop for the launcher's backdrop. Any thread; no state.

#include <QtGui/QImage>

namespace veyra::BackdropBlur {

// The picture is shrunk by this factor before blurring: the blur is wide, so detail is lost anyway, and
// a small image blurs in a few milliseconds.
inline constexpr int downscale = 8;
// Box radius in pixels of the shrunk image, and how many box passes approximate a Gaussian.
inline constexpr int boxRadius = 4;
inline constexpr int boxPasses = 3;

// Whether the picture is no use as a backdrop: null, or black (or nearly) all over, as a grab on a
// display that does not allow it comes back.
bool looksBlank(const QImage& picture);

// A blurred copy at the shrunk size, in ARGB32 premultiplied; drawn scaled up, it covers the original.
// A null picture gives a null image.
QImage blurred(const QImage& picture);

} // namespace veyra::BackdropBlur
