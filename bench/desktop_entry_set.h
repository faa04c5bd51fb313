#pragma once
// A generated set of desktop entries with icons, as a large installation would have them: one
// desktop file per app under <root>/share/applications (every tenth in a vendor subfolder), each with
// an English and a Chinese name, a few translated comments, keywords and a themed icon of its own in
// <root>/share/icons/hicolor/128x128/apps. Icons are PNGs drawn from a small pool of designs, so making
// 30,000 of them takes seconds, not minutes. Used by the scale benchmarks and for trying Veyra by hand
// (`bench_scale --make-set DIR COUNT`).

#include <QtCore/QBuffer>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace veyra::bench {

constexpr int iconDesigns = 48;
constexpr int iconPixels = 128;
constexpr int vendorFolderEvery = 10;

inline std::string entryNumber(int i)
{
    std::string n = std::to_string(i);
    return std::string(n.size() < 5 ? 5 - n.size() : 0, '0') + n;
}

inline std::vector<std::string> iconPool()
{
    std::vector<std::string> pool;
    for (int d = 0; d < iconDesigns; ++d) {
        QImage image(iconPixels, iconPixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor::fromHsv((d * 47) % 360, 160, 220));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(8, 8, 112, 112), 26, 26);
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawEllipse(QPointF(64, 64), 18 + d % 24, 18 + (d * 7) % 24);
        p.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        pool.emplace_back(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    return pool;
}

inline std::string entryText(int i)
{
    const std::string n = entryNumber(i);
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=Example App " + n + "\nName[zh_CN]=示例应用 " + n + "\nName[de]=Beispiel " + n + "\n";
    text += "GenericName=Tool " + n + "\nGenericName[zh_CN]=工具 " + n + "\n";
    text += "Comment=Does useful things\nComment[zh_CN]=做有用的事\nComment[de]=Tut Nützliches\n";
    text += "Comment[fr]=Fait des choses utiles\nComment[ja]=便利なことをする\n";
    text += "Keywords=example;tool;app" + n + ";\nKeywords[zh_CN]=示例;工具;\n";
    text += "Exec=true --example-app-" + n + " %U\nIcon=veyra-bench-" + n + "\n";
    text += "Terminal=false\nCategories=Utility;Development;\nStartupNotify=true\n";
    return text;
}

// Writes the set under `root` (created if needed) and returns its share folder, for XDG_DATA_DIRS.
inline std::filesystem::path makeDesktopEntrySet(const std::filesystem::path& root, int count)
{
    namespace fs = std::filesystem;
    const fs::path share = root / "share";
    const fs::path apps = share / "applications";
    const fs::path icons = share / "icons/hicolor/128x128/apps";
    fs::create_directories(apps / "vendor");
    fs::create_directories(icons);
    // A theme index, so the theme lookup finds the size folder as on a real system.
    std::ofstream(share / "icons/hicolor/index.theme")
        << "[Icon Theme]\nName=Hicolor\nDirectories=128x128/apps\n\n[128x128/apps]\nSize=128\n"
           "Context=Applications\nType=Threshold\n";
    const std::vector<std::string> pool = iconPool();
    for (int i = 0; i < count; ++i) {
        const std::string n = entryNumber(i);
        const fs::path file = i % vendorFolderEvery == 0 ? apps / "vendor" / ("app" + n + ".desktop")
                                                         : apps / ("org.example.app" + n + ".desktop");
        std::ofstream(file, std::ios::binary) << entryText(i);
        const std::string& png = pool[static_cast<std::size_t>(i % iconDesigns)];
        std::ofstream(icons / ("veyra-bench-" + n + ".png"), std::ios::binary)
            .write(png.data(), static_cast<std::streamsize>(png.size()));
    }
    return share;
}

} // namespace veyra::bench
