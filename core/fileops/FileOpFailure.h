#pragma once

#include "fileops/FileOpResult.h"

#include <QByteArray>
#include <QString>

#include <cerrno>

namespace tarnwick {

// How the file operations word a failure: what could not be done, the item's
// path shortened in the middle so no message outgrows one shown path (the
// result keeps the path whole), and why: the system's text, or a text of
// ours where that says more. Stateless; any thread once translations are
// installed.
namespace FileOpFailure {

// The item is not the one the scan saw: a name on its way is a link or no
// folder now, or something else has its name.
inline constexpr int kChangedSinceScan = ESTALE;
// Another file system is mounted there; it is never entered.
inline constexpr int kMountedHere = EXDEV;
// A folder's removal kept what came into it after the scan began; the rest
// went.
inline constexpr int kNewerContentKept = ENOTEMPTY;
// The stop flag was raised.
inline constexpr int kStopped = ECANCELED;
// The settings exclude the item, or something inside it, from clean-ups:
// nothing was touched. Always given with a reason of ours, since a plain
// EPERM says something else.
inline constexpr int kExcluded = EPERM;
// A duplicate was kept because no other copy of its content stands as it was
// compared: the last copy never goes. Always given with a reason of ours.
inline constexpr int kLastCopyKept = ENOTUNIQ;

FileOpResult of(int error, const QByteArray &path, const QString &what);
// The same with a reason of ours, for refusals the errno alone would leave
// unexplained ("it cannot go inside itself").
FileOpResult of(int error, const QByteArray &path, const QString &what, const QString &reason);

} // namespace FileOpFailure

} // namespace tarnwick
