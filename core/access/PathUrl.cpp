/*
 * Converts between raw byte paths and file URLs, and normalises paths. fromPath percent-encodes a
 * path, and pathOf decodes one back to bytes without trailing slashes. absoluteString gives the
 * canonical string used for store keys. normalisedPath resolves links for as long as components
 * exist and keeps the rest lexically. normalisedURL combines pathOf, normalisedPath and fromPath,
 * so any local URL ends up in key form.
 */
#include "access/PathUrl.h"

#include "fileops/PathNames.h"

#include <QList>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

// RFC 3986 path characters that need no escape; everything else is escaped.
constexpr const char *kPathSafe = "/!$&'()*+,;=:@";

bool realPath(const QByteArray &path, QByteArray *out)
{
    const std::optional<QByteArray> real = PathNames::resolved(path);
    if (!real)
        return false;
    *out = *real;
    return true;
}

QByteArray currentFolder()
{
    char buffer[PATH_MAX];
    // If getcwd fails, "/" is used, so a relative input is then taken from the root.
    return ::getcwd(buffer, sizeof buffer) ? QByteArray(buffer) : QByteArray("/");
}

} // namespace

namespace PathUrl {

QUrl fromPath(const QByteArray &path, bool isFolder)
{
    if (path.isEmpty())
        return {};
    QByteArray encoded = PathNames::withoutTrailingSlashes(path).toPercentEncoding(kPathSafe);
    if (isFolder && !encoded.endsWith('/'))
        encoded.append('/');
    return QUrl(QString::fromLatin1("file://" + encoded), QUrl::StrictMode);
}

QUrl fromPath(const QByteArray &path)
{
    struct stat sb;
    // stat follows links; a missing item or a failed stat counts as a file, which gives no
    // trailing slash.
    const bool folder = ::stat(path.constData(), &sb) == 0 && S_ISDIR(sb.st_mode);
    return fromPath(path, folder);
}

QByteArray pathOf(const QUrl &url)
{
    // Invalid, non-file or host-bearing URLs give an empty path, which callers treat as not local.
    if (!url.isValid() || url.scheme() != QLatin1String("file") || !url.host().isEmpty())
        return {};
    // Decodes the fully encoded path, so percent escapes come back as the raw bytes fromPath
    // encoded.
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!path.startsWith('/'))
        return {};
    return PathNames::withoutTrailingSlashes(path);
}

bool isFolderURL(const QUrl &url)
{
    return url.path(QUrl::FullyEncoded).endsWith(QLatin1Char('/'));
}

QString absoluteString(const QUrl &url)
{
    const QByteArray path = pathOf(url);
    // A URL that is not local keeps its own encoded string, so it can never equal a local key.
    if (path.isEmpty())
        return url.toString(QUrl::FullyEncoded);
    return fromPath(path, isFolderURL(url)).toString(QUrl::FullyEncoded);
}

QByteArray normalisedPath(const QByteArray &input)
{
    if (input.isEmpty())
        return {};
    // A relative input is joined to the current folder before any component is looked at.
    const QByteArray absolute = input.startsWith('/') ? input : PathNames::joined(currentFolder(), input);

    // current is a real path (exists, no links) until a component is missing;
    // from there on the rest is kept lexically in pending.
    QByteArray current = "/";
    QList<QByteArray> pending;
    for (const QByteArray &part : absolute.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        // Once pending is empty, ".." moves to the parent of the resolved current, so it climbs
        // past a link's target rather than the link.
        if (part == "..") {
            if (!pending.isEmpty())
                pending.removeLast();
            else
                current = PathNames::parentOf(current);
            continue;
        }
        // After the first missing component no later part is resolved: "/tmp/x/y" with x missing
        // keeps "x/y" lexically. A "..", however, can empty pending again so that resolving
        // resumes.
        if (pending.isEmpty()) {
            QByteArray resolved;
            if (realPath(PathNames::joined(current, part), &resolved)) {
                current = resolved;
                continue;
            }
        }
        pending.append(part);
    }
    for (const QByteArray &part : pending)
        current = PathNames::joined(current, part);
    return current;
}

QUrl normalisedURL(const QUrl &url)
{
    const QByteArray path = pathOf(url);
    if (path.isEmpty())
        return {};
    // The one-argument fromPath stats the normalised path to decide whether a trailing slash is
    // added.
    return fromPath(normalisedPath(path));
}

} // namespace PathUrl

} // namespace tarnwick
