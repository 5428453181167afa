/*
 * Checks UTF-8 strictly and keeps raw byte strings as JSON fields: a text field always, plus a
 * Base64 companion when the bytes are not valid UTF-8. appendString() and appendRawField() build
 * JSON text into a std::string, and insertRaw() and rawField() work on a QJsonObject. rawField()
 * prefers the companion, so exact bytes come back.
 */
#include "support/JsonBytes.h"

#include <QJsonValue>

#include <cstdio>

namespace tarnwick {

namespace JsonBytes {

bool isValidUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        int extra = 0;
        unsigned min = 0;
        unsigned cp = 0;
        // The lead byte sets the length; a stray continuation byte or 11111xxx leads nothing and
        // fails.
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        // The lead's continuation bytes must lie before end: a two-byte lead as the last byte
        // leaves end - p == 1 and fails.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // min refuses overlong forms: C0 80 decodes to 0, below 0x80.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

void appendString(std::string &out, const QString &text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                out += buf;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendRawField(std::string &out, const char *key, const QByteArray &bytes)
{
    out += '"';
    out += key;
    out += "\": ";
    // fromUtf8 replaces undecodable bytes, so the companion keeps them exact.
    appendString(out, QString::fromUtf8(bytes));
    if (!isValidUtf8(bytes)) {
        out += ", \"";
        out += key;
        out += "Base64\": \"";
        out += bytes.toBase64().toStdString();
        out += '"';
    }
}

void insertRaw(QJsonObject &object, const QString &key, const QByteArray &bytes)
{
    object.insert(key, QString::fromUtf8(bytes));
    if (!isValidUtf8(bytes))
        object.insert(key + QLatin1String("Base64"), QString::fromLatin1(bytes.toBase64()));
}

std::optional<QByteArray> rawField(const QJsonObject &object, const QString &key)
{
    const QJsonValue base64 = object.value(key + QLatin1String("Base64"));
    // A present companion decides alone: bad or empty gives nothing, with no fallback to the text.
    if (!base64.isUndefined()) {
        if (!base64.isString())
            return std::nullopt;
        auto decoded = QByteArray::fromBase64Encoding(base64.toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty())
            return std::nullopt;
        return decoded.decoded;
    }
    const QJsonValue text = object.value(key);
    if (!text.isString() || text.toString().isEmpty())
        return std::nullopt;
    return text.toString().toUtf8();
}

} // namespace JsonBytes

} // namespace tarnwick
