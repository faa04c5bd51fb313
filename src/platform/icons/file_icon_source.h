#pragma once
// Icons of application bundles (CFBundleIconFile in Contents/Resources) and of desktop entries (their
// Icon key: an absolute file, or a name in the icon theme). Anything else has no icon here.
//
// Threads: construct on the main thread (the icon theme is chosen there); render() and iconFile() are
// safe on any thread. Where the icon of a path lives is worked out once per path and edge, then cached
// until that file fails to decode; a path without an icon is looked at again each time. With a
// rendered-icon cache, an icon file already rendered at the edge is read from there instead.
// Never reads outside the bundle, the icon theme folders or an absolute file a desktop entry names.

#include "platform/icons/icon_source.h"
#include "platform/icons/icon_theme.h"
#include "platform/icons/rendered_icon_cache.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace veyra {

class FileIconSource : public IconSource {
public:
    // A string value of a bundle's Info.plist, absent when the file or the key is missing. Called from
    // any thread.
    using BundleValue = std::function<std::optional<QString>(const QString& bundlePath, const QString& key)>;

    FileIconSource(
        IconTheme theme, BundleValue bundleValue, std::shared_ptr<RenderedIconCache> rendered = nullptr);

    QImage render(const QString& path, int edgePixels) const override;
    // The image file the icon of `path` is read from; empty when there is none.
    QString iconFile(const QString& path, int edgePixels) const;

    // The file inside `<bundle>/Contents/Resources` that an icon file name names (".icns" added when
    // the name has no extension); empty when the name is not plain or the file, after links are
    // followed, lies outside the bundle.
    static QString bundleIconFile(const QString& bundlePath, const QString& iconName);

private:
    QString locate(const QString& path, int edgePixels) const;
    QString desktopEntryIcon(const QString& desktopFile, int edgePixels) const;

    IconTheme theme;
    BundleValue bundleValue;
    std::shared_ptr<RenderedIconCache> rendered; // may be null
    mutable std::mutex lock;
    mutable std::map<std::pair<QString, int>, QString> located; // under lock
};

} // namespace veyra
