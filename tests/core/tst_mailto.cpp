/*
 * Checks that MailLink builds a mailto link with every query byte percent-encoded, and that the
 * QUrl from MailLink::link gives those same bytes and keeps each field separate. It also checks
 * that SettingsFile::supportAddress falls back to ProductInfo's built-in address whenever the
 * stored value is not exactly one plain address.
 */
#include "settings/SettingsFile.h"
#include "support/MailLink.h"
#include "support/ProductInfo.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace tarnwick;

class TestMailTo : public QObject
{
    Q_OBJECT

private slots:
    void encodesEveryField_data();
    void encodesEveryField();
    void urlKeepsTheFieldsApart();
    void supportAddress_data();
    void supportAddress();
};

// Each row gives a subject, a body and the exact bytes expected. Characters with a meaning in a
// URL query (?, &, #, =, %, +, space) must come out as %XX, and text outside ASCII as its UTF-8
// bytes.
void TestMailTo::encodesEveryField_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("two-word subject") << QStringLiteral("Hello Tarnwick") << QString()
                                      << QByteArray("mailto:support@tarnwick.org?Subject=Hello%20Tarnwick&body=");
    // A lone \n in the body becomes %0D%0A, a CRLF line break.
    QTest::newRow("ampersand, question mark, line break")
        << QStringLiteral("A?B") << QStringLiteral("one & two?\nthree")
        << QByteArray("mailto:support@tarnwick.org?Subject=A%3FB&body=one%20%26%20two%3F%0D%0Athree");
    // The body already holds \r\n, and it must yield one %0D%0A, not a doubled \r.
    QTest::newRow("hash, equals, percent, plus") << QStringLiteral("#1=100%+") << QStringLiteral("CRLF\r\nstays one")
                                                 << QByteArray("mailto:support@tarnwick.org?Subject=%231%3D100%25%2B&body=CRLF%0D%0Astays%20one");
    QTest::newRow("not ASCII") << QStringLiteral("反馈") << QString()
                               << QByteArray("mailto:support@tarnwick.org?Subject=%E5%8F%8D%E9%A6%88&body=");
}

void TestMailTo::encodesEveryField()
{
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QByteArray, expected);
    // Both builders are compared against the same row, so they cannot drift apart.
    QCOMPARE(MailLink::encodedLink(QStringLiteral("support@tarnwick.org"), subject, body), expected);
    // Opening goes through QUrl: it must hand the same bytes on.
    QCOMPARE(MailLink::link(QStringLiteral("support@tarnwick.org"), subject, body).toEncoded(), expected);
}

// Left unescaped, the '?' in the address would start a query, and the '&body=' in the subject
// would add a second body item. The checks show that the full address comes back as the path and
// that exactly two query items keep their own text.
void TestMailTo::urlKeepsTheFieldsApart()
{
    // An address that tries to add a field of its own stays one address.
    const QUrl url = MailLink::link(QStringLiteral("a@b.org?cc=x@y.org"), QStringLiteral("s&body=forged"), QStringLiteral("real"));
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    QCOMPARE(url.path(QUrl::FullyDecoded), QStringLiteral("a@b.org?cc=x@y.org"));
    const QUrlQuery query(url);
    QCOMPARE(query.queryItems().size(), 2);
    QCOMPARE(query.queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded), QStringLiteral("s&body=forged"));
    QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), QStringLiteral("real"));
}

// Every unusable value expects the built-in address: no value, an empty one, one without '@', one
// with a space, one with a line break, and a number.
void TestMailTo::supportAddress_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QString>("expected");
    const QString builtIn = ProductInfo::supportAddress();
    QTest::newRow("absent") << QJsonValue() << builtIn;
    QTest::newRow("set") << QJsonValue(QStringLiteral("help@example.org")) << QStringLiteral("help@example.org");
    // Spaces around an otherwise valid address are trimmed, not rejected.
    QTest::newRow("surrounding spaces trimmed") << QJsonValue(QStringLiteral(" help@example.org ")) << QStringLiteral("help@example.org");
    QTest::newRow("empty") << QJsonValue(QString()) << builtIn;
    QTest::newRow("no @") << QJsonValue(QStringLiteral("example.org")) << builtIn;
    QTest::newRow("two addresses") << QJsonValue(QStringLiteral("a@b.org c@d.org")) << builtIn;
    QTest::newRow("line break") << QJsonValue(QStringLiteral("a@b.org\nBcc: c@d.org")) << builtIn;
    QTest::newRow("not a string") << QJsonValue(42) << builtIn;
}

void TestMailTo::supportAddress()
{
    QFETCH(QJsonValue, stored);
    QFETCH(QString, expected);
    // The fallback must itself look like an address, or the rows expecting it would prove nothing.
    QVERIFY(ProductInfo::supportAddress().contains(QLatin1Char('@')));
    // The settings file lives in a fresh temporary folder, so no earlier value can be read.
    QTemporaryDir dir;
    SettingsFile defaults(dir.filePath(QStringLiteral("defaults.json")));
    // QJsonValue() is Null, so the "absent" row leaves the key unwritten instead of storing a
    // null.
    if (!stored.isUndefined() && !stored.isNull())
        defaults.setValue(QLatin1String(ProductInfo::kSupportAddressKey), stored);
    QCOMPARE(defaults.supportAddress(), expected);
}

QTEST_GUILESS_MAIN(TestMailTo)
#include "tst_mailto.moc"
