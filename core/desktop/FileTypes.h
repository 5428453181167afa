#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace tarnwick {

// File types by name, from the freedesktop shared-mime-info database on the
// system (QMimeDatabase): file-name extensions to MIME type names, and the
// families the placement tests (image, movie, audio, archive) plus the PDF and
// folder types. No file is ever opened. Each extension and each type is asked
// of the database once per process and kept; any thread.
namespace FileTypes {

enum class Family { Image, Movie, Audio, Archive };

inline constexpr char kFolderType[] = "inode/directory";
inline constexpr char kSymlinkType[] = "inode/symlink";
inline constexpr char kPdfType[] = "application/pdf";
inline constexpr char kUnknownType[] = "application/octet-stream";

// MIME type for a file name (not a path), from its extension, case-insensitive;
// compound names such as "x.tar.gz" take their two-part type. A name with no
// extension (a name without a dot, or a dot file such as ".profile") or with
// one the database does not know is kUnknownType. The result shares the
// storage of internType and, once the extension has been seen, costs no
// allocation.
QByteArray typeForFileName(const QByteArray &fileName);

// Family membership of a MIME type. A type has at most one family: image,
// movie or audio by the top-level type of its name or one of its aliases, else
// archive when it is a compressed file, package or disk image, else the same
// two tests over the types it descends from (zip, the wrapper of office
// documents and e-books, makes no archive of them). PDF, folder and unknown
// types conform to nothing.
bool conformsTo(const QByteArray &mimeType, Family family);

// A pointer to a NUL-terminated copy of mimeType that lives as long as the
// process, the same pointer for the same name. Records hold this instead of a
// string of their own; typeForFileName answers in this storage.
const char *internType(QByteArrayView mimeType);

bool isFolderType(const QByteArray &mimeType);
bool isPdfType(const QByteArray &mimeType);

} // namespace FileTypes

} // namespace tarnwick
