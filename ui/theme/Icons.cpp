/*
 * Renders the bundled SVG icons into square images. image() returns a null image for a
 * non-positive size, a missing file or an SVG that cannot be read; categoryIcon() tints those
 * renders and caches them; appIcon() gathers seven sizes into one QIcon.
 */
#include "theme/Icons.h"

#include <QHash>

#include "model/FileTypeTable.h"
#include "theme/Appearance.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace tarnwick {

namespace Icons {

QStringList categoryIconNames()
{
    QStringList names;
    for (const FileTypeTable::Row &row : FileTypeTable::kRows)
        names << QString::fromLatin1(row.iconName);
    return names;
}

QImage image(const QString &name, int px)
{
    if (px <= 0)
        return QImage();
    const QString path = QStringLiteral(":/icons/%1.svg").arg(name);
    if (!QFile::exists(path))
        return QImage();
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return QImage();
    QImage result(px, px, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, px, px));
    return result;
}

QImage categoryIcon(const QString &name, int px, const QColor &tint)
{
    // Lists paint the same few icons on every frame; rendering an SVG each
    // time costs more than the rest of a row.
    static QHash<QString, QImage> cache;
    const QString key = name + QLatin1Char('/') + QString::number(px) + QLatin1Char('/')
                        + QString::number(tint.rgba(), 16);
    // The key holds the name, the size and the tint's ARGB value in hex, so each colour has its
    // own entry; an absent icon is also cached, as a null image.
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    const QImage shape = image(name, px);
    const QImage tinted = shape.isNull() ? shape : Appearance::tintedWith(shape, tint);
    // Instead of evicting single entries, the whole cache is emptied once it holds more than 512.
    if (cache.size() > 512)
        cache.clear();
    cache.insert(key, tinted);
    return tinted;
}

QIcon appIcon()
{
    QIcon icon;
    for (const int px : {16, 24, 32, 48, 64, 128, 256}) {
        const QImage rendered = image(QStringLiteral("tarnwick"), px);
        // Sizes that fail to render are skipped, so the result is an empty icon when the SVG is
        // absent.
        if (!rendered.isNull())
            icon.addPixmap(QPixmap::fromImage(rendered));
    }
    return icon;
}

} // namespace Icons

} // namespace tarnwick
