/*
 * Builds icons from square pictures on disk that are read only when first drawn. readFolder turns
 * a folder and a list of sides into a Look: picture entries, smallest first, that hold just a size
 * and a file name. PictureIconEngine keeps one Look per QIcon::Mode. On a draw, best picks an
 * entry and pixmap() reads it into that entry, scales it if needed, and, for a mode with no
 * pictures of its own, lets the application style work the look out. Any result that differs from
 * the stored picture is kept in m_drawn.
 */
#include "platform/PictureIcon.h"

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

// Listing a folder fills only size and file; pixmap stays null until pixmap() first needs it, so
// listing never touches the disk.
struct Picture
{
    QSize size;
    QString file;
    bool raw = false;           // raw pixels (fromRawFolder), else PNG
    QPixmap pixmap = QPixmap(); // read on first use
};

using Look = std::vector<Picture>;

// The pictures of a folder, smallest first.
Look readFolder(const QString& path, QList<int> sides, bool raw = false)
{
    Look look;
    if (path.isEmpty())
        return look;
    // best() takes the first picture at least as large as asked, so the order matters: sides {32,
    // 16, 48} become 16, 32, 48, and a request for 20 picks 32.
    std::sort(sides.begin(), sides.end());
    const QString name = raw ? QStringLiteral("%1/%2x%2.argb") : QStringLiteral("%1/%2x%2.png");
    for (const int side : sides)
        look.push_back({QSize(side, side), name.arg(path).arg(side), raw});
    return look;
}

QImage readPicture(const Picture& p)
{
    if (!p.raw) {
        // PNG by construction: named, the format keeps Qt from loading every image plugin to
        // ask whether it knows the file.
        QImageReader reader(p.file, "png");
        reader.setAutoDetectImageFormat(false);
        return reader.read();
    }
    QFile file(p.file);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray pixels = file.readAll();
    const qsizetype bytesPerLine = qsizetype(p.size.width()) * 4;
    // The file must hold exactly width * height 4-byte words: a 16x16 picture needs 16 * 64 = 1024
    // bytes, and any other length gives a null image.
    if (pixels.size() != bytesPerLine * p.size.height())
        return QImage();
    // A copy, so that the picture owns its pixels.
    return QImage(reinterpret_cast<const uchar*>(pixels.constData()), p.size.width(),
                  p.size.height(), bytesPerLine, QImage::Format_ARGB32)
        .copy();
}

class PictureIconEngine : public QIconEngine
{
public:
    explicit PictureIconEngine(std::array<Look, 4> looks) : m_looks(std::move(looks)) {}

    QIconEngine* clone() const override { return new PictureIconEngine(*this); }
    QString key() const override { return QStringLiteral("PictureIconEngine"); }
    bool isNull() override { return m_looks[QIcon::Normal].empty(); }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const Picture& p : m_looks[mode])
            sizes.append(p.size);
        return sizes;
    }

    // The result is never larger than asked. A 48 picture asked for 32x32 gives 32x32. If even the
    // largest picture, 48, is smaller than an asked 64, the result stays 48x48.
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const Picture* p = best(size, mode);
        if (!p)
            return QSize();
        QSize actual = p->size;
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        Picture* p = best(size, mode);
        if (!p)
            return QPixmap();
        const QSize actual = actualSize(size, mode, state);
        // True when the mode borrows the normal pictures. Such a picture must pass through the
        // style, so it is never returned as it stands, even at its own size.
        const bool worked = mode != QIcon::Normal && m_looks[mode].empty();
        // Before the first read, pixmap is null with size 0x0, which differs from any non-empty
        // actual size, so this path is skipped and the read below happens.
        if (p->pixmap.size() == actual && !worked)
            return p->pixmap;
        const auto key = std::make_pair(int(mode), actual);
        for (const auto& [drawn, pm] : m_drawn) {
            if (drawn == key)
                return pm;
        }
        if (p->pixmap.isNull())
            p->pixmap = QPixmap::fromImage(readPicture(*p));
        QPixmap pm = p->pixmap;
        if (pm.isNull())
            return pm;
        if (pm.size() != actual)
            pm = pm.scaled(actual, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (worked) {
            if (const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
                QStyleOption option;
                option.palette = QApplication::palette();
                const QPixmap generated = app->style()->generatedIconPixmap(mode, pm, &option);
                if (!generated.isNull())
                    pm = generated;
            }
        }
        // A plain picture at its own size already lives in the entry, so only scaled or
        // style-worked pixmaps are stored, keyed by mode and final size.
        if (pm.size() != p->pixmap.size() || worked)
            m_drawn.emplace_back(key, pm);
        return pm;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPaintDevice* device = painter->device();
        // Asks for device pixels: at ratio 2, a 16x16 rect draws from a 32x32 picture, which
        // drawPixmap fits back into the rect.
        const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

private:
    // The picture that a size is drawn from: the same size, else the next larger one, else the
    // largest there is. A look without pictures of its own uses the normal ones.
    Picture* best(const QSize& size, QIcon::Mode mode)
    {
        Look& look = m_looks[mode].empty() ? m_looks[QIcon::Normal] : m_looks[mode];
        if (look.empty())
            return nullptr;
        for (Picture& p : look) {
            if (p.size.width() >= size.width() && p.size.height() >= size.height())
                return &p;
        }
        return &look.back();
    }

    std::array<Look, 4> m_looks; // by QIcon::Mode; the state is not told apart
    // Pictures drawn at another size or worked out for a look, by look and size.
    std::vector<std::pair<std::pair<int, QSize>, QPixmap>> m_drawn;
};

} // namespace

namespace PictureIcon {

QIcon fromFolders(const QList<int>& sides, const QString& normal, const QString& disabled,
                  const QString& active)
{
    std::array<Look, 4> looks;
    looks[QIcon::Normal] = readFolder(normal, sides);
    looks[QIcon::Disabled] = readFolder(disabled, sides);
    looks[QIcon::Active] = readFolder(active, sides);
    return QIcon(new PictureIconEngine(std::move(looks)));
}

// Only the normal look is filled, so the style works out the disabled, active and selected looks
// from the raw pictures.
QIcon fromRawFolder(const QList<int>& sides, const QString& folder)
{
    std::array<Look, 4> looks;
    looks[QIcon::Normal] = readFolder(folder, sides, true);
    return QIcon(new PictureIconEngine(std::move(looks)));
}

} // namespace PictureIcon
