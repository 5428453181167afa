/*
 * Builds a PreviewContent for one item. make first reads the item's own status, which can report a
 * symbolic link, and turns a link away as facts only. Otherwise it opens the item through
 * ReadableFile and dispatches, on what the item is and on its MIME type, to a folder, PDF, image,
 * archive or text helper. Each helper takes the Content by value, fills in the fields of its kind
 * and returns it. On failure a helper returns infoOnly, which keeps the facts gathered so far and
 * adds a Reason. stopRequested is checked before any type-specific work and is handed on to the
 * archive listing and to the folder walk.
 */
#include "results/PreviewMaker.h"

#include "desktop/FileTypes.h"
#include "fileops/DirectoryListing.h"
#include "fileops/ItemStatus.h"
#include "fileops/PathNames.h"
#include "results/ArchiveListing.h"
#include "results/PreviewText.h"
#include "results/ReadableFile.h"

#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPdfDocument>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarnwick {

namespace PreviewMaker {

namespace {

using Content = PreviewContent;
using Kind = PreviewContent::Kind;
using Reason = PreviewContent::Reason;

// Enough of the start of a file for the type database to recognise it.
constexpr qint64 kSniffBytes = 4096;

// Maps an errno value to the Reason shown. Any value not listed here, including 0, becomes
// Unreadable.
Reason reasonFor(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return Reason::NoPermission;
    case ENOENT:
    case ENOTDIR:
        return Reason::Missing;
    default:
        return Reason::Unreadable;
    }
}

void takeFacts(Content &content, const ItemStatus &status)
{
    // Only regular files and links give a size here. For a folder or any other kind, content.size
    // keeps the scan's figure.
    if (status.kind == ItemStatus::Kind::Regular || status.kind == ItemStatus::Kind::Symlink)
        content.size = qint64(status.size);
    content.modifiedMs = status.mtimeMs;
    content.lastOpenedMs = status.atimeMs;
    // Without a birth time, addedMs stays unset and the Added row is hidden.
    if (status.hasBirthTime)
        content.addedMs = status.btimeMs;
}

// Keeps every fact already gathered. Reason::None here means nothing failed; the type simply has
// no preview.
Content infoOnly(Content content, Reason reason)
{
    content.kind = Kind::Info;
    content.reason = reason;
    return content;
}

bool isTextType(const QMimeType &type)
{
    // The second test catches text types the database does not derive from text/plain.
    return type.inherits(QStringLiteral("text/plain")) || type.name().startsWith(QLatin1String("text/"));
}

// Whether Qt has a decoder for the type under its name or one of its aliases.
bool canDecode(const QByteArray &mimeType)
{
    // Qt may list a type under a name other than the one the scan used. So the type's aliases, its
    // canonical name and the raw string are all tried.
    const QList<QByteArray> supported = QImageReader::supportedMimeTypes();
    const QMimeType type = QMimeDatabase().mimeTypeForName(QString::fromLatin1(mimeType));
    QStringList names = type.aliases();
    names << type.name() << QString::fromLatin1(mimeType);
    return std::any_of(names.cbegin(), names.cend(),
                       [&supported](const QString &name) { return supported.contains(name.toLatin1()); });
}

Content makeImage(Content content, const ReadableFile &file, const QSize &area)
{
    if (!canDecode(content.mimeType))
        return infoOnly(std::move(content), Reason::None);
    QFile device;
    if (!file.openDevice(device))
        return infoOnly(std::move(content), Reason::Unreadable);
    QImageReader reader(&device);
    // Lets the reader apply the file's stored orientation.
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid())
        return infoOnly(std::move(content), Reason::DamagedImage);
    // Scaling happens before the orientation is applied, so the box is
    // turned with the picture when the picture lies on its side.
    const bool onItsSide = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize upright = onItsSide ? stored.transposed() : stored;
    // Worked example: a stored 4000×3000 picture that lies on its side, with an 800×800 area. The
    // upright size is 3000×4000, which fits as 600×800. The reader is therefore asked for 800×600,
    // before it rotates.
    const QSize fitted = fittedSize(upright, area);
    if (fitted != upright)
        reader.setScaledSize(onItsSide ? fitted.transposed() : fitted);
    const QImage image = reader.read();
    if (image.isNull()) {
        // Estimates four bytes per pixel of the stored size to tell a refusal under the allocation
        // limit from real damage. The limit is in megabytes, and 0 means no limit. For example,
        // 20000×20000 pixels comes to 1.6e9 bytes, about 1526 MB.
        const qint64 bytesNeeded = qint64(stored.width()) * stored.height() * 4;
        const bool tooLarge = QImageReader::allocationLimit() > 0
            && bytesNeeded > qint64(QImageReader::allocationLimit()) * 1024 * 1024;
        return infoOnly(std::move(content), tooLarge ? Reason::ImageTooLarge : Reason::DamagedImage);
    }
    content.kind = Kind::Image;
    content.image = image;
    content.sourceSize = upright;
    // True only when no scaling was asked, which tells the view that a larger area cannot show
    // more detail.
    content.imageIsWholeSource = fitted == upright;
    return content;
}

