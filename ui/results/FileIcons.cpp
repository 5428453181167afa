/*
 * Picks item icons: the icon theme's icon for a MIME type when it has one, else a bundled category
 * drawing tinted with the application palette's label colour. Both lookups go through one static
 * cache, and a theme miss is stored as a null icon so it is not looked up again.
 */
#include "results/FileIcons.h"

#include "model/FileTypeTable.h"
#include "scan/CategoryTable.h"
#include "theme/Appearance.h"
#include "theme/Icons.h"
#include "theme/Palette.h"

#include <QApplication>
#include <QHash>
#include <QMimeDatabase>
#include <QPixmap>

#include <algorithm>

namespace tarnwick {

namespace FileIcons {

namespace {

struct Cache
{
    QHash<QByteArray, QIcon> themed; // by MIME type; a null icon when the theme has none
    QHash<qint64, QIcon> bundled;    // by category and appearance
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

QIcon themedIcon(const QByteArray &mimeType)
{
    auto it = cache().themed.constFind(mimeType);
    if (it != cache().themed.constEnd())
        return *it;
    QIcon icon;
    const QMimeType type = QMimeDatabase().mimeTypeForName(QString::fromLatin1(mimeType));
    if (type.isValid()) {
        // The type's own icon name is tried before its generic one, and the first the theme has
        // wins.
        for (const QString &name : {type.iconName(), type.genericIconName()}) {
            if (!name.isEmpty() && QIcon::hasThemeIcon(name)) {
                icon = QIcon::fromTheme(name);
                break;
            }
        }
    }
    cache().themed.insert(mimeType, icon);
    return icon;
}

QIcon bundledIcon(qint64 fileType)
{
    const bool dark = Appearance::isDarkUI(nullptr);
    // Two keys per category, one per appearance: category 3 in the dark UI gives 3 * 2 + 1 = 7.
    const qint64 key = fileType * 2 + (dark ? 1 : 0);
    auto it = cache().bundled.constFind(key);
    if (it != cache().bundled.constEnd())
        return *it;
    const FileTypeTable::Row *row = FileTypeTable::rowOf(fileType);
    // A category the table does not know gets the "other" drawing.
    const QString name = QString::fromLatin1(row ? row->iconName : "other");
    const QColor tint = Palette::labelColor(QApplication::palette());
    QIcon icon;
    // Eight sizes let QIcon pick a sharp pixmap wherever it is shown; a size that draws nothing is
    // left out.
    for (const int px : {16, 24, 32, 48, 64, 96, 128, 256}) {
        const QImage drawn = Icons::categoryIcon(name, px, tint);
        if (!drawn.isNull())
            icon.addPixmap(QPixmap::fromImage(drawn));
    }
    cache().bundled.insert(key, icon);
    return icon;
}

} // namespace

qint64 fileTypeOf(const QByteArray &mimeType)
{
    return CategoryTable::fileTypeCategoryOf(mimeType);
}

QIcon iconFor(const QByteArray &mimeType, qint64 contentType)
{
    if (!mimeType.isEmpty()) {
        const QIcon themed = themedIcon(mimeType);
        if (!themed.isNull())
            return themed;
    }
    const bool isFileType = contentType >= 0 && contentType < FileTypeTable::kFileTypeCount;
    // contentType decides when it is a file-type category or there is no MIME type, clamped to
    // 0..6 (-1 gives 0); otherwise the MIME type's category does.
    return bundledIcon(isFileType || mimeType.isEmpty() ? std::clamp<qint64>(contentType, 0, 6) : fileTypeOf(mimeType));
}

bool themeHasIcon(const QByteArray &mimeType)
{
    return !themedIcon(mimeType).isNull();
}

} // namespace FileIcons

} // namespace tarnwick
