/*
 * Takes the errno and path from FileOpFailure, then rewords the message as the caller's action,
 * the middle-elided path in curly quotes, and the caller's own reason.
 */
#include "platform/FailureReason.h"

#include "platform/FileOpFailure.h"
#include "support/TWSafeText.h"

#include <QFile>

namespace FailureReason {

FileOpResult of(int error, const QByteArray &path, const QString &what, const QString &reason)
{
    FileOpResult result = FileOpFailure::of(error, path, what);
    result.message = QStringLiteral("%1 \u201c%2\u201d: %3")
                         .arg(what, QFile::decodeName(TWSafeText::elidedInTheMiddle(path)), reason);
    return result;
}

} // namespace FailureReason
