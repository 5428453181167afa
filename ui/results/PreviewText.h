#pragma once

#include <QByteArray>
#include <QString>

namespace tarnwick {

// Turns bytes of unknown origin into text that is only ever shown: file
// contents, archive entry names, file names. Nothing is interpreted; control
// characters that could move the cursor or be mistaken for layout become
// U+FFFD. Pure; any thread.
namespace PreviewText {

// The most of a file the text preview reads.
inline constexpr qint64 kTextHeadBytes = 64 * 1024;

// text with every C0 control but tab and line feed, DEL and every C1 control
// replaced by U+FFFD; carriage returns end lines as line feeds do.
QString forDisplay(const QString &text);

// The start of a file as text: UTF-16 or UTF-32 when it opens with a byte
// order mark, else UTF-8 with every invalid sequence shown as U+FFFD. A
// sequence cut at the end of a truncated head is dropped, not replaced.
QString decodeHead(const QByteArray &head, bool truncated);

} // namespace PreviewText

} // namespace tarnwick
