#pragma once
// Shared drawing helpers of the window layer: the compiled-in artwork and the
// font that the painted Chinese texts use.
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;
class QSvgRenderer;

namespace kv::art {

// Makes the artwork resources available; the library is static, so nothing
// else would pull them in.
void ensureResources();

// ":/art/<name>.svg" for a bare name; a resource or file path is kept.
QString picturePath(const QString &picture);

// A cached renderer, or nullptr when the picture cannot be read.
QSvgRenderer *renderer(const QString &picture);

// The picture as drawn at build time at exactly `pixels`, when the build
// prepared it at that size (the first window's background); null otherwise.
QPixmap prepared(const QString &picture, const QSize &pixels);

// Draws the picture stretched over the rectangle; false when it is missing.
bool paint(QPainter &painter, const QString &picture, const QRectF &rect);

// The picture drawn at the sizes a window system asks for (task bar, window
// list, switcher); a null icon when it is missing. The program's own icon is
// "program_icon".
QIcon icon(const QString &picture);

// A sans-serif face that carries Chinese glyphs.
QFont cjkFont(int pixelSize, bool bold = false);

} // namespace kv::art
