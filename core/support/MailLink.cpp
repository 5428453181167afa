/*
 * Builds a mailto link from an address, subject and body, each percent-encoded on its own after
 * its line breaks become CRLF. It also picks the feedback address, either a stored value or the
 * built-in one.
 */
#include "support/MailLink.h"

namespace tarnwick {

namespace MailLink {

namespace {

QByteArray encodeField(const QString &text, const QByteArray &keep = QByteArray())
{
    QString normalised = text;
    // CRLF is folded to LF first so the last step does not double it; then lone CRs become LF and
    // every LF becomes CRLF, so "a\r\nb\rc" ends as "a%0D%0Ab%0D%0Ac".
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    normalised.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return QUrl::toPercentEncoding(normalised, keep);
}

} // namespace

QByteArray encodedLink(const QString &address, const QString &subject, const QString &body)
{
    return QByteArrayLiteral("mailto:") + encodeField(address, QByteArrayLiteral("@")) + QByteArrayLiteral("?Subject=")
        + encodeField(subject) + QByteArrayLiteral("&body=") + encodeField(body);
}

QUrl link(const QString &address, const QString &subject, const QString &body)
{
    return QUrl::fromEncoded(encodedLink(address, subject, body), QUrl::StrictMode);
}

QString supportAddress(const QJsonValue &stored)
{
    const QString address = stored.toString().trimmed();
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    // Needs exactly one "@" that is neither first nor last: "a@b" passes, while "@b", "a@" and
    // "a@b@c" fall back.
    bool plain = at > 0 && at == address.lastIndexOf(QLatin1Char('@')) && at + 1 < address.size();
    for (const QChar c : address)
        plain = plain && !c.isSpace() && c.category() != QChar::Other_Control;
    return plain ? address : ProductInfo::supportAddress();
}

} // namespace MailLink

} // namespace tarnwick
