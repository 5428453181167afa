#pragma once

#include <QByteArray>
#include <QIcon>

namespace tarnwick {

// File icons by type: the desktop icon theme's icon for a MIME type (its own
// icon name, then its generic one), else the bundled line drawing of the
// type's category in the label colour of the current palette, so bare
// desktops and the offscreen platform still show a fitting icon. Cached per
// type and appearance; UI thread.
namespace FileIcons {

// The file-type category (0 Images ... 6 Other) a MIME type falls into, in the
// order a scan places items.
qint64 fileTypeOf(const QByteArray &mimeType);

// The icon for an item of mimeType listed in category cotentType. A
// file-type category (0 to 6) picks the fallback drawing directly; for a
// smart group or an unknown number the type decides.
QIcon iconFor(const QByteArray &mimeType, qint64 contentType);

// True when the icon theme has an icon for mimeType.
bool themeHasIcon(const QByteArray &mimeType);

} // namespace FileIcons

} // namespace tarnwick
