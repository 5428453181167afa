#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The project's own type table: file-name extensions to MIME type names, and
// the families the placement tests (image, movie, audio, archive) plus the PDF
// and folder types. Stateless; any thread.
namespace FileTypes {

enum class Family { Image, Movie, Audio, Archive };

inline constexpr char kFolderType[] = "inode/directory";
inline constexpr char kPdfType[] = "application/pdf";
inline constexpr char kUnknownType[] = "application/octet-stream";

// MIME type for a file name (not a path), from its extension, case-insensitive;
// compound names such as "x.tar.gz" take their two-part type. A name with no
// known extension, or a dot file such as ".profile", is kUnknownType. The
// result shares static storage and costs no allocation.
QByteArray typeForFileName(const QByteArray &fileName);

// Family membership of a MIME type: image/*, video/* and audio/* by their
// top-level type, archives by the table. Unknown types conform to nothing.
bool conformsTo(const QByteArray &mimeType, Family family);

// A pointer to a NUL-terminated copy of mimeType that lives as long as the
// process: the table's own strings for known types, a kept copy otherwise.
// Records hold this instead of a string of their own. Any thread.
const char *internType(QByteArrayView mimeType);

bool isFolderType(const QByteArray &mimeType);
bool isPdfType(const QByteArray &mimeType);

} // namespace FileTypes
