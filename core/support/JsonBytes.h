#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <string>

namespace tarnwick {

// How raw bytes (paths and names, which need not be UTF-8) are kept in JSON:
// "key" holds the text, and where the bytes are not strict UTF-8 "keyBase64"
// holds them exactly, so a reader loses nothing. The scan report, the plans
// read back from it and the run records share this form. Stateless; any
// thread.
namespace JsonBytes {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const QByteArray &bytes);

// text as a JSON string, quoted and escaped, appended to out.
void appendString(std::string &out, const QString &text);
// "key": "text", plus "keyBase64" when the bytes are not UTF-8.
void appendRawField(std::string &out, const char *key, const QByteArray &bytes);

// The same two fields set in object.
void insertRaw(QJsonObject &object, const QString &key, const QByteArray &bytes);
// The bytes of key: from "keyBase64" when present (strict base64, not
// empty), else the text of "key" (not empty); nothing when neither holds
// a usable value.
std::optional<QByteArray> rawField(const QJsonObject &object, const QString &key);

} // namespace JsonBytes

} // namespace tarnwick
