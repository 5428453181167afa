/*
 * Builds failure results for the file operations. A reserved code gets a text of ours, any other
 * errno the system's text. The shown path is elided while the result keeps the full one.
 */
#include "fileops/FileOpFailure.h"

#include "support/SafeText.h"
#include "support/Translations.h"

#include <QFile>

namespace tarnwick {

namespace {

QString tr(const char *text)
{
    return Translations::localized(text);
}

} // namespace

namespace FileOpFailure {

FileOpResult of(int error, const QByteArray &path, const QString &what)
{
    QString reason;
    // kExcluded and kLastCopyKept get no text here and fall back to strerror's text, so callers
    // pass a reason through the four-argument form.
    if (error == kChangedSinceScan)
        reason = tr("changed since the scan");
    else if (error == kNewerContentKept)
        reason = tr("changed since the scan: newer content kept");
    else if (error == kMountedHere)
        reason = tr("another file system is mounted here");
    else if (error == kStopped)
        reason = tr("stopped before it was done");
    return of(error, path, what, reason);
}

FileOpResult of(int error, const QByteArray &path, const QString &what, const QString &reason)
{
    const QByteArray shown = SafeText::elidedInTheMiddle(path);
    FileOpResult result = FileOpResult::failure(error, shown, what);
    // failure() stored the shortened path; the full one replaces it, while the message keeps the
    // shortened one.
    result.path = path;
    // An empty reason keeps the strerror message that failure() wrote.
    if (!reason.isEmpty())
        result.message = QStringLiteral("%1 \u201c%2\u201d: %3").arg(what, QFile::decodeName(shown), reason);
    return result;
}

} // namespace FileOpFailure

} // namespace tarnwick
