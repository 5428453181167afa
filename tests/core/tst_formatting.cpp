/*
 * Checks TextFormat's size, count and date strings against fixed texts. The default locale is set
 * to English (UK) before the tests. One test switches to German to show that numbers keep their
 * period decimals and comma grouping. The tables probe the edges: negatives, zero, the points
 * where units change and the largest values of each type.
 */
#include "model/FileRecord.h"
#include "support/TextFormat.h"

#include <QLocale>
#include <QTest>

#include <limits>

using namespace tarnwick;

class TestFormatting : public QObject
{
    Q_OBJECT

private:
    // A fixed noon moment in local time, shared by the date tests.
    static QDateTime march5() { return QDateTime(QDate(2024, 3, 5), QTime(12, 0)); }

private slots:
    // Runs before any test, so every expected text is read with this locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    void decimalSizeString_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Negatives read as zero, and values below 1000 show whole bytes with "Bytes", even for 1.
        QTest::newRow("negative") << qint64(-5) << "0 Bytes";
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << "0 Bytes";
        QTest::newRow("zero") << qint64(0) << "0 Bytes";
        QTest::newRow("one, no singular") << qint64(1) << "1 Bytes";
        QTest::newRow("999") << qint64(999) << "999 Bytes";
        QTest::newRow("1,000") << qint64(1'000) << "1.0 KB";
        // 999,999 reads 1000.0 KB, so the unit is chosen before rounding. KB and MB have one
        // decimal; GB and TB have two.
        QTest::newRow("999,999") << qint64(999'999) << "1000.0 KB";
        QTest::newRow("1,000,000") << qint64(1'000'000) << "1.0 MB";
        QTest::newRow("999,999,999 through float") << qint64(999'999'999) << "1000.0 MB";
        QTest::newRow("1,000,000,000") << qint64(1'000'000'000) << "1.00 GB";
        QTest::newRow("1,500,000,000") << qint64(1'500'000'000) << "1.50 GB";
        QTest::newRow("2,000,000,000,000") << qint64(2'000'000'000'000) << "2.00 TB";
        // Through a 32-bit float this is 1,005,000,000 and reads 1.00, not 1.01.
        QTest::newRow("float precision") << qint64(1'005'000'001) << "1.00 GB";
        // TB is the top unit: the largest qint64 over 10^12 gives 9223372.04.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "9223372.04 TB";
    }

    void decimalSizeString()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(TextFormat::decimalSizeString(bytes), text);
    }

    void compactSizeString_data()
    {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << quint64(0) << "Zero bytes";
        // A single byte already shows in KB. The unit changes only above a million or a billion,
        // so those exact values stay in the lower unit.
        QTest::newRow("one") << quint64(1) << "0.00 KB";
        QTest::newRow("2,048") << quint64(2'048) << "2.05 KB";
        QTest::newRow("1,000,000 stays KB") << quint64(1'000'000) << "1000.00 KB";
        QTest::newRow("1,000,001") << quint64(1'000'001) << "1.0 MB";
        QTest::newRow("1,000,000,000 stays MB") << quint64(1'000'000'000) << "1000.0 MB";
        QTest::newRow("1,000,000,001") << quint64(1'000'000'001) << "1.00 GB";
        // GB is the top unit here; the largest quint64 divided by 10^9 gives 18446744073.71.
        QTest::newRow("largest") << std::numeric_limits<quint64>::max() << "18446744073.71 GB";
    }

    void compactSizeString()
    {
        QFETCH(quint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(TextFormat::compactSizeString(bytes), text);
    }

    void chartSizeString_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Same steps as the compact form, but negatives and zero read "0 Bytes".
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << "0 Bytes";
        QTest::newRow("minus one") << qint64(-1) << "0 Bytes";
        QTest::newRow("zero") << qint64(0) << "0 Bytes";
        QTest::newRow("one") << qint64(1) << "0.00 KB";
        QTest::newRow("1,000,000") << qint64(1'000'000) << "1000.00 KB";
        QTest::newRow("1,000,001") << qint64(1'000'001) << "1.0 MB";
        QTest::newRow("1,000,000,000") << qint64(1'000'000'000) << "1000.0 MB";
        QTest::newRow("1,000,000,001") << qint64(1'000'000'001) << "1.00 GB";
        QTest::newRow("2,500,000,000") << qint64(2'500'000'000) << "2.50 GB";
    }

    void chartSizeString()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(TextFormat::chartSizeString(bytes), text);
    }

    void deleteSizeString_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Same thresholds as the chart form, negatives included.
        QTest::newRow("negative") << qint64(-3) << "0 Bytes";
        QTest::newRow("zero") << qint64(0) << "0 Bytes";
        QTest::newRow("one") << qint64(1) << "0.00 KB";
        QTest::newRow("1,000,000") << qint64(1'000'000) << "1000.00 KB";
        QTest::newRow("1,000,001") << qint64(1'000'001) << "1.0 MB";
        QTest::newRow("1,000,000,000") << qint64(1'000'000'000) << "1000.0 MB";
        QTest::newRow("1,000,000,001") << qint64(1'000'000'001) << "1.00 GB";
    }

    void deleteSizeString()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(TextFormat::deleteSizeString(bytes), text);
    }

    void numbersIgnoreTheLocale()
    {
        // The strings are made under German and the default is restored before comparing, so a
        // failed compare cannot leave German in force for later tests.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString decimal = TextFormat::decimalSizeString(1'500'000'000);
        const QString compact = TextFormat::compactSizeString(2'048);
        const QString count = TextFormat::itemCountString(6'110);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        QCOMPARE(decimal, QString("1.50 GB"));
        QCOMPARE(compact, QString("2.05 KB"));
        QCOMPARE(count, QString("6,110 items"));
    }

    void itemCountString_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        // Zero and one both take the singular "item"; counts are grouped with commas.
        QTest::newRow("0") << qint64(0) << "0 item";
        QTest::newRow("1") << qint64(1) << "1 item";
        QTest::newRow("2") << qint64(2) << "2 items";
        QTest::newRow("12345: grouped") << qint64(12345) << "12,345 items";
        QTest::newRow("a million") << qint64(1'000'000) << "1,000,000 items";
    }

    void itemCountString()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(TextFormat::itemCountString(count), text);
    }

    void infoDate_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        // Only the exact flag "zh" gets the Chinese pattern; "zh_CN", unknown flags and an empty
        // flag fall back to the English one.
        QTest::newRow("zh") << "zh" << QString::fromUtf8("yyyy年MM月d日") << QString::fromUtf8("2024年03月5日");
        QTest::newRow("en") << "en" << "d MMM yyyy" << "5 Mar 2024";
        QTest::newRow("untranslated flag") << "Lflag" << "d MMM yyyy" << "5 Mar 2024";
        QTest::newRow("zh_CN is not zh") << "zh_CN" << "d MMM yyyy" << "5 Mar 2024";
        QTest::newRow("empty") << "" << "d MMM yyyy" << "5 Mar 2024";
    }

    void infoDate()
    {
        QFETCH(QString, flag);
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QCOMPARE(TextFormat::infoDateFormat(flag), pattern);
        QCOMPARE(TextFormat::infoDateString(march5(), flag), text);
    }

    void infoDateIsLocalTime()
    {
        // The expected text is the local day: a zone east of UTC puts this moment's UTC value on
        // the previous day.
        const QDateTime local(QDate(2024, 3, 5), QTime(0, 30));
        QCOMPARE(TextFormat::infoDateString(local.toUTC(), "en"), QString("5 Mar 2024"));
    }

    void withoutTranslationsTheFlagIsNotChinese()
    {
        // With no translations loaded, the flag is "en", and the calls without a flag follow it.
        QCOMPARE(TextFormat::languageFlag(), QString("en"));
        QCOMPARE(TextFormat::infoDateFormat(), QString("d MMM yyyy"));
        QCOMPARE(TextFormat::fileInfoLine(2'048, march5()), QString("2.05 KB | 5 Mar 2024"));
    }

    void fileInfoLine_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("line");
        // The line is the compact size, " | ", then the date. Negative sizes read as zero, and an
        // invalid date drops the separator too.
        QTest::newRow("zh") << qint64(2'048) << march5() << "zh" << QString::fromUtf8("2.05 KB | 2024年03月5日");
        QTest::newRow("en") << qint64(2'048) << march5() << "en" << "2.05 KB | 5 Mar 2024";
        QTest::newRow("empty file") << qint64(0) << march5() << "en" << "Zero bytes | 5 Mar 2024";
        QTest::newRow("negative size reads zero") << qint64(-1) << march5() << "en" << "Zero bytes | 5 Mar 2024";
        QTest::newRow("no date") << qint64(2'048) << QDateTime() << "en" << "2.05 KB";
    }

    void fileInfoLine()
    {
        QFETCH(qint64, bytes);
        QFETCH(QDateTime, when);
        QFETCH(QString, flag);
        QFETCH(QString, line);
        QCOMPARE(TextFormat::fileInfoLine(bytes, when, flag), line);
    }

    void fileRecordInfoUsesItsTwoDates()
    {
        const auto file = FileRecord::create();
        file->setFileSize(2'048);
        file->setCreateTime(march5());
        file->setLastAccessTime(QDateTime(QDate(2025, 11, 20), QTime(9, 0)));
        // fileInfoLine takes the create time and lastUseInfoLine the last access time; the calls
        // without a flag use "en".
        QCOMPARE(TextFormat::fileInfoLine(*file, "en"), QString("2.05 KB | 5 Mar 2024"));
        QCOMPARE(TextFormat::lastUseInfoLine(*file, "en"), QString("2.05 KB | 20 Nov 2025"));
        QCOMPARE(TextFormat::fileInfoLine(*file, "zh"), QString::fromUtf8("2.05 KB | 2024年03月5日"));
        QCOMPARE(TextFormat::lastUseInfoLine(*file), QString("2.05 KB | 20 Nov 2025"));
        QCOMPARE(TextFormat::fileInfoLine(*file), QString("2.05 KB | 5 Mar 2024"));
    }
};

QTEST_GUILESS_MAIN(TestFormatting)
#include "tst_formatting.moc"
