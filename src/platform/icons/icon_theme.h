#pragma once
// Finds named icons in the freedesktop icon theme folders: the chosen theme, the themes it inherits,
// then "hicolor", then the plain pixmap folders.
//
// Threads: construction reads the themes' index files and notes which of their folders exist; after
// that every lookup is const and safe on any number of threads at once (it only tests whether files
// exist, in those folders).

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace veyra {

class IconTheme {
public:
    struct Folders {
        QStringList baseDirs; // folders holding themes, searched in order ("~/.icons", ".../share/icons")
        QStringList pixmapDirs; // searched last, for "<name>.png|svg|xpm" directly inside
    };

    IconTheme(const QString& themeName, Folders folders);

    // The theme the desktop names (QIcon::themeName, so main thread only; "hicolor" without a GUI
    // application) in the standard folders.
    static IconTheme current();
    // "~/.icons", "$XDG_DATA_HOME/icons", each "$XDG_DATA_DIRS/icons"; "/usr/share/pixmaps".
    static Folders standardFolders();
    // A name that names a file inside a folder and nothing else: not empty, no "/", not "." or "..".
    static bool isPlainName(const QString& name);

    // The best file for the icon `name` at `edgePixels`: a file of exactly that size, else a scalable
    // one, else the smallest larger one, else the largest smaller one, within the first theme of the
    // chain that has the icon at all. Empty when nothing is found or the name is not plain.
    QString lookup(const QString& name, int edgePixels) const;

    // The themes searched, in order (for diagnostics).
    const QStringList& chain() const { return themeNames; }

private:
    struct Directory {
        QStringList paths; // the existing copies of this subfolder across the base folders
        int nominalEdge = 0;
        int minEdge = 0;
        int maxEdge = 0;
    };
    void addTheme(const QString& name, int depth);

    Folders folders;
    QStringList themeNames;
    std::vector<std::vector<Directory>> themes; // parallel to themeNames
};

} // namespace veyra
