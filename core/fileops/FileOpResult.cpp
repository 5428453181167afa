/*
 * Builds a failure result whose message names the action, the path and the system's text for the
 * errno.
 */
#include "fileops/FileOpResult.h"

#include <QFile>

#include <cstring>

namespace tarnwick {

FileOpResult FileOpResult::failure(int errorCode, const QByteArray &path, const QString &what)
{
    FileOpResult result;
    // A zero code would make ok() true, so it becomes EIO.
    result.errorCode = errorCode ? errorCode : EIO;
    result.path = path;
    result.message = QStringLiteral("%1 \u201c%2\u201d: %3")
                         .arg(what, QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(result.errorCode)));
    return result;
}

} // namespace tarnwick
