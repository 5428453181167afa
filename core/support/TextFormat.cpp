/*
 * Formats byte counts, item counts and dates into interface strings. Several size styles use
 * decimal units, and file info lines join a size with a local-time date. Overloads without a
 * language flag ask Translations for the current one. Those taking a FileRecord read its size and
 * its creation or last-access time.
 */
#include "support/TextFormat.h"

#include "model/FileRecord.h"

#include "support/Translations.h"

#include <QLocale>

namespace tarnwick {

QString TextFormat::decimalSizeString(qint64 bytes)
{
    // Units are powers of 1000, so 2,300 bytes is "2.3 KB". A negative count ends as "0" followed
    // by the translated unit.
    const double n = static_cast<double>(static_cast<float>(bytes));
    if (bytes >= 1'000'000'000'000)
        return QString::asprintf("%.2f TB", n / 1e12);
    if (bytes >= 1'000'000'000)
        return QString::asprintf("%.2f GB", n / 1e9);
    if (bytes >= 1'000'000)
        return QString::asprintf("%.1f MB", n / 1e6);
    if (bytes >= 1'000)
        return QString::asprintf("%.1f KB", n / 1e3);
    const QString unit = Translations::localized("Bytes");
    if (bytes >= 0)
        return QString::asprintf("%.0f ", n) + unit;
    return QStringLiteral("0 ") + unit;
}

QString TextFormat::compactSizeString(quint64 bytes)
{
    const double n = static_cast<double>(bytes);
    // Amounts below a megabyte show in KB even under one kilobyte: 500 bytes is "0.50 KB" and
    // 2,500,000 is "2.5 MB". Zero gives the translated "Zero bytes".
    if (bytes >= 1'000'000'001)
        return QString::asprintf("%.2f GB", n / 1e9);
    if (bytes >= 1'000'001)
        return QString::asprintf("%.1f MB", n / 1e6);
    if (bytes >= 1)
        return QString::asprintf("%.2f KB", n / 1e3);
    return Translations::localized("Zero bytes");
}

QString TextFormat::chartSizeString(qint64 bytes)
{
    // Zero and negative counts give "0 " and the translated unit.
    if (bytes < 1)
        return QStringLiteral("0 ") + Translations::localized("Bytes");
    return compactSizeString(static_cast<quint64>(bytes));
}

QString TextFormat::deleteSizeString(qint64 bytes)
{
    // Zero and negative counts give "0 Bytes"; the rest go to compactSizeString.
    if (bytes < 1)
        return QStringLiteral("0 Bytes");
    return compactSizeString(static_cast<quint64>(bytes));
}

// The plural "items" needs a count of 2 or more; 0 and 1 both take "item".
QString TextFormat::itemCountString(qint64 count)
{
    // Grouped as the user's locale writes numbers: "6,110 items".
    return QLocale().toString(count) + QLatin1Char(' ')
        + Translations::localized(count >= 2 ? "items" : "item");
}

QString TextFormat::languageFlag()
{
    return Translations::languageFlag();
}

QString TextFormat::infoDateFormat(const QString &languageFlag)
{
    // Only "zh" gets the year-month-day pattern; any other flag gets day, short month name and
    // year.
    if (languageFlag == QLatin1String("zh"))
        return QStringLiteral("yyyy年MM月d日");
    return QStringLiteral("d MMM yyyy");
}

QString TextFormat::infoDateFormat()
{
    return infoDateFormat(languageFlag());
}

QString TextFormat::infoDateString(const QDateTime &when, const QString &languageFlag)
{
    // The time is shown in local time, with month names from the default QLocale rather than from
    // languageFlag.
    return QLocale().toString(when.toLocalTime(), infoDateFormat(languageFlag));
}

QString TextFormat::infoDateString(const QDateTime &when)
{
    return infoDateString(when, languageFlag());
}

QString TextFormat::fileInfoLine(qint64 bytes, const QDateTime &when, const QString &languageFlag)
{
    // Negative sizes show as zero. An invalid date leaves only the size; otherwise the line reads
    // "size | date".
    const QString size = compactSizeString(bytes > 0 ? static_cast<quint64>(bytes) : 0);
    if (!when.isValid())
        return size;
    return size + QStringLiteral(" | ") + infoDateString(when, languageFlag);
}

QString TextFormat::fileInfoLine(qint64 bytes, const QDateTime &when)
{
    return fileInfoLine(bytes, when, languageFlag());
}

QString TextFormat::fileInfoLine(const FileRecord &record, const QString &languageFlag)
{
    return fileInfoLine(record.fileSize(), record.createTime(), languageFlag);
}

QString TextFormat::fileInfoLine(const FileRecord &record)
{
    return fileInfoLine(record.fileSize(), record.createTime());
}

QString TextFormat::lastUseInfoLine(const FileRecord &record, const QString &languageFlag)
{
    return fileInfoLine(record.fileSize(), record.lastAccessTime(), languageFlag);
}

QString TextFormat::lastUseInfoLine(const FileRecord &record)
{
    return fileInfoLine(record.fileSize(), record.lastAccessTime());
}

} // namespace tarnwick
