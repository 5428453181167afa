#pragma once

#include <QByteArray>
#include <QUrl>

namespace tarnwick {

// File URLs built from raw path bytes and back, and the normalised form every
// grant lookup starts from. A name that is not valid UTF-8 survives the round
// trip as percent escapes. Pure functions apart from reading the file system;
// any thread.
namespace PathUrl {

// "file://" + the percent-encoded path; a folder URL ends with "/".
QUrl fromPath(const QByteArray &path, bool isFolder);
// As above, with the slash added when an existing folder is found at path
// (links followed), the way a folder URL is formed from a path.
QUrl fromPath(const QByteArray &path);
// The raw path of a file URL without a trailing slash ("/" stays "/"); empty
// for anything that is not a local file URL.
QByteArray pathOf(const QUrl &url);
// True when the URL's path ends with "/".
bool isFolderURL(const QUrl &url);
// The absolute string of a file URL in the one encoding grant keys use, so
// equal paths give equal strings however the QUrl was made.
QString absoluteString(const QUrl &url);

// The path made absolute, with ".", ".." and repeated slashes removed and
// every symbolic link resolved as far as the path exists; a missing tail is
// kept as written. ".." after a link steps out of the link's target, as the
// kernel does.
QByteArray normalisedPath(const QByteArray &path);
// fromPath(normalisedPath(pathOf(url))).
QUrl normalisedURL(const QUrl &url);

} // namespace PathUrl

} // namespace tarnwick