Content makePdf(Content content, const ReadableFile &file, const QSize &area)
{
    QFile device;
    if (!file.openDevice(device))
        return infoOnly(std::move(content), Reason::Unreadable);
    QPdfDocument document;
    document.load(&device);
    // Covers any load failure and a document with no pages. A password error gives LockedPdf;
    // anything else gives DamagedPdf.
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1) {
        const bool locked = document.error() == QPdfDocument::Error::IncorrectPassword;
        return infoOnly(std::move(content), locked ? Reason::LockedPdf : Reason::DamagedPdf);
    }
    const QSizeF points = document.pagePointSize(0);
    if (points.isEmpty())
        return infoOnly(std::move(content), Reason::DamagedPdf);
    // A page is drawn, not decoded: it may be enlarged to fill the area.
    const QSize pixels = points.scaled(QSizeF(area), Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    const QImage rendered = document.render(0, pixels);
    if (rendered.isNull())
        return infoOnly(std::move(content), Reason::DamagedPdf);
    // Pages without a background of their own are transparent; paper is white.
    QImage page(rendered.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter(&page).drawImage(0, 0, rendered);
    content.kind = Kind::Pdf;
    content.image = page;
    // sourceSize holds the page's size in rounded points, not pixels.
    content.sourceSize = points.toSize();
    content.pageCount = document.pageCount();
    return content;
}

Content makeText(Content content, const ReadableFile &file)
{
    const QByteArray head = file.head(PreviewText::kTextHeadBytes);
    // The text counts as truncated only when the file is longer than what was read. The flag also
    // decides how decodeHead treats a sequence cut off at the end.
    content.textTruncated = qint64(file.status().size) > head.size();
    content.text = PreviewText::decodeHead(head, content.textTruncated);
    content.kind = Kind::Text;
    return content;
}

Content makeArchive(Content content, const ReadableFile &file, const std::function<bool()> &stopRequested)
{
    // Lists through the descriptor already open, so the file is not opened a second time by name.
    // The listing's own complete flag becomes listComplete.
    ArchiveListing listing = ArchiveListing::read(file.fd(), stopRequested);
    if (!listing.opened)
        return infoOnly(std::move(content), Reason::UnlistedArchive);
    content.kind = Kind::Archive;
    content.entries = std::move(listing.entries);
    content.entryCount = listing.entryCount;
    content.unpackedBytes = listing.unpackedBytes;
    content.listComplete = listing.complete;
    return content;
}

// The running total of a folder walk. complete turns false when the walk stopped before it
// finished.
struct Measure
{
    qint64 bytes = 0;
    bool complete = true;
};

// Everything inside a folder, without following links or leaving its file
// system, until the entry budget runs out. Only when the scan gave no size.
Measure measureFolder(const QByteArray &root, const std::function<bool()> &stopRequested)
{
    Measure measure;
    // Holds the top folder's device, so subfolders on another mounted file system are never
    // entered.
    const ItemStatus top = ItemStatus::ofTarget(root);
    std::vector<QByteArray> pending{root};
    DirectoryListing::Entries entries;
    qint64 seen = 0;
    while (!pending.empty()) {
        // The budget counts entries, not folders, and is checked only between folders. One large
        // folder can therefore push seen past the limit before the walk stops, and bytes is then a
        // lower bound.
        if (seen >= kFolderMeasureEntries || (stopRequested && stopRequested())) {
            measure.complete = false;
            break;
        }
        // pending is used as a stack, so the walk goes depth first.
        const QByteArray folder = std::move(pending.back());
        pending.pop_back();
        // A folder that cannot be opened is skipped without marking the measure incomplete.
        const int fd = ReadableFile::openForReading(folder.constData(), O_DIRECTORY | O_NOFOLLOW);
        if (fd < 0)
            continue;
        DirectoryListing::readEntries(fd, entries);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            ++seen;
            const ItemStatus status = ItemStatus::at(fd, entries.name(i));
            // Only regular files add bytes. Every other kind of entry still counts against the
            // budget.
            if (status.kind == ItemStatus::Kind::Directory && status.device == top.device)
                pending.push_back(PathNames::joined(folder, QByteArray(entries.name(i))));
            else if (status.kind == ItemStatus::Kind::Regular)
                measure.bytes += qint64(status.size);
        }
        ::close(fd);
    }
    return measure;
}

