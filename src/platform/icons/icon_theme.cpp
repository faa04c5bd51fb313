/*
 * Turns an icon name and a wanted pixel edge into the path of an image file, following the
 * freedesktop icon theme layout. The constructor reads the index.theme of the chosen theme and,
 * through addTheme, of the themes it inherits, and keeps for each one the sub-folders that exist
 * with the range of edges they serve. lookup then walks those themes in the order they were added
 * and falls back to the pixmap folders. It parses no index again but checks the disk for each
 * candidate file, so an icon added later to a known folder is found.
 */
#include "platform/icons/icon_theme.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>

#include <glib.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <tuple>

namespace veyra {

namespace {

constexpr const char* fallbackTheme = "hicolor";
constexpr const char* indexFile = "index.theme";
constexpr const char* themeGroup = "Icon Theme";
constexpr int maxInheritDepth = 16;
constexpr int defaultThreshold = 2;
// Order matters: on equal rank lookup keeps the earlier suffix, and in the pixmap folders the
// first one present wins.
const char* const iconSuffixes[] = { ".png", ".svg", ".xpm" };

struct KeyFileDeleter {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileDeleter>;

// A missing key gives a null array, hence the test in the loop; g_strfreev accepts null. Blank
// items are dropped, so "a,,b" yields a and b.
QStringList stringList(GKeyFile* file, const char* group, const char* key)
{
    QStringList out;
    gsize count = 0;
    gchar** values = g_key_file_get_string_list(file, group, key, &count, nullptr);
    for (gsize i = 0; values && i < count; ++i) {
        const QString value = QString::fromUtf8(values[i]).trimmed();
        if (!value.isEmpty())
            out << value;
    }
    g_strfreev(values);
    return out;
}

// The error, not the value, tells a missing or malformed number from a real 0.
int integer(GKeyFile* file, const char* group, const char* key, int fallback)
{
    GError* error = nullptr;
    const int value = g_key_file_get_integer(file, group, key, &error);
    if (error) {
        g_error_free(error);
        return fallback;
    }
    return value;
}

QString string(GKeyFile* file, const char* group, const char* key)
{
    gchar* value = g_key_file_get_string(file, group, key, nullptr);
    const QString out = QString::fromUtf8(value).trimmed();
    g_free(value);
    return out;
}

// Multiplies in 64 bits, so two ints cannot overflow before the clamp; a negative product becomes
// 0.
int clampedProduct(long long a, long long b)
{
    const long long product = a * b;
    return int(std::clamp(product, 0LL, (long long)std::numeric_limits<int>::max()));
}

} // namespace

IconTheme::IconTheme(const QString& themeName, Folders chosenFolders)
    : folders(std::move(chosenFolders))
{
    addTheme(themeName, 0);
    // Skipped when the chosen theme is the fallback or already inherits it, which leaves it at its
    // inherited place in the search order.
    if (!themeNames.contains(QLatin1String(fallbackTheme)))
        addTheme(QString::fromLatin1(fallbackTheme), 0);
}

IconTheme IconTheme::current()
{
    QString name;
    // QIcon's theme name needs a GUI application; without one the fallback name is used.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        name = QIcon::themeName();
    if (name.isEmpty())
        name = QString::fromLatin1(fallbackTheme);
    return IconTheme(name, standardFolders());
}

IconTheme::Folders IconTheme::standardFolders()
{
    Folders f;
    const QString home = QDir::homePath();
    // The order of the base folders is their priority: addTheme takes the first usable index it
    // meets.
    f.baseDirs << home + QStringLiteral("/.icons");
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = home + QStringLiteral("/.local/share");
    f.baseDirs << dataHome + QStringLiteral("/icons");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        f.baseDirs << QDir::cleanPath(dir) + QStringLiteral("/icons");
    f.pixmapDirs << QStringLiteral("/usr/share/pixmaps");
    return f;
}

// Names are joined onto folder paths, so a slash or a lone ".." could lead out of them.
bool IconTheme::isPlainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0))
        && name != QLatin1String(".") && name != QLatin1String("..");
}

