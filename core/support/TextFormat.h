#pragma once

#include <QDateTime>
#include <QString>

namespace tarnwick {

class FileRecord;

// The size, count and date texts the views show. Sizes are decimal
// (1 KB = 1,000 bytes). Each view family has its own rule, thresholds and zero
// text, so the rules are kept apart rather than merged into one formatter.
// Numbers always use a full stop; the words "Bytes", "Zero bytes", "item" and
// "items" are localised. Stateless; any thread.
class TextFormat
{
public:
    // Category size column and saved-space total: TB/GB with two decimals,
    // MB/KB with one, whole bytes below 1,000, "0 Bytes" below zero. The count
    // passes through a 32-bit float first, so it keeps 24 significant bits.
    static QString decimalSizeString(qint64 bytes);
    // File info line and the home charts' labels: "Zero bytes" for 0, then
    // KB (two decimals) up to 1,000,000, MB up to 1,000,000,000, GB beyond.
    static QString compactSizeString(quint64 bytes);
    // Ring chart of deleted bytes: as the compact rule, "0 Bytes" below 1.
    static QString chartSizeString(qint64 bytes);
    // Size in the delete confirmation: as the chart rule, with the fixed text
    // "0 Bytes" for 0 or less.
    static QString deleteSizeString(qint64 bytes);
    // "0 item", "1 item", "2 items".
    // A count grouped by thousands with commas, as the interface's
    // languages write it, whatever the system's number format: "6,110".
    static QString countString(qint64 count);
    static QString itemCountString(qint64 count);

    // Translations::languageFlag(): "zh" under the Chinese table,
    // "en" when no table translates "Lflag".
    static QString languageFlag();
    // The date pattern of the file info line for a language flag.
    static QString infoDateFormat(const QString &languageFlag);
    static QString infoDateFormat();
    // when in local time, in the info date pattern, month names from the
    // current locale.
    static QString infoDateString(const QDateTime &when, const QString &languageFlag);
    static QString infoDateString(const QDateTime &when);
    // "<compact size> | <date>". A negative size reads as 0; without a valid
    // date only the size is shown.
    static QString fileInfoLine(qint64 bytes, const QDateTime &when, const QString &languageFlag);
    static QString fileInfoLine(qint64 bytes, const QDateTime &when);
    // The line under a record's name in the file list: its size and creation
    // date, or (lastUseInfoLine, for Recent) its size and last-use date. The
    // overloads with a language flag take it instead of looking it up.
    static QString fileInfoLine(const FileRecord &record, const QString &languageFlag);
    static QString fileInfoLine(const FileRecord &record);
    static QString lastUseInfoLine(const FileRecord &record, const QString &languageFlag);
    static QString lastUseInfoLine(const FileRecord &record);
};

} // namespace tarnwick
