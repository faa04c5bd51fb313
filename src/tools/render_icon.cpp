// veyra-render-icon SVG OUT_DIR SIZE...: renders the program's icon at each size into
// OUT_DIR/<size>/local.qol.vorela.png, for the hicolor theme of the package. Run at build time,
// offscreen.

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    // Four arguments are the program, the SVG, the folder and at least one size.
    if (argc < 4) {
        std::fprintf(stderr, "usage: veyra-render-icon SVG OUT_DIR SIZE...\n");
        return 2;
    }
    // Must precede the QGuiApplication, which picks its platform plugin while being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "veyra-render-icon: cannot read %s\n", argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        // atoi gives 0 for text without a leading number, so "abc" is refused here; icons already
        // written for earlier sizes stay.
        if (size <= 0 || size > 1024)
            return 2;
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has uninitialised pixels, which would show wherever the SVG paints nothing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        // Finishes painting before the image is saved.
        painter.end();
        const QString dir = QString::fromLocal8Bit(argv[2]) + QLatin1Char('/') + QString::number(size);
        // mkpath also succeeds when the folder exists, so a repeated run works.
        if (!QDir().mkpath(dir) || !image.save(dir + QStringLiteral("/local.qol.vorela.png"))) {
            std::fprintf(stderr, "veyra-render-icon: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
