/*
 * Table-driven QTest checks of two SafeText helpers. escapedForTerminal must spell control bytes,
 * C1 codes, invalid UTF-8 bytes and backslashes as text, and leave valid UTF-8 as it is.
 * elidedInTheMiddle must keep a head and a tail around three-byte dots within a byte budget. Each
 * _data function fills the rows, and the test that matches it fetches one row at a time and
 * compares.
 */
#include "support/SafeText.h"

#include <QTest>

using namespace tarnwick;

// Texts made safe to show: long paths shortened, control characters spelled out.
class TestSafeText : public QObject
{
    Q_OBJECT

private slots:
    void escapedForTerminal_data();
    void escapedForTerminal();
    void elidedInTheMiddle_data();
    void elidedInTheMiddle();
};

void TestSafeText::escapedForTerminal_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("plain") << QByteArray("report 2024.pdf") << QByteArray("report 2024.pdf");
    QTest::newRow("UTF-8 passes") << QByteArray("caf\xc3\xa9 \xe5\x9b\xbe.png")
                                  << QByteArray("caf\xc3\xa9 \xe5\x9b\xbe.png");
    QTest::newRow("escape sequence") << QByteArray("a\x1b[2Jb") << QByteArray("a\\x1b[2Jb");
    QTest::newRow("title and bell") << QByteArray("\x1b]0;x\x07") << QByteArray("\\x1b]0;x\\x07");
    // Each control byte becomes a lowercase \x escape of two hex digits, so a newline or carriage
    // return cannot break the shown line.
    QTest::newRow("newline, tab, carriage return") << QByteArray("a\nb\tc\r") << QByteArray("a\\x0ab\\x09c\\x0d");
    QTest::newRow("DEL") << QByteArray("a\x7f") << QByteArray("a\\x7f");
    QTest::newRow("C1 as UTF-8") << QByteArray("a\xc2\x9b" "31m") << QByteArray("a\\xc2\\x9b31m");
    QTest::newRow("C1 as a lone byte") << QByteArray("a\x9b" "31m") << QByteArray("a\\x9b31m");
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9") << QByteArray("caf\\xe9");
    QTest::newRow("cut UTF-8 sequence") << QByteArray("\xe5\x9b") << QByteArray("\\xe5\\x9b");
    QTest::newRow("overlong form") << QByteArray("\xc0\xaf") << QByteArray("\\xc0\\xaf");
    // The backslash is doubled, so a name that already holds the text of an escape cannot be
    // mistaken for an escaped byte.
    QTest::newRow("backslash") << QByteArray("a\\x1b") << QByteArray("a\\\\x1b");
}

void TestSafeText::escapedForTerminal()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, shown);
    QCOMPARE(SafeText::escapedForTerminal(name), shown);
}

void TestSafeText::elidedInTheMiddle_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QByteArray>("shown");
    const QByteArray dots("\xe2\x80\xa6");
    QTest::newRow("fits") << QByteArray("/home/a/Downloads") << 17 << QByteArray("/home/a/Downloads");
    // 17 bytes leave 14 beside the three-byte dots: seven from the head, "/home/a", and seven from
    // the tail, "nloadsx".
    QTest::newRow("one byte too long") << QByteArray("/home/a/Downloadsx") << 17
                                       << QByteArray("/home/a" + dots + "nloadsx");
    QTest::newRow("long path") << QByteArray("/d").repeated(5000) << 13 << QByteArray("/d/d/" + dots + "d/d/d");
    // 30 bytes cut to 10 leave 7 beside the dots, which is room for one whole three-byte character
    // on each side and never part of one.
    QTest::newRow("never cuts a character") << QByteArray("\xe5\x9b\xbe").repeated(10) << 10
                                            << QByteArray("\xe5\x9b\xbe" + dots + "\xe5\x9b\xbe");
    QTest::newRow("no room but for the dots") << QByteArray("abcdef") << 3 << dots;
}

void TestSafeText::elidedInTheMiddle()
{
    QFETCH(QByteArray, text);
    QFETCH(int, maxBytes);
    QFETCH(QByteArray, shown);
    const QByteArray elided = SafeText::elidedInTheMiddle(text, maxBytes);
    QCOMPARE(elided, shown);
    // The limit holds on every row, even where the dots alone fill it.
    QVERIFY(elided.size() <= maxBytes);
}

QTEST_GUILESS_MAIN(TestSafeText)
#include "tst_safetext.moc"
