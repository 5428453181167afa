#include "results/FileUri.h"

#include <QDir>
#include <QFile>

namespace tarnwick {

namespace FileUri {

namespace {

// Bytes a file URI path keeps as they are; the rest are percent-encoded.
bool keptAsIs(unsigned char c, bool strict)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '-': case '.': case '_': case '~': case '/':
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case '=':
    case ':': case '@':
        return true;
    case ';': case '[': case ']':
        return !strict;
    default:
        return false;
    }
}

QByteArray encoded(const QByteArray &path, bool strict)
{
    QByteArray absolute = path;
    // A path not starting with '/' gets the current folder in front, in local 8-bit bytes, with
    // one '/' between them.
    if (!absolute.startsWith('/'))
        absolute = QFile::encodeName(QDir::currentPath()) + '/' + absolute;
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray uri("file://");
    // Worst case every byte becomes three ("%XX"), so one reservation covers the whole URI.
    uri.reserve(uri.size() + absolute.size() * 3);
    for (const char ch : std::as_const(absolute)) {
        const auto c = static_cast<unsigned char>(ch);
        if (keptAsIs(c, strict)) {
            uri += ch;
        } else {
            uri += '%';
            // High nibble then low nibble, in uppercase hex: byte 0xE9 gives "%E9", a space (0x20)
            // gives "%20".
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    return uri;
}

} // namespace

QByteArray fromPath(const QByteArray &path)
{
    return encoded(path, false);
}

QByteArray strictFromPath(const QByteArray &path)
{
    return encoded(path, true);
}

} // namespace FileUri

} // namespace tarnwick
