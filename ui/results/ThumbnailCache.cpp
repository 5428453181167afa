/*
 * Reads and writes the freedesktop thumbnail cache for one image file at a time. thumbnail first
 * looks for a fresh entry under the file's URI and under its stricter form, then checks for a
 * failure marker. Only then does it decode the image at reduced size and store the result, with
 * its URI, mtime and size, through writeAtomically. Entries are named by the MD5 of the URI, and a
 * stored MTime must match the file's whole seconds for the entry to count. Files inside the cache
 * itself are decoded but never stored or marked.
 */
#include "results/ThumbnailCache.h"

#include "fileops/PathNames.h"
#include "results/FileUri.h"
#include "results/PreviewMaker.h"
#include "results/ReadableFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

constexpr char kUriKey[] = "Thumb::URI";
constexpr char kMTimeKey[] = "Thumb::MTime";

QByteArray md5Name(const QByteArray &uri)
{
    return QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() + ".png";
}

qint64 secondsOf(qint64 ms)
{
    // Rounds toward minus infinity, so times before 1970 are floored too: 1500 ms gives 1, and
    // -1500 ms gives -2.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

// The cached picture at cachePath when it belongs to uri at mtime.
QImage freshEntry(const QByteArray &cachePath, const QByteArray &uri, qint64 mtime)
{
    QImageReader reader(QFile::decodeName(cachePath), "png");
    const QImage image = reader.read();
    // A picture stored under another URI does not belong to this file.
    if (image.isNull() || image.text(QLatin1String(kUriKey)).toUtf8() != uri)
        return QImage();
    bool ok = false;
    const qint64 stored = image.text(QLatin1String(kMTimeKey)).trimmed().toLongLong(&ok);
    // A missing, unparsable or different MTime makes the entry stale.
    return ok && stored == mtime ? image : QImage();
}

QImage boundedTo(const QImage &image, int pixels)
{
    // Only shrinks: a 256×128 picture asked for at 64 becomes 64×32, and one already small enough
    // is returned as is.
    if (image.isNull() || std::max(image.width(), image.height()) <= pixels)
        return image;
    return image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

ThumbnailCache::ThumbnailCache(QByteArray root)
    : m_root(PathNames::withoutTrailingSlashes(std::move(root)))
{
}

QByteArray ThumbnailCache::defaultRoot()
{
    // A relative XDG_CACHE_HOME is invalid and ignored, as the base
    // directory rules say.
    QByteArray base = qgetenv("XDG_CACHE_HOME");
    // Any value not starting with a slash, an unset variable included, falls back to ~/.cache.
    if (!base.startsWith('/'))
        base = QFile::encodeName(QDir::homePath()) + "/.cache";
    return PathNames::joined(base, "thumbnails");
}

QByteArray ThumbnailCache::pathFor(const QByteArray &uri, int pixels) const
{
    // Sizes up to 128 go to normal, anything larger to large.
    return m_root + (pixels <= kNormalPixels ? "/normal/" : "/large/") + md5Name(uri);
}

QByteArray ThumbnailCache::failurePathFor(const QByteArray &uri) const
{
    return m_root + "/fail/tarnwick/" + md5Name(uri);
}

bool ThumbnailCache::contains(const QByteArray &path) const
{
    const auto under = [](const QByteArray &p, const QByteArray &folder) { return p.startsWith(folder + '/'); };
    // Compared as given, then again with both sides resolved, so a link into the cache is caught;
    // a path that cannot be resolved is compared as it stands.
    return under(path, m_root) || under(PathNames::resolved(path).value_or(path), PathNames::resolved(m_root).value_or(m_root));
}

QImage ThumbnailCache::thumbnail(const QByteArray &path, int pixels, const std::function<bool()> &stopRequested) const
{
    const ReadableFile file(path);
    // Empty or non-regular files, and sizes of zero or less, never get a thumbnail.
    if (!file.isRegular() || file.status().size == 0 || pixels <= 0)
        return QImage();
    const qint64 mtime = secondsOf(file.status().mtimeMs);
    // The folder is chosen by the size asked for: 64 reads the 128 entry, 200 reads the 256 one,
    // and the result is then shrunk to pixels.
    const int edge = pixels <= kNormalPixels ? kNormalPixels : kLargePixels;
    const QByteArray uri = FileUri::fromPath(path);
    // GNOME keys a few names by the stricter URI; theirs is as good as ours.
    const QByteArray strictUri = FileUri::strictFromPath(path);
    for (const QByteArray &candidate : {uri, strictUri}) {
        const QImage cached = freshEntry(pathFor(candidate, edge), candidate, mtime);
        if (!cached.isNull())
            return boundedTo(cached, pixels);
        // When both URIs are the same, a second read would only repeat the first.
        if (strictUri == uri)
            break;
    }
    const bool inside = contains(path);
    // A file marked as failed at this mtime is not decoded again; a change to the file changes its
    // mtime, and so it is tried again.
    if (!inside && !freshEntry(failurePathFor(uri), uri, mtime).isNull())
        return QImage();
    // Checked once, just before the costly open and decode.
    if (stopRequested && stopRequested())
        return QImage();

    QFile device;
    if (!file.openDevice(device))
        return QImage();
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    QImage image;
    if (stored.isValid()) {
        // The reader reports the stored orientation. For an image turned 90 degrees, a stored
        // 4000×3000 is fitted as 3000×4000, and the scaled size is transposed back because it
        // applies before the rotation.
        const bool onItsSide = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize upright = onItsSide ? stored.transposed() : stored;
        const QSize fitted = PreviewMaker::fittedSize(upright, QSize(edge, edge));
        if (fitted != upright)
            reader.setScaledSize(onItsSide ? fitted.transposed() : fitted);
        image = reader.read();
    }
    if (image.isNull()) {
        // Remembered under this application's name only, as the cache's
        // rules ask: another program may well read what Qt cannot.
        if (!inside) {
            // A 1×1 transparent PNG is enough, since only its URI and MTime keys are read.
            QImage marker(1, 1, QImage::Format_ARGB32);
            marker.fill(Qt::transparent);
            writeAtomically(failurePathFor(uri), marker, uri, mtime, qint64(file.status().size));
        }
        return QImage();
    }
    if (!inside)
        writeAtomically(pathFor(uri, edge), image, uri, mtime, qint64(file.status().size));
    return boundedTo(image, pixels);
}

bool ThumbnailCache::writeAtomically(const QByteArray &cachePath, QImage image, const QByteArray &uri,
                                     qint64 mtimeSeconds, qint64 fileSize)
{
    const QByteArray folder = PathNames::parentOf(cachePath);
    if (PathNames::makeFolders(folder) != 0)
        return false;
    // QTemporaryFile makes its file 0600, which is what the cache asks for.
    QTemporaryFile temporary(QFile::decodeName(folder) + QStringLiteral("/.tarnwick-XXXXXX.png"));
    if (!temporary.open())
        return false;
    // Stored as 32-bit ARGB or RGB, chosen by whether the picture has alpha.
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.setText(QLatin1String(kUriKey), QString::fromLatin1(uri));
    image.setText(QLatin1String(kMTimeKey), QString::number(mtimeSeconds));
    image.setText(QStringLiteral("Thumb::Size"), QString::number(fileSize));
    image.setText(QStringLiteral("Software"), QStringLiteral("Tarnwick"));
    QImageWriter writer(&temporary, "png");
    if (!writer.write(image) || !temporary.flush() || ::fchmod(temporary.handle(), 0600) != 0)
        return false;
    if (::rename(QFile::encodeName(temporary.fileName()).constData(), cachePath.constData()) != 0)
        return false;
    // Auto-removal is turned off only after a successful rename; any earlier return lets
    // QTemporaryFile delete its file.
    temporary.setAutoRemove(false);
    return true;
}

} // namespace tarnwick
