#pragma once

#include <QByteArray>

namespace tarnwick {

// file:// URIs of raw path bytes, for the thumbnail cache, the file manager
// and the desktop launcher. Built byte by byte rather than through
// QUrl::fromLocalFile(QFile::decodeName(path)): that round trip turns bytes
// that are not UTF-8 into U+FFFD and so names another file, while a URI can
// carry any byte percent-encoded. Pure; any thread.
namespace FileUri {

// The URI the way QUrl::fromLocalFile(path).toEncoded() writes it for a path
// that is UTF-8 (ASCII sub-delimiters such as ';', '[' and ']' stay as they
// are); every byte from 0x80 up is percent-encoded, so a name that is not
// UTF-8 keeps its exact bytes. A relative path is taken from the current
// folder.
QByteArray fromPath(const QByteArray &path);

// The stricter form GLib writes (g_filename_to_uri), which also encodes ';',
// '[' and ']'. Equal to fromPath() for most names; GNOME applications key
// their thumbnails by it.
QByteArray strictFromPath(const QByteArray &path);

} // namespace FileUri

} // namespace tarnwick
