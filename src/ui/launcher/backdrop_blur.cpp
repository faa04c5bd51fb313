/*
 * Tells whether a picture is practically black, and blurs a picture by shrinking it and averaging
 * rows repeatedly, which approaches a Gaussian blur at little cost. Columns go through the same
 * row pass after the axes are swapped. The result keeps the reduced size, so enlarging it is left
 * to the caller.
 */
#include "ui/launcher/backdrop_blur.h"

#include <algorithm>
#include <vector>

namespace veyra {

namespace {
// A picture counts as blank when no sampled pixel is brighter than this (0…255 per channel).
constexpr int blankThreshold = 8;
constexpr int blankSamplesPerSide = 24;

// One horizontal box pass over the rows of `src` into `dst` (same size), with edges clamped.
void boxRows(const QImage& src, QImage& dst, int radius)
{
    // A running sum makes the cost per pixel independent of the radius. With radius 2 the first
    // window reads pixel 0 three times, then 1 and 2; the next step drops one 0 and adds pixel 3.
    const int w = src.width(), h = src.height();
    const int window = 2 * radius + 1;
    for (int y = 0; y < h; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(dst.scanLine(y));
        int sum[4] = { 0, 0, 0, 0 };
        auto add = [&](QRgb p, int sign) {
            sum[0] += sign * qRed(p);
            sum[1] += sign * qGreen(p);
            sum[2] += sign * qBlue(p);
            sum[3] += sign * qAlpha(p);
        };
        for (int i = -radius; i <= radius; ++i)
            add(in[std::clamp(i, 0, w - 1)], 1);
        for (int x = 0; x < w; ++x) {
            // The channels are premultiplied and share one divisor, so no colour can exceed its
            // alpha after truncation.
            out[x] = qRgba(sum[0] / window, sum[1] / window, sum[2] / window, sum[3] / window);
            add(in[std::clamp(x - radius, 0, w - 1)], -1);
            add(in[std::clamp(x + radius + 1, 0, w - 1)], 1);
        }
    }
}
} // namespace

// Looks at the centres of a 24 by 24 grid, at most 576 pixels whatever the size: at width 1920 the
// columns run from 40 to 1880. One brighter sample settles it, and alpha is ignored.
bool BackdropBlur::looksBlank(const QImage& picture)
{
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0)
        return true;
    for (int j = 0; j < blankSamplesPerSide; ++j) {
        for (int i = 0; i < blankSamplesPerSide; ++i) {
            const int x = (2 * i + 1) * picture.width() / (2 * blankSamplesPerSide);
            const int y = (2 * j + 1) * picture.height() / (2 * blankSamplesPerSide);
            const QRgb p = picture.pixel(x, y);
            if (qRed(p) > blankThreshold || qGreen(p) > blankThreshold || qBlue(p) > blankThreshold)
                return false;
        }
    }
    return true;
}

QImage BackdropBlur::blurred(const QImage& picture)
{
    if (picture.isNull())
        return {};
    // A side shorter than downscale would divide to 0, and scaling to an empty size gives a null
    // image.
    const int w = std::max(1, picture.width() / downscale), h = std::max(1, picture.height() / downscale);
    QImage a = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Needs no fill, since boxRows() writes every pixel.
    QImage b(a.size(), a.format());
    // Box passes along rows, then along columns by way of a transposed copy.
    for (int pass = 0; pass < boxPasses; ++pass) {
        boxRows(a, b, boxRadius);
        // After each swap a holds the newest result, whatever the number of passes.
        std::swap(a, b);
    }
    // This matrix exchanges x and y, moving pixel (3, 7) to (7, 3). Width and height trade places,
    // so b is allocated anew; the same matrix at the end restores the orientation.
    a = a.transformed(QTransform(0, 1, 1, 0, 0, 0));
    b = QImage(a.size(), a.format());
    for (int pass = 0; pass < boxPasses; ++pass) {
        boxRows(a, b, boxRadius);
        std::swap(a, b);
    }
    return a.transformed(QTransform(0, 1, 1, 0, 0, 0));
}

} // namespace veyra
