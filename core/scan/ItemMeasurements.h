#pragma once

#include "fileops/ItemStatus.h"

#include <QByteArray>
#include <QDateTime>

#include <utility>

namespace tarnwick {

// How one reported item is measured: size on disk, type and dates. Stateless
// functions; any thread.
namespace ItemMeasurements {

// Bytes under path without following links: a file's allocated (or, with
// allocated false, apparent) size; a folder's the sum over every non-folder
// item inside it at any depth, hidden ones included. Walks iteratively, so a
// deep tree costs no stack; what cannot be read adds nothing.
quint64 itemSizeAtPath(const QByteArray &path, bool allocated = true);

// The folder type for a real folder, otherwise the type of the name's extension.
QByteArray fileTypeAtPath(const QByteArray &path, const ItemStatus &status);

// [first, second]: date added, else content created; date added, else last
// used. A date the file system does not tell becomes now.
std::pair<QDateTime, QDateTime> datesInfoAddFor(const ItemStatus &status, const QDateTime &now);

// Whole days from date to now, truncated toward zero: 1.5 days ago is 1, a
// date in the future gives 0 or less.
qint64 daysOf(const QDateTime &date, const QDateTime &now);

// A listing with no entry; hidden entries count, and a listing that fails
// counts as empty.
bool isEmptyFolderAtPath(const QByteArray &path);

} // namespace ItemMeasurements

} // namespace tarnwick
