/*
 * Supplies the render function that the icon rasterizer runs and replaces a missing or failed icon
 * with a picture drawn from the built-in SVG. These generic pictures are kept per pixel edge in
 * one process-wide map behind a mutex, because pool threads and the main thread may ask at the
 * same time. The remaining functions look up bundle values and build the file icon source.
 */
#include "ui/icons/system_icons.h"

#include "platform/bundles/info_plist.h"
#include "ui/ui_resources.h"

#include <QtCore/QFile>

#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <map>
#include <mutex>

namespace veyra {

namespace {

constexpr const char* genericIconResource = ":/veyra/app-icon.svg";
// Edges seen in one run are a handful (one per display scale); more than this means something odd,
// and the oldest bitmaps are simply let go.
constexpr size_t maxGenericEdges = 8;

// Null means the bitmap could not be allocated. An SVG that does not load gives a fully
// transparent image instead, which is not null.
QImage drawGeneric(int edgePixels)
{
    QImage image(edgePixels, edgePixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QSvgRenderer renderer(QString::fromLatin1(genericIconResource));
    if (!renderer.isValid())
        return image;
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(0, 0, edgePixels, edgePixels));
    painter.end();
    return image;
}

} // namespace

QImage SystemIcons::genericAppIcon(int edgePixels)
{
    static std::mutex lock;
    static std::map<int, QImage> byEdge;
    if (edgePixels < 1)
        return {};
    // Held while drawing as well, so threads asking for the same new edge wait for one drawing
    // instead of each making their own.
    std::lock_guard<std::mutex> hold(lock);
    initUiResources();
    if (auto it = byEdge.find(edgePixels); it != byEdge.end())
        return it->second;
    // The map is ordered by edge, so a ninth edge removes the smallest one held.
    if (byEdge.size() >= maxGenericEdges)
        byEdge.erase(byEdge.begin());
    QImage image = drawGeneric(edgePixels);
    byEdge.emplace(edgePixels, image);
    return image;
}

// The function shares ownership of the source and keeps it alive for as long as any copy exists. A
// null source is allowed and gives the generic icon for every path.
IconRaster::RenderFunction SystemIcons::renderFunction(std::shared_ptr<const IconSource> source)
{
    return [source = std::move(source)](const std::string& path, int edgePixels) {
        QImage image;
        try {
            image = source ? source->render(QString::fromStdString(path), edgePixels) : QImage();
        } catch (...) {
            // A hostile icon (std::bad_alloc under a memory limit, say) is the generic icon, nothing more.
            image = QImage();
        }
        // This runs outside the try block; an exception from the fallback is left to the caller,
        // and IconRaster turns it into a null image.
        return image.isNull() ? genericAppIcon(edgePixels) : image;
    };
}

// An unreadable plist and a missing key both come back as nullopt, so callers cannot tell them
// apart.
std::optional<QString> SystemIcons::infoPlistValue(const QString& bundlePath, const QString& key)
{
    const auto plist = InfoPlist::read(QFile::encodeName(bundlePath).toStdString());
    const auto value = plist ? plist->string(key.toUtf8().constData()) : std::nullopt;
    if (!value)
        return std::nullopt;
    return QString::fromStdString(*value);
}

std::shared_ptr<const IconSource> SystemIcons::fileIconSource(
    FileIconSource::BundleValue bundleValue, std::shared_ptr<RenderedIconCache> rendered)
{
    return std::make_shared<FileIconSource>(
        IconTheme::current(), std::move(bundleValue), std::move(rendered));
}

} // namespace veyra
