/*
 * Formats byte counts, item counts and dates into interface strings. Several size styles use
 * decimal units, and file info lines join a size with a local-time date. Overloads without a
 * language flag take the current one from TWMultilingualManager. Those taking a KTFileobj read its
 * size and its creation or last-access time.
 */
#include "support/TWTextFormat.h"

#include "model/KTFileobj.h"

#include "support/TWMultilingualManager.h"

#include <QLocale>

QString TWTextFormat::decimalSizeString(qint64 bytes)
{
    // Units are powers of 1000, so 1,500,000 bytes is "1.5 MB". A negative count ends as "0"
    // followed by the translated unit.
    const double n = static_cast<double>(static_cast<float>(bytes));
    if (bytes >= 1'000'000'000'000)
        return QString::asprintf("%.2f TB", n / 1e12);
    if (bytes >= 1'000'000'000)
        return QString::asprintf("%.2f GB", n / 1e9);
    if (bytes >= 1'000'000)
        return QString::asprintf("%.1f MB", n / 1e6);
    if (bytes >= 1'000)
        return QString::asprintf("%.1f KB", n / 1e3);
    const QString unit = TWMultilingualManager::LocalizedString("Bytes");
    if (bytes >= 0)
        return QString::asprintf("%.0f ", n) + unit;
    return QStringLiteral("0 ") + unit;
}

QString TWTextFormat::compactSizeString(quint64 bytes)
{
    const double n = static_cast<double>(bytes);
    // Amounts below a megabyte show in KB even under one kilobyte: 500 bytes is "0.50 KB" and
    // 2,500,000,000 is "2.50 GB". Zero gives the translated "Zero bytes".
    if (bytes >= 1'000'000'001)
        return QString::asprintf("%.2f GB", n / 1e9);
    if (bytes >= 1'000'001)
        return QString::asprintf("%.1f MB", n / 1e6);
    if (bytes >= 1)
        return QString::asprintf("%.2f KB", n / 1e3);
    return TWMultilingualManager::LocalizedString("Zero bytes");
}

QString TWTextFormat::chartSizeString(qint64 bytes)
{
    // Zero and negative counts give "0 " and the translated unit.
    if (bytes < 1)
        return QStringLiteral("0 ") + TWMultilingualManager::LocalizedString("Bytes");
    return compactSizeString(static_cast<quint64>(bytes));
}

QString TWTextFormat::deleteSizeString(qint64 bytes)
{
    // Zero and negative counts give "0 Bytes"; the rest go to compactSizeString.
    if (bytes < 1)
        return QStringLiteral("0 Bytes");
    return compactSizeString(static_cast<quint64>(bytes));
}

QString TWTextFormat::itemCountString(qint64 count)
{
    // Only counts of 2 or more take "items", so 0 gives "0 item".
    return QString::number(count) + QLatin1Char(' ')
        + TWMultilingualManager::LocalizedString(count >= 2 ? "items" : "item");
}

QString TWTextFormat::languageFlag()
{
    return TWMultilingualManager::languageFlag();
}

QString TWTextFormat::infoDateFormat(const QString &languageFlag)
{
    // Only "zh" gets the year-month-day pattern; any other flag gets day, short month name and
    // year.
    if (languageFlag == QLatin1String("zh"))
        return QStringLiteral("yyyy年MM月d日");
    return QStringLiteral("d MMM yyyy");
}

QString TWTextFormat::infoDateFormat()
{
    return infoDateFormat(languageFlag());
}

QString TWTextFormat::infoDateString(const QDateTime &when, const QString &languageFlag)
{
    // Month names come from the default QLocale, not from languageFlag.
    return QLocale().toString(when.toLocalTime(), infoDateFormat(languageFlag));
}

QString TWTextFormat::infoDateString(const QDateTime &when)
{
    return infoDateString(when, languageFlag());
}

QString TWTextFormat::fileInfoLine(qint64 bytes, const QDateTime &when, const QString &languageFlag)
{
    // Negative sizes show as zero. An invalid date leaves only the size; otherwise the line reads
    // "size | date".
    const QString size = compactSizeString(bytes > 0 ? static_cast<quint64>(bytes) : 0);
    if (!when.isValid())
        return size;
    return size + QStringLiteral(" | ") + infoDateString(when, languageFlag);
}

QString TWTextFormat::fileInfoLine(qint64 bytes, const QDateTime &when)
{
    return fileInfoLine(bytes, when, languageFlag());
}

QString TWTextFormat::fileInfoLine(const KTFileobj &record, const QString &languageFlag)
{
    return fileInfoLine(record.fileSize(), record.createTime(), languageFlag);
}

QString TWTextFormat::fileInfoLine(const KTFileobj &record)
{
    return fileInfoLine(record.fileSize(), record.createTime());
}

QString TWTextFormat::lastUseInfoLine(const KTFileobj &record, const QString &languageFlag)
{
    return fileInfoLine(record.fileSize(), record.lassAccessTime(), languageFlag);
}

QString TWTextFormat::lastUseInfoLine(const KTFileobj &record)
{
    return fileInfoLine(record.fileSize(), record.lassAccessTime());
}
