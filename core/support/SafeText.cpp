/*
 * Holds two byte-level text helpers. One keeps a long byte string's head and tail around an
 * ellipsis, moving both cut points off UTF-8 continuation bytes. The other walks the bytes,
 * decoding UTF-8 where it is valid, and writes each byte a terminal could act on as a lowercase
 * hex escape.
 */
#include "support/SafeText.h"

namespace tarnwick {

namespace {

bool isContinuation(char c)
{
    // Continuation bytes have the form 10xxxxxx.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence at p (at most end - p bytes), or 0.
qsizetype utf8Length(const unsigned char *p, const unsigned char *end, char32_t &codePoint)
{
    const unsigned char c = *p;
    qsizetype length = 0;
    char32_t min = 0;
    // Lead bytes C0 and C1 are left out because they could only start overlong two-byte forms.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2, min = 0x80, codePoint = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3, min = 0x800, codePoint = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4, min = 0x10000, codePoint = c & 0x07;
    } else {
        return 0;
    }
    if (end - p < length)
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (p[i] & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values past U+10FFFF and UTF-16
    // surrogates.
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

void appendEscaped(QByteArray &out, unsigned char c)
{
    static const char digits[] = "0123456789abcdef";
    // Lowercase hex digits: ESC (0x1B) becomes \x1b.
    const char escaped[] = {'\\', 'x', digits[c >> 4], digits[c & 0xF]};
    out.append(escaped, sizeof escaped);
}

} // namespace

QByteArray SafeText::elidedInTheMiddle(const QByteArray &bytes, qsizetype maxBytes)
{
    static const QByteArray ellipsis("\xe2\x80\xa6");
    if (bytes.size() <= maxBytes)
        return bytes;
    if (maxBytes <= ellipsis.size())
        return ellipsis.left(maxBytes);
    // With 10 bytes and maxBytes 7: room is 4, headEnd 2 and tailBegin 8, giving 2 + 3 + 2 = 7
    // bytes. Backing off only shrinks the head or the tail, so the result stays within maxBytes.
    const qsizetype room = maxBytes - ellipsis.size();
    qsizetype headEnd = (room + 1) / 2;
    qsizetype tailBegin = bytes.size() - (room - headEnd);
    // Back off to the start of a UTF-8 sequence on both sides; a continuation
    // byte run longer than a sequence is not UTF-8 and is cut anywhere.
    for (int i = 0; i < 3 && headEnd > 0 && isContinuation(bytes[headEnd]); ++i)
        --headEnd;
    for (int i = 0; i < 3 && tailBegin < bytes.size() && isContinuation(bytes[tailBegin]); ++i)
        ++tailBegin;
    return bytes.left(headEnd) + ellipsis + bytes.mid(tailBegin);
}

QByteArray SafeText::escapedForTerminal(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c == '\\') {
            out.append("\\\\");
            ++p;
        } else if (c < 0x20 || c == 0x7F) {
            appendEscaped(out, c);
            ++p;
        } else if (c < 0x80) {
            out.append(char(c));
            ++p;
        } else {
            char32_t codePoint = 0;
            const qsizetype length = utf8Length(p, end, codePoint);
            // An invalid or truncated sequence escapes only its first byte and decoding resumes at
            // the next, so a lone byte from 0x80 to 0x9F is escaped too.
            if (length == 0) {
                appendEscaped(out, c);
                ++p;
            } else if (codePoint >= 0x80 && codePoint <= 0x9F) {
                for (qsizetype i = 0; i < length; ++i)
                    appendEscaped(out, p[i]);
                p += length;
            } else {
                out.append(reinterpret_cast<const char *>(p), length);
                p += length;
            }
        }
    }
    return out;
}

} // namespace tarnwick