Content makeFolder(Content content, const ReadableFile &file, qint64 scannedSize,
                   const std::function<bool()> &stopRequested)
{
    DirectoryListing::Entries entries;
    const int error = DirectoryListing::readEntries(file.fd(), entries);
    // An error after some entries were read still lists those entries, marked incomplete. Only an
    // error with nothing read falls back to facts.
    if (error != 0 && entries.size() == 0)
        return infoOnly(std::move(content), reasonFor(error));
    content.kind = Kind::Folder;
    content.entryCount = qint64(entries.size());
    content.listComplete = error == 0;

    // The first names in a readable order, without sorting the whole listing.
    std::vector<std::pair<QString, std::size_t>> named;
    named.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        named.emplace_back(QFile::decodeName(entries.name(i)), i);
    // Only the first shown names are put in order, at roughly n·log(shown) cost for n entries.
    const auto shown = std::min<std::size_t>(named.size(), kFolderShownEntries);
    std::partial_sort(named.begin(), named.begin() + std::ptrdiff_t(shown), named.end(), [](const auto &a, const auto &b) {
        // Names are compared without case first, and ties are broken by exact comparison. So "b",
        // "a", "A" come out as A, a, b every time.
        const int c = a.first.compare(b.first, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.first < b.first;
    });
    for (std::size_t k = 0; k < shown; ++k) {
        // Status is looked up only for the names shown, not for every entry.
        const ItemStatus status = ItemStatus::at(file.fd(), entries.name(named[k].second));
        const bool isFolder = status.kind == ItemStatus::Kind::Directory;
        content.entries.append({PreviewText::forDisplay(named[k].first),
                                status.kind == ItemStatus::Kind::Regular ? qint64(status.size) : -1, isFolder});
    }
    // The scan's size is used when there is one. Only an unknown size (-1) triggers the budgeted
    // walk.
    if (scannedSize >= 0) {
        content.size = scannedSize;
    } else {
        const Measure measure = measureFolder(content.path, stopRequested);
        content.size = measure.bytes;
        content.sizeComplete = measure.complete;
    }
    return content;
}

} // namespace

