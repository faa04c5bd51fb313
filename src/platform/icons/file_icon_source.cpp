#include "platform/icons/file_icon_source.h"

#include "platform/icons/icon_decoder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <glib.h>

namespace veyra {

namespace {

constexpr const char* iconFileKey = "CFBundleIconFile";
constexpr const char* defaultIconSuffix = ".icns";
constexpr const char* desktopSuffix = ".desktop";
constexpr const char* bundleSuffix = ".app";
constexpr const char* desktopGroup = "Desktop Entry";
// Extensions some desktop entries wrongly put on a theme icon name.
const char* const strayIconSuffixes[] = { ".png", ".svg", ".xpm" };

bool isInside(const QString& file, const QString& folder)
{
    return !file.isEmpty() && !folder.isEmpty() && file.startsWith(folder + QLatin1Char('/'));
}

} // namespace

FileIconSource::FileIconSource(
    IconTheme chosenTheme, BundleValue value, std::shared_ptr<RenderedIconCache> renderedIcons)
    : theme(std::move(chosenTheme))
    , bundleValue(std::move(value))
    , rendered(std::move(renderedIcons))
{
}

QString FileIconSource::bundleIconFile(const QString& bundlePath, const QString& iconName)
{
    QString name = iconName.trimmed();
    if (!IconTheme::isPlainName(name))
        return {};
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1String(defaultIconSuffix);
    const QString bundle = QFileInfo(bundlePath).canonicalFilePath();
    const QString file
        = QFileInfo(bundlePath + QStringLiteral("/Contents/Resources/") + name).canonicalFilePath();
    // A link inside Resources may point anywhere; only files that really lie in the bundle count.
    if (!isInside(file, bundle) || !QFileInfo(file).isFile())
        return {};
    return file;
}

QString FileIconSource::desktopEntryIcon(const QString& desktopFile, int edgePixels) const
{
    GKeyFile* file = g_key_file_new();
    QString icon;
    if (g_key_file_load_from_file(
            file, QFile::encodeName(desktopFile).constData(), G_KEY_FILE_NONE, nullptr)) {
        gchar* value = g_key_file_get_string(file, desktopGroup, "Icon", nullptr);
        icon = QString::fromUtf8(value).trimmed();
        g_free(value);
    }
    g_key_file_free(file);
    if (icon.isEmpty())
        return {};
    if (icon.startsWith(QLatin1Char('/'))) {
        const QString path = QDir::cleanPath(icon);
        return QFileInfo(path).isFile() ? path : QString();
    }
    for (const char* suffix : strayIconSuffixes) {
        if (icon.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) {
            icon.chop(qsizetype(qstrlen(suffix)));
            break;
        }
    }
    return theme.lookup(icon, edgePixels);
}

QString FileIconSource::locate(const QString& path, int edgePixels) const
{
    if (path.endsWith(QLatin1String(desktopSuffix)))
        return desktopEntryIcon(path, edgePixels);
    if (path.endsWith(QLatin1String(bundleSuffix)) && bundleValue) {
        const std::optional<QString> name = bundleValue(path, QLatin1String(iconFileKey));
        return name ? bundleIconFile(path, *name) : QString();
    }
    return {};
}

QString FileIconSource::iconFile(const QString& path, int edgePixels) const
{
    const std::pair<QString, int> key { path, edgePixels };
    {
        std::lock_guard<std::mutex> hold(lock);
        if (auto it = located.find(key); it != located.end())
            return it->second;
    }
    // Worked out outside the lock so that slow disks do not serialise the workers; two workers
    // racing on one path find the same answer.
    const QString file = locate(path, edgePixels);
    // Only answers are kept: an icon missing now (an install still under way) is looked for again
    // the next time the path is rendered.
    if (!file.isEmpty()) {
        std::lock_guard<std::mutex> hold(lock);
        located.emplace(key, file);
    }
    return file;
}

QImage FileIconSource::render(const QString& path, int edgePixels) const
{
    const QString file = iconFile(path, edgePixels);
    if (file.isEmpty())
        return {};
    const auto decode = [&] { return IconDecoder::decodeFile(file, edgePixels); };
    QImage image = rendered ? rendered->image(file, edgePixels, decode) : decode();
    if (image.isNull()) {
        // The file went away or changed (an update); look again next time.
        std::lock_guard<std::mutex> hold(lock);
        located.erase({ path, edgePixels });
    }
    return image;
}

} // namespace veyra
