#pragma once

#include "support/ProductInfo.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QUrl>

namespace tarnwick {

// The link that starts a new message in the user's mail client:
// "mailto:<address>?Subject=<subject>&body=<body>". Every field is
// percent-encoded in full (only RFC 3986's unreserved characters stay, and
// the "@" of the address), so a "&", "?", "#" or line break in a field can
// never end it or start another one. Line breaks become CRLF, as mail links
// require. Pure; any thread.
namespace MailLink {

QByteArray encodedLink(const QString &address, const QString &subject, const QString &body);
// The same link as a URL, ready for QDesktopServices::openUrl.
QUrl link(const QString &address, const QString &subject, const QString &body);

// Where feedback goes: the stored value (the defaults' "SupportAddress") when it
// holds one address (an "@", no spaces or control characters), else the built-in one.
QString supportAddress(const QJsonValue &stored);

} // namespace MailLink

} // namespace tarnwick
