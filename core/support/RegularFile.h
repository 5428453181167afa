#pragma once

#include <QByteArray>
#include <QString>

namespace tarnwick {

// Reading a small file that has to be a regular file, such as a settings
// file. Opened without blocking: a FIFO or a device put in its place must not
// hang the reader, and is refused. Stateless; any thread.
namespace RegularFile {

enum class Outcome { Read, Missing, Refused };

// The whole of path into data. Missing when nothing is there; Refused, with
// the reason in error, when it cannot be opened or read, is not a regular
// file, or is larger than limit bytes.
Outcome readAll(const QByteArray &path, QByteArray *data, QString *error, qint64 limit);

} // namespace RegularFile

} // namespace tarnwick
