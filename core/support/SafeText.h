#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace tarnwick {

// Makes names and paths safe to show: shortened when they are too long for a
// message, and with control characters spelled out before they reach a
// terminal. Works on raw bytes, so names that are not UTF-8 pass through
// whole. Stateless; any thread.
class SafeText
{
public:
    // The longest path a message shows in full.
    static constexpr qsizetype kShownPathBytes = 256;

    // bytes itself when it fits in maxBytes, else its start and its end with
    // "…" between them, at most maxBytes long, never cutting a UTF-8
    // sequence in two.
    static QByteArray elidedInTheMiddle(const QByteArray &bytes, qsizetype maxBytes = kShownPathBytes);

    // bytes with every byte a terminal could act on written as \xNN: C0
    // controls (ESC among them), DEL, C1 controls (as UTF-8, or as lone bytes)
    // and any other byte that is not part of valid UTF-8. A backslash becomes
    // \\ so the result reads back unambiguously.
    static QByteArray escapedForTerminal(QByteArrayView bytes);
};

} // namespace tarnwick
