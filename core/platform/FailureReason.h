#pragma once

#include "platform/FileOpResult.h"

#include <QByteArray>
#include <QString>

// A failure of a file operation worded with a reason of ours instead of the
// system's text, for refusals the errno alone would leave unexplained ("it
// cannot go inside itself"): what could not be done, the item's path
// shortened in the middle as FileOpFailure shows it (the result keeps it
// whole), and the reason. Stateless; any thread once translations are
// installed.
namespace FailureReason {

FileOpResult of(int error, const QByteArray &path, const QString &what, const QString &reason);

} // namespace FailureReason