QSize fittedSize(const QSize &source, const QSize &area)
{
    if (source.isEmpty())
        return QSize();
    // No area yet (a view not laid out) still must not decode at full size.
    const QSize box = area.isEmpty() ? QSize(512, 512) : area;
    if (source.width() <= box.width() && source.height() <= box.height())
        return source;
    // The 1×1 floor keeps a very thin source from vanishing. For example, 10000×1 fitted into
    // 512×512 rounds to 512×0 and becomes 512×1.
    return source.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

PreviewContent make(const PreviewItem &item, const QSize &areaPixels, const std::function<bool()> &stopRequested)
{
    Content content;
    content.path = item.path;
    content.mimeType = item.mimeType;
    content.size = item.fileSize;
    // Both size fields start as the scan's figure. takeFacts may later replace size, but diskSize
    // always keeps what the scan measured.
    content.diskSize = item.fileSize;
    // An empty path gives Kind::Nothing with no reason.
    if (!item.isValid())
        return content;
    const QMimeDatabase database;
    const auto describe = [&database](Content &c) {
        c.typeName = database.mimeTypeForName(QString::fromLatin1(c.mimeType)).comment();
    };

    // The item's own status gives the facts even when it may not be read.
    const ItemStatus own = ItemStatus::ofPath(item.path);
    // When even the status cannot be read, the reason comes from its errno. For example, ENOENT
    // gives Missing.
    if (!own.ok()) {
        describe(content);
        return infoOnly(std::move(content), reasonFor(own.error));
    }
    takeFacts(content, own);
    if (own.isSymlink()) {
        content.isLink = true;
        content.linkTarget = PathNames::linkTarget(item.path);
        content.mimeType = FileTypes::kSymlinkType;
        describe(content);
        return infoOnly(std::move(content), Reason::None);
    }

    const ReadableFile file(item.path);
    if (!file.isOpen()) {
        // A link whose target is gone is still there to be cleaned up.
        const Reason reason = own.isSymlink() && file.error() == ENOENT ? Reason::None : reasonFor(file.error());
        describe(content);
        return infoOnly(std::move(content), reason);
    }
    // The opened file's status replaces the facts taken from the path's own status.
    takeFacts(content, file.status());
    if (file.isFolder()) {
        // Also for a link to a folder, which its name alone could not tell.
        content.mimeType = FileTypes::kFolderType;
        describe(content);
        return makeFolder(std::move(content), file, item.fileSize, stopRequested);
    }
    if (!file.isRegular()) {
        describe(content);
        return infoOnly(std::move(content), Reason::None);
    }

    // The first bytes are read only when the scan had no usable type; otherwise the scan's type is
    // taken as it is.
    if (content.mimeType.isEmpty() || content.mimeType == FileTypes::kUnknownType) {
        const QString name = QFile::decodeName(PathNames::baseNameOf(item.path));
        content.mimeType = database.mimeTypeForFileNameAndData(name, file.head(kSniffBytes)).name().toLatin1();
    }
    describe(content);
    // content.size here is the opened file's length, so an empty file is caught before any decoder
    // runs.
    if (content.size == 0)
        return infoOnly(std::move(content), Reason::Empty);
    // A stopped job returns a blank Nothing, meant only to be dropped.
    if (stopRequested && stopRequested())
        return Content();

    const QMimeType type = database.mimeTypeForName(QString::fromLatin1(content.mimeType));
    // The checks run in this order, so a type that matches more than one family goes to the first
    // one that matches.
    if (FileTypes::isPdfType(content.mimeType) || type.inherits(QString::fromLatin1(FileTypes::kPdfType)))
        return makePdf(std::move(content), file, areaPixels);
    if (FileTypes::conformsTo(content.mimeType, FileTypes::Family::Image))
        return makeImage(std::move(content), file, areaPixels);
    if (FileTypes::conformsTo(content.mimeType, FileTypes::Family::Archive))
        return makeArchive(std::move(content), file, stopRequested);
    if (isTextType(type))
        return makeText(std::move(content), file);
    // Any other regular file shows its facts with no reason.
    return infoOnly(std::move(content), Reason::None);
}

} // namespace PreviewMaker

} // namespace tarnwick
