#pragma once

#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <QVector>

#include <optional>

namespace tarnwick {

// What a preview job made for one item: the kind chosen, the picture, text or
// listing to show, and the facts of the item. Texts for the user are chosen
// by the view from reason, so the worker never looks up a translation. A plain
// value made on a worker and handed to the UI thread.
struct PreviewContent
{
    enum class Kind { Nothing, Image, Pdf, Text, Archive, Folder, Info };
    // Why an item that might have had a picture or a listing shows only its facts.
    enum class Reason {
        None,
        Missing,        // gone since the scan
        NoPermission,   // the file may not be read
        Unreadable,     // another read error
        Empty,          // 0 bytes
        DamagedImage,
        ImageTooLarge,  // more pixels than an image may decode into
        DamagedPdf,
        LockedPdf,      // a password is needed
        UnlistedArchive // not an archive libarchive can list, or damaged
    };

    struct Entry
    {
        QString name;      // decoded for display, control characters replaced
        qint64 size = -1;  // -1 when the listing does not say
        bool isFolder = false;
    };

    Kind kind = Kind::Nothing;
    Reason reason = Reason::None;

    QByteArray path;
    QByteArray mimeType;   // the scan's type, or what the content says when the name said nothing
    QString typeName;      // the MIME type's description in the user's language
    // A symbolic link is shown as itself, never as what it points to: what
    // a clean-up removes is the link. linkTarget is what it holds, as bytes.
    bool isLink = false;
    QByteArray linkTarget;
    qint64 size = -1;      // bytes; for a folder, everything inside it
    bool sizeComplete = true; // false when a folder was measured only in part
    // What the item takes on disk as the scan measured it (the figure its row
    // shows and a deletion frees); -1 when unknown.
    qint64 diskSize = -1;
    std::optional<qint64> modifiedMs;
    std::optional<qint64> addedMs;
    std::optional<qint64> lastOpenedMs;

    // Image and PDF: the picture, fitted to the area asked for, and the
    // source's full size (pixels; points for a PDF page) upright.
    QImage image;
    QSize sourceSize;
    bool imageIsWholeSource = false; // true when the source is no larger than the picture
    int pageCount = 0;

    // Text: the decoded start of the file.
    QString text;
    bool textTruncated = false;

    // Archive and folder: the first entries, how many there are in all and,
    // for an archive, their unpacked total. listComplete is false when the
    // listing stopped at its budget, so the counts are lower bounds.
    QVector<Entry> entries;
    qint64 entryCount = 0;
    qint64 unpackedBytes = 0;
    bool listComplete = true;
};

} // namespace tarnwick

Q_DECLARE_METATYPE(tarnwick::PreviewContent)