void IconTheme::addTheme(const QString& name, int depth)
{
    // The name check ends inheritance cycles and keeps a theme reached by two routes from being
    // added twice.
    if (depth > maxInheritDepth || !isPlainName(name) || themeNames.contains(name))
        return;
    KeyFile file;
    for (const QString& base : folders.baseDirs) {
        const QString index = base + QLatin1Char('/') + name + QLatin1Char('/') + QLatin1String(indexFile);
        if (!QFileInfo(index).isFile())
            continue;
        KeyFile candidate(g_key_file_new());
        // GKeyFile splits lists at ';' by default, while theme indexes use commas.
        g_key_file_set_list_separator(candidate.get(), ',');
        if (g_key_file_load_from_file(
                candidate.get(), QFile::encodeName(index).constData(), G_KEY_FILE_NONE, nullptr)
            && g_key_file_has_group(candidate.get(), themeGroup)) {
            // One index describes the whole theme; a file that fails to parse or lacks the group
            // lets the next base folder try.
            file = std::move(candidate);
            break;
        }
    }
    if (!file)
        return;

    std::vector<Directory> directories;
    QStringList subdirs = stringList(file.get(), themeGroup, "Directories");
    subdirs << stringList(file.get(), themeGroup, "ScaledDirectories");
    subdirs.removeDuplicates();
    for (const QString& subdir : subdirs) {
        const QByteArray group = subdir.toUtf8();
        // Sub-folders may nest ("48x48/apps") but never climb out of the theme.
        if (subdir.startsWith(QLatin1Char('/'))
            || subdir.split(QLatin1Char('/')).contains(QLatin1String(".."))
            || !g_key_file_has_group(file.get(), group.constData()))
            continue;
        const int size = integer(file.get(), group.constData(), "Size", 0);
        const int scale = std::max(1, integer(file.get(), group.constData(), "Scale", 1));
        if (size <= 0)
            continue;
        const QString type = string(file.get(), group.constData(), "Type");
        Directory dir;
        // Edges are in real pixels: size 24 at scale 2 gives 48.
        dir.nominalEdge = clampedProduct(size, scale);
        if (type == QLatin1String("Fixed")) {
            dir.minEdge = dir.maxEdge = dir.nominalEdge;
        } else if (type == QLatin1String("Scalable")) {
            dir.minEdge = clampedProduct(integer(file.get(), group.constData(), "MinSize", size), scale);
            dir.maxEdge = clampedProduct(integer(file.get(), group.constData(), "MaxSize", size), scale);
        } else {
            // Also taken for a missing or unknown Type. Size 48 with threshold 2 serves 46 to 50
            // at scale 1, and 92 to 100 at scale 2.
            const int threshold = integer(file.get(), group.constData(), "Threshold", defaultThreshold);
            dir.minEdge = clampedProduct(size - threshold, scale);
            dir.maxEdge = clampedProduct(size + threshold, scale);
        }
        // A theme may be spread over several base folders, so each existing copy of the sub-folder
        // is kept.
        for (const QString& base : folders.baseDirs) {
            const QString path = base + QLatin1Char('/') + name + QLatin1Char('/') + subdir;
            if (QFileInfo(path).isDir())
                dir.paths << path;
        }
        if (!dir.paths.isEmpty())
            directories.push_back(std::move(dir));
    }
    const QStringList parents = stringList(file.get(), themeGroup, "Inherits");
    // Recorded before the parents are visited, so that a cycle back to this theme stops. The walk
    // is depth first: if A inherits B and C, and B inherits D, the order is A, B, D, C.
    themeNames << name;
    themes.push_back(std::move(directories));
    for (const QString& parent : parents)
        addTheme(parent, depth + 1);
}

QString IconTheme::lookup(const QString& name, int edgePixels) const
{
    if (!isPlainName(name))
        return {};
    for (const auto& directories : themes) {
        // Rank: 0 exact size, 1 scalable, 2 larger (smallest first), 3 smaller (largest first).
        std::tuple<int, long long> best { 4, 0 };
        // The starting rank of 4 loses to any file found.
        QString bestFile;
        for (const auto& dir : directories) {
            for (const QString& path : dir.paths) {
                for (const char* suffix : iconSuffixes) {
                    const QString file = path + QLatin1Char('/') + name + QLatin1String(suffix);
                    if (!QFileInfo(file).isFile())
                        continue;
                    const bool vector = qstrcmp(suffix, ".svg") == 0;
                    std::tuple<int, long long> rank;
                    if (dir.minEdge <= edgePixels && edgePixels <= dir.maxEdge)
                        rank = { 0, 0 };
                    else if (vector)
                        rank = { 1, 0 };
                    else if (dir.nominalEdge > edgePixels)
                        rank = { 2, dir.nominalEdge };
                    else
                        rank = { 3, -(long long)dir.nominalEdge };
                    // Lower wins, and a tie keeps the earlier find. For edge 48 with fixed PNGs of
                    // 32, 64 and 128, the ranks are (3, -32), (2, 64) and (2, 128), so 64 is
                    // chosen; an SVG outside its range, at (1, 0), would beat all three.
                    if (rank < best) {
                        best = rank;
                        bestFile = file;
                    }
                }
            }
        }
        // Any hit ends the search, even if an inherited theme has a closer size.
        if (!bestFile.isEmpty())
            return bestFile;
    }
    // No sizes are known here, so the first file that exists is returned whatever the edge.
    for (const QString& dir : folders.pixmapDirs) {
        for (const char* suffix : iconSuffixes) {
            const QString file = dir + QLatin1Char('/') + name + QLatin1String(suffix);
            if (QFileInfo(file).isFile())
                return file;
        }
    }
    return {};
}

} // namespace veyra
