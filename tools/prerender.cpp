// Draws an SVG picture at build time into the raw pixels of a given size
// (premultiplied ARGB32, rows top down, no header), kept uncompressed in the
// resources: the window that shows first draws them as they lie, without
// parsing SVG or decoding an image file while the user waits.
//
//   korvanel-prerender <in.svg> <out.argb32> <width> <height>
#include <QFile>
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
        std::fprintf(stderr, "usage: korvanel-prerender <in.svg> <out.argb32> <width> <height>\n");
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
    QFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly)
        || out.write(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()) != image.sizeInBytes()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
