#pragma once
// What the grid's rasterizer renders through on a real desktop: the file icon sources of the platform
// layer, with our own generic application icon wherever they have nothing, so a tile is never blank.

#include "platform/icons/file_icon_source.h"
#include "platform/icons/icon_source.h"
#include "ui/icons/icon_raster.h"

#include <memory>

namespace veyra::SystemIcons {

// The generic application icon, `edgePixels` square; one shared bitmap per edge. Safe on any thread;
// registers the UI resources itself.
QImage genericAppIcon(int edgePixels);
// A render function for IconRaster: `source`'s icon, else the generic icon. Thread-safe as the
// source is.
IconRaster::RenderFunction renderFunction(std::shared_ptr<const IconSource> source);
// A bundle's Info.plist string value for a key, read through InfoPlist; absent when there is none.
std::optional<QString> infoPlistValue(const QString& bundlePath, const QString& key);
// The file icon source for the desktop's current icon theme, reading bundles' CFBundleIconFile through
// `bundleValue` (bundles get the generic icon when it is empty) and keeping its renders in `rendered`
// when given. Main thread (the theme is chosen there).
std::shared_ptr<const IconSource> fileIconSource(FileIconSource::BundleValue bundleValue = infoPlistValue,
    std::shared_ptr<RenderedIconCache> rendered = nullptr);

} // namespace veyra::SystemIcons
