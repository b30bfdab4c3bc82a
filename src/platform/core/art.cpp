#include "platform/core/art.h"
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPixmapCache>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <QSvgRenderer>

static void initArtResources()
{
    Q_INIT_RESOURCE(korvanel);
}

namespace kv::art {

void ensureResources()
{
    static const bool done = (initArtResources(), true);
    Q_UNUSED(done)
}

QString picturePath(const QString &picture)
{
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
    cache.insert(path, r);
    return r;
}

QPixmap prepared(const QString &picture, const QSize &pixels)
{
    const QString path = picturePath(picture);
    if (!path.startsWith(QStringLiteral(":/art/")) || !path.endsWith(QStringLiteral(".svg")))
        return {};
    const QString name = path.mid(6, path.size() - 10);
    // Raw pixels, stored uncompressed: they are drawn from the resource as
    // they lie, with no image reader (which would load the image plugins).
    const QResource raw(QStringLiteral(":/art/prepared/%1-%2x%3.argb32").arg(name).arg(pixels.width()).arg(pixels.height()));
    const qint64 bytes = qint64(pixels.width()) * pixels.height() * 4;
    if (!raw.isValid() || raw.compressionAlgorithm() != QResource::NoCompression || raw.size() != bytes)
        return {};
    const QImage image(raw.data(), pixels.width(), pixels.height(), pixels.width() * 4,
                       QImage::Format_ARGB32_Premultiplied);
    return QPixmap::fromImage(image);
}

bool paint(QPainter &painter, const QString &picture, const QRectF &rect)
{
    QSvgRenderer *r = renderer(picture);
    if (!r)
        return false;
    r->render(&painter, rect);
    return true;
}

namespace {

// Draws the picture only at the sizes somebody asks for, when asked: drawing
// a row of sizes up front would hold up the first window. It lists no sizes
// of its own, as a scalable picture; a window system then asks for the few
// it uses.
class PictureIconEngine : public QIconEngine {
public:
    explicit PictureIconEngine(QSvgRenderer *renderer) : m_renderer(renderer) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        m_renderer->render(painter, QRectF(rect));
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        if (size.isEmpty())
            return {};
        // Every mode draws the same picture, so one drawing per size serves.
        const QString key = QStringLiteral("kv-icon-%1-%2x%3")
                                .arg(reinterpret_cast<quintptr>(m_renderer))
                                .arg(size.width())
                                .arg(size.height());
        QPixmap result;
        if (QPixmapCache::find(key, &result))
            return result;
        result = QPixmap(size);
        result.fill(Qt::transparent);
        QPainter p(&result);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        p.end();
        QPixmapCache::insert(key, result);
        return result;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }

    QIconEngine *clone() const override { return new PictureIconEngine(m_renderer); }
    QString key() const override { return QStringLiteral("kv-picture"); }

private:
    QSvgRenderer *m_renderer; // kept by renderer()'s cache for the whole run
};

} // namespace

QIcon icon(const QString &picture)
{
    QSvgRenderer *r = renderer(picture);
    if (!r)
        return {};
    return QIcon(new PictureIconEngine(r));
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
