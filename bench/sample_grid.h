/*
 * Builds repeatable input for grid benchmarks: the layout's paths come from numbered names, and
 * the icon renderer needs only a path string and an edge length, so no app has to be installed.
 */
#pragma once
// The grid benchmarks' sample: apps with mixed Chinese and English names, a folder of three every 25
// apps, and icons drawn as solid rounded squares (no decoding), coloured by path.

#include "core/catalog/node.h"
#include "ui/icons/icon_raster.h"

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <functional>
#include <string>

namespace veyra::bench {

inline std::string sampleAppName(int i)
{
    static const char* const words[]
        = { "Safari", "微信", "Studio", "终端", "Photo", "日历", "Note", "钉钉", "Music", "计算器", "Mail",
              "地图", "Code", "照片", "Writer", "飞书", "Player", "设置", "Editor", "天气" };
    // The trailing number keeps names unique once the word pairs repeat after 400; 27 gives words
    // 7 and 1, "钉钉 微信 27".
    return std::string(words[i % 20]) + " " + words[(i / 20) % 20] + " " + std::to_string(i);
}

inline Layout sampleLayout(int count)
{
    Layout nodes;
    for (int i = 0; i < count; ++i) {
        if (i % 25 == 7) {
            nodes.push_back(Node::folder("f" + std::to_string(i), "文件夹 " + std::to_string(i),
                { "/Applications/" + sampleAppName(i) + ".app",
                    "/Applications/" + sampleAppName(i + 1) + ".app",
                    "/Applications/" + sampleAppName(i + 2) + ".app" }));
            // With the loop's own increment this skips the two further apps the folder took: the
            // folder at 7 holds 7, 8 and 9, and the next node is app 10.
            i += 2;
        } else {
            nodes.push_back(Node::app("/Applications/" + sampleAppName(i) + ".app"));
        }
    }
    return nodes;
}

inline IconRaster::RenderFunction solidIcons()
{
    return [](const std::string& path, int edge) {
        QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
        // A new QImage's pixels are uninitialised, so the corners outside the rounded square need
        // clearing.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor::fromHsv(static_cast<int>(std::hash<std::string> {}(path) % 360), 160, 220));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(edge * 0.08, edge * 0.08, edge * 0.84, edge * 0.84), edge * 0.2, edge * 0.2);
        return image;
    };
}

} // namespace veyra::bench
