// Draws an SVG picture into a PNG of a given size at build time, so the
// window that shows first draws a ready picture instead of parsing and
// rendering SVG while the user waits.
//
//   korvanel-prerender <in.svg> <out.png> <width> <height>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: korvanel-prerender <in.svg> <out.png> <width> <height>\n");
        return 2;
    }
    QSvgRenderer svg(args[1]);
    const QSize size(args[3].toInt(), args[4].toInt());
    if (!svg.isValid() || size.isEmpty()) {
        std::fprintf(stderr, "cannot draw %s\n", qPrintable(args[1]));
        return 1;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    if (!image.save(args[2], "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
