/*
 * Loads the compiled-in SVG artwork and draws it. renderer() turns a name into a resource path and
 * keeps one renderer per path for the whole run. paint() and icon() draw through that renderer.
 * ensureResources() registers the resource bundle before the first lookup, and cjkFont() gives a
 * font for the painted Chinese texts.
 */
#include "platform/art.h"
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

static void initArtResources()
{
    Q_INIT_RESOURCE(korvanel);
}

namespace kv::art {

void ensureResources()
{
    // A function-local static is initialised only once, even when first calls race, so the bundle
    // is registered a single time.
    static const bool done = (initArtResources(), true);
    Q_UNUSED(done)
}

QString picturePath(const QString &picture)
{
    // A leading colon or slash marks a resource or file path, which is kept; a bare "logo" becomes
    // ":/art/logo.svg".
    if (picture.startsWith(QLatin1Char(':')) || picture.startsWith(QLatin1Char('/')))
        return picture;
    return QStringLiteral(":/art/") + picture + QStringLiteral(".svg");
}

QSvgRenderer *renderer(const QString &picture)
{
    if (picture.isEmpty())
        return nullptr;
    ensureResources();
    // Pictures are few and small; they stay loaded for the program's run.
    static QHash<QString, QSvgRenderer *> cache;
    const QString path = picturePath(picture);
    auto it = cache.constFind(path);
    if (it != cache.constEnd())
        return it.value();
    auto *r = new QSvgRenderer(path);
    if (!r->isValid()) {
        delete r;
        r = nullptr;
    }
    // An unreadable picture is cached as null too, so later calls for it return null at once
    // without parsing it again.
    cache.insert(path, r);
    return r;
}

bool paint(QPainter &painter, const QString &picture, const QRectF &rect)
{
    QSvgRenderer *r = renderer(picture);
    if (!r)
        return false;
    r->render(&painter, rect);
    return true;
}

QIcon icon(const QString &picture)
{
    QSvgRenderer *r = renderer(picture);
    if (!r)
        return {};
    QIcon result;
    // Each of these sizes adds its own pixmap to the icon.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        r->render(&p, QRectF(0, 0, size, size));
        p.end();
        result.addPixmap(pixmap);
    }
    return result;
}

QFont cjkFont(int pixelSize, bool bold)
{
    QFont f;
    f.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("Microsoft YaHei"), QStringLiteral("SimHei"),
                   QStringLiteral("Droid Sans Fallback"), QStringLiteral("sans-serif")});
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

} // namespace kv::art
