/*
 * Checks SettingsRecord end to end: its defaults, the mapping from stored indexes to size and day
 * thresholds, the seven deleted-byte counters with their clamping, JSON encoding, decoding and
 * validation, and the shared record that is read from and stored to a SettingsFile. The shared
 * record returned by store() is process-wide state, so init() clears it before every test and each
 * test starts from a default record. Several tests open a second SettingsFile on the same path to
 * act as another program writing between readFrom and storeTo. They expect storeTo to add this
 * program's counter changes to what is on disk and to take the other program's settings wherever
 * this program left them alone.
 */
#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <latch>
#include <limits>
#include <set>
#include <thread>
#include <vector>

using namespace tarnwick;

namespace {
// Largest qint64. The tests use it to show that counters clamp at this value instead of wrapping
// to negative.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
}

// QTest runs each private slot as a test. A slot ending in _data supplies the rows for the slot of
// the same name without the suffix.
class TestSettingsRecord : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test. With the slot cleared, the next store() call yields a fresh default
    // record, as sortKeysThroughTheDefaultsFile confirms, so counters and settings from one test
    // cannot reach the next.
    void init() { SettingsRecord::setStore(nullptr); }
    // Drops the last shared record once all tests have run.
    void cleanupTestCase() { SettingsRecord::setStore(nullptr); }

    // A default-constructed record starts with size index 1 and day index 1, so miniSize and
    // inDays come from the second entry of their tables. The other two indexes are 0, and all
    // seven counters are zero.
    void freshInstall()
    {
        const SettingsRecord record;
        QCOMPARE(record.miniSize(), 20'000'000);
        QCOMPARE(record.smallerSize(), 5'000);
        QCOMPARE(record.inDays(), 90);
        QCOMPARE(record.outDays(), 360);
        QCOMPARE(record.altogether(), 0);
        QCOMPARE(record.values(), QList<qint64>(7, 0));
        QCOMPARE(record.autoScan(), true);
        QCOMPARE(record.hideDeletePrompt(), false);
        QCOMPARE(record.largeMinSizeIndex(), 1);
        QCOMPARE(record.lastAccessedIndex(), 1);
        QCOMPARE(record.oldFlagIndex(), 0);
        QCOMPARE(record.smallerMaxIndex(), 0);
    }

    // Each row gives an index and the threshold it should produce. Indexes outside the table fall
    // back to a fixed entry: for smallerSize and miniSize the index-0 value, for inDays and
    // outDays the index-2 value. For example, inDays with index 5 or -1 gives 30, the same as
    // index 2.
    void derivedThresholds_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<qint64>("index");
        QTest::addColumn<qint64>("expected");
        const qint64 smaller[][2] = {{0, 5'000}, {1, 20'000}, {2, 50'000}, {3, 100'000}, {7, 5'000}, {-1, 5'000}};
        for (const auto &row : smaller)
            QTest::addRow("smallerSize %lld", row[0]) << "smallerSize" << row[0] << row[1];
        const qint64 mini[][2] = {{0, 5'000'000}, {1, 20'000'000}, {2, 50'000'000}, {3, 100'000'000}, {4, 5'000'000}, {-2, 5'000'000}};
        for (const auto &row : mini)
            QTest::addRow("miniSize %lld", row[0]) << "miniSize" << row[0] << row[1];
        const qint64 in[][2] = {{0, 180}, {1, 90}, {2, 30}, {5, 30}, {-1, 30}};
        for (const auto &row : in)
            QTest::addRow("inDays %lld", row[0]) << "inDays" << row[0] << row[1];
        const qint64 out[][2] = {{0, 360}, {1, 720}, {2, 1080}, {9, 1080}, {-1, 1080}};
        for (const auto &row : out)
            QTest::addRow("outDays %lld", row[0]) << "outDays" << row[0] << row[1];
    }

    // Chooses the setter and getter pair by the row's property name, and the final branch covers
    // outDays. actual starts at -1, so a branch that never assigned it could not match any
    // expected threshold.
    void derivedThresholds()
    {
        QFETCH(QString, property);
        QFETCH(qint64, index);
        QFETCH(qint64, expected);
        SettingsRecord record;
        qint64 actual = -1;
        if (property == "smallerSize") {
            record.setSmallerMaxIndex(index);
            actual = record.smallerSize();
        } else if (property == "miniSize") {
            record.setLargeMinSizeIndex(index);
            actual = record.miniSize();
        } else if (property == "inDays") {
            record.setLastAccessedIndex(index);
            actual = record.inDays();
        } else {
            record.setOldFlagIndex(index);
            actual = record.outDays();
        }
        QCOMPARE(actual, expected);
    }

    // values() lists the counters in chart order: pictures, movie, audio, archives, then pdf
    // before folder, then others. altogether() is their sum, 1+2+3+4+20+10+7 = 47.
    void valuesPutPdfBeforeFolder()
    {
        SettingsRecord record;
        record.setPictures(1);
        record.setMovie(2);
        record.setAudio(3);
        record.setArchives(4);
        record.setFolder(10);
        record.setPdf(20);
        record.setOthers(7);
        QCOMPARE(record.values(), QList<qint64>({1, 2, 3, 4, 20, 10, 7}));
        QCOMPARE(record.altogether(), 47);
    }

    // contentType numbers run 0 pictures, 1 movie, 2 audio, 3 archives, 4 folder, 5 pdf and 6
    // others. Because values() is in chart order, type 4 lands in the sixth slot and type 5 in the
    // fifth. Types 7, 9 and 11 and negative types credit nothing.
    void addDeletedBytes_data()
    {
        QTest::addColumn<qint64>("contentType");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QList<qint64>>("values"); // chart order

        QTest::newRow("images") << qint64(0) << qint64(0) << qint64(1500) << QList<qint64>{1500, 0, 0, 0, 0, 0, 0};
        QTest::newRow("movies") << qint64(1) << qint64(0) << qint64(1500) << QList<qint64>{0, 1500, 0, 0, 0, 0, 0};
        QTest::newRow("music") << qint64(2) << qint64(0) << qint64(1500) << QList<qint64>{0, 0, 1500, 0, 0, 0, 0};
        QTest::newRow("archives") << qint64(3) << qint64(0) << qint64(1500) << QList<qint64>{0, 0, 0, 1500, 0, 0, 0};
        QTest::newRow("folders") << qint64(4) << qint64(0) << qint64(1500) << QList<qint64>{0, 0, 0, 0, 0, 1500, 0};
        QTest::newRow("pdf") << qint64(5) << qint64(0) << qint64(1500) << QList<qint64>{0, 0, 0, 0, 1500, 0, 0};
        QTest::newRow("other") << qint64(6) << qint64(0) << qint64(1500) << QList<qint64>{0, 0, 0, 0, 0, 0, 1500};
        // All seven counters start at 100, and only the folder slot rises, to 100 + 1500 = 1600.
        QTest::newRow("adds to what is there") << qint64(4) << qint64(100) << qint64(1500) << QList<qint64>{100, 100, 100, 100, 100, 1600, 100};
        QTest::newRow("recent: no counter") << qint64(7) << qint64(0) << qint64(1500) << QList<qint64>(7, 0);
        QTest::newRow("large files: no counter") << qint64(9) << qint64(0) << qint64(1500) << QList<qint64>(7, 0);
        QTest::newRow("small files: no counter") << qint64(11) << qint64(0) << qint64(1500) << QList<qint64>(7, 0);
        QTest::newRow("negative type") << qint64(-1) << qint64(0) << qint64(1500) << QList<qint64>(7, 0);
        QTest::newRow("zero bytes") << qint64(4) << qint64(0) << qint64(0) << QList<qint64>(7, 0);
        // Every counter starts at 10, and adding -5 leaves all of them at 10 instead of lowering
        // one.
        QTest::newRow("negative bytes ignored") << qint64(4) << qint64(10) << qint64(-5) << QList<qint64>(7, 10);
        // The folder counter starts at kMax - 10, and adding 100 would pass the limit, so it stops
        // at kMax while the others stay at kMax - 10.
        QTest::newRow("saturates at the limit") << qint64(4) << kMax - 10 << qint64(100)
                                                << QList<qint64>{kMax - 10, kMax - 10, kMax - 10, kMax - 10, kMax - 10, kMax, kMax - 10};
    }

    // Sets all seven counters to the row's start value before the single addDeletedBytes call, so
    // the row can check both which counter moved and that none of the others did.
    void addDeletedBytes()
    {
        QFETCH(qint64, contentType);
        QFETCH(qint64, start);
        QFETCH(qint64, bytes);
        QFETCH(QList<qint64>, values);
        SettingsRecord record;
        record.setPictures(start);
        record.setMovie(start);
        record.setAudio(start);
        record.setArchives(start);
        record.setFolder(start);
        record.setPdf(start);
        record.setOthers(start);
        record.addDeletedBytes(contentType, bytes);
        QCOMPARE(record.values(), values);
    }

    // Adding kMax and kMax would overflow qint64, so the sum is expected to clamp at kMax.
    void altogetherSaturates()
    {
        SettingsRecord record;
        record.setPictures(kMax);
        record.setOthers(kMax);
        QCOMPARE(record.altogether(), kMax);
    }

    // Four threads each add 3 bytes to the folder counter 20,000 times, for an expected 4 × 20,000
    // × 3 = 240,000. Any lost update from racing increments would leave a smaller total.
    void concurrentCreditsAllCount()
    {
        SettingsRecord record;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&record] {
                for (int i = 0; i < 20'000; ++i)
                    record.addDeletedBytes(4, 3);
            });
        for (auto &thread : threads)
            thread.join();
        QCOMPARE(record.folder(), 4 * 20'000 * 3);
    }

    // The expected list gives every key exactly as the file spells it, plus the four keys for sort
    // keys, the clean-up rule and the exclusions, sixteen keys in all. lastMoveDestination is not
    // among them, so a record with no move destination does not write that key.
    void encodeWritesTheTwelveKeys()
    {
        SettingsRecord record;
        QStringList keys = record.encode().keys();
        keys.sort();
        QStringList expected{"pictrue", "movie", "audio", "arhive", "folder", "pdf", "others", "largeMinsizeIndex",
                             "lastAccesedIndex", "is_hidden_delete_prompt", "oldFlagIndex", "smallerMaxIndex"};
        expected << "sortKeys" << "autoClean" << "excludedFolders" << "excludedPatterns";
        expected.sort();
        QCOMPARE(keys, expected);
        // The prompt flag is written as a JSON bool, although decode also accepts the number 1, as
        // decodeMissingOrMistypedKeysReadZero shows.
        QVERIFY(record.encode().value("is_hidden_delete_prompt").isBool());
    }

    // The others counter is set to 2^60 + 1, which a double cannot hold exactly, so the round trip
    // only matches if counters are kept as 64-bit integers. autoScan is set to false but is
    // expected back as true, because it is not among the encoded keys.
    void roundTripKeepsAllButAutoScan()
    {
        SettingsRecord record;
        record.setPictures(11);
        record.setMovie(12);
        record.setAudio(13);
        record.setArchives(14);
        record.setFolder(15);
        record.setPdf(16);
        record.setOthers((qint64(1) << 60) + 1);
        record.setAutoScan(false);
        record.setLargeMinSizeIndex(3);
        record.setLastAccessedIndex(0);
        record.setOldFlagIndex(2);
        record.setHideDeletePrompt(true);
        record.setSmallerMaxIndex(2);
        // A destination with a space and a non-ASCII letter checks that the text is stored without
        // loss.
        record.setMoveDestination(QStringLiteral("/media/u/Backup ü"));
        QCOMPARE(record.encode().value("lastMoveDestination").toString(), QStringLiteral("/media/u/Backup ü"));

        const auto back = SettingsRecord::decode(record.encode());
        QVERIFY(back);
        QCOMPARE(back->values(), record.values());
        QCOMPARE(back->autoScan(), true);
        QCOMPARE(back->largeMinSizeIndex(), 3);
        QCOMPARE(back->lastAccessedIndex(), 0);
        QCOMPARE(back->oldFlagIndex(), 2);
        QCOMPARE(back->hideDeletePrompt(), true);
        QCOMPARE(back->smallerMaxIndex(), 2);
        QCOMPARE(back->moveDestination(), QStringLiteral("/media/u/Backup ü"));
    }

    // Missing keys read as 0 rather than as the fresh-install defaults. With size index 0 and day
    // index 0, miniSize becomes 5,000,000 and inDays becomes 180, where a new record has
    // 20,000,000 and 90. The movie value is the string "12", and decode reads it as 0 instead of
    // converting it. The prompt flag given as the number 1 reads as true.
    void decodeMissingOrMistypedKeysReadZero()
    {
        auto record = SettingsRecord::decode(QJsonObject{{"pictrue", 9}, {"movie", "12"}, {"is_hidden_delete_prompt", 1}});
        QVERIFY(record);
        QCOMPARE(record->values(), QList<qint64>({9, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(record->largeMinSizeIndex(), 0);
        QCOMPARE(record->miniSize(), 5'000'000);
        QCOMPARE(record->lastAccessedIndex(), 0);
        QCOMPARE(record->inDays(), 180);
        QCOMPARE(record->outDays(), 360);
        QCOMPARE(record->smallerSize(), 5'000);
        QCOMPARE(record->hideDeletePrompt(), true);
        QCOMPARE(record->autoScan(), true);
    }

    // Whatever decode is given, it needs a JSON object. Each row is a value of another kind,
    // including a string whose content does not matter.
    void decodeRejectsNonObjects_data()
    {
        QTest::addColumn<QJsonValue>("archive");
        QTest::newRow("undefined") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
        QTest::newRow("string") << QJsonValue("YnBsaXN0MDA=");
        QTest::newRow("number") << QJsonValue(3);
        QTest::newRow("array") << QJsonValue(QJsonArray{1, 2});
    }

    // decode's result tests as false for each of these rows, so a caller can tell a rejected
    // archive from an empty one.
    void decodeRejectsNonObjects()
    {
        QFETCH(QJsonValue, archive);
        QVERIFY(!SettingsRecord::decode(archive));
    }

    // The file sits in a subfolder that does not yet exist inside the fresh temporary directory,
    // so the store only succeeds if that folder is created along the way. Pictures gets 2^62 + 5,
    // beyond the exact range of a double.
    void storeAndReadThroughTheDefaultsFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("tarnwick/defaults.json");
        auto record = SettingsRecord::store();
        record->addDeletedBytes(0, (qint64(1) << 62) + 5);
        record->setOldFlagIndex(1);
        record->setAutoScan(false);
        {
            // The inner block ends the writer's lifetime before the path is reopened for reading.
            SettingsFile defaults(path);
            QString error;
            QVERIFY2(SettingsRecord::storeTo(defaults, &error), qPrintable(error));
        }
        // Clearing the slot makes readFrom install a new record, which the test then checks is a
        // different object from the one it stored.
        SettingsRecord::setStore(nullptr);
        SettingsFile reread(path);
        QVERIFY(SettingsRecord::readFrom(reread));
        const auto restored = SettingsRecord::store();
        QVERIFY(restored != record);
        QCOMPARE(restored->pictures(), (qint64(1) << 62) + 5);
        // oldFlagIndex 1 maps to 720 days. autoScan comes back as true, because it is never
        // written to the file.
        QCOMPARE(restored->outDays(), 720);
        QCOMPARE(restored->autoScan(), true);
    }

    // Another program deleted and changed a setting since this one read the
    // file: both programs' deletions count, and each keeps the settings it set.
    // What a deletion freed, credited per file type in the file-type table's
    // order, then stored while another program credits its own deletions.
    void creditFreedThenStored_data()
    {
        QTest::addColumn<QList<qint64>>("freed");   // storage order
        QTest::addColumn<QList<qint64>>("theirs");  // added by the other writer
        QTest::addColumn<QList<qint64>>("stored");  // storage order

        // Zero for each of the seven types, used in rows where no other writer adds anything.
        const QList<qint64> none(7, 0);
        // The file starts with pictrue at 100. Freeing 500 bytes of the last type leaves 100 and
        // 500 on disk.
        QTest::newRow("one type") << QList<qint64>{0, 0, 0, 0, 0, 0, 500} << none
                                  << QList<qint64>{100, 0, 0, 0, 0, 0, 500};
        QTest::newRow("every type in its own counter") << QList<qint64>{1, 2, 3, 4, 5, 6, 7} << none
                                                       << QList<qint64>{101, 2, 3, 4, 5, 6, 7};
        // Pictures: 100 on disk + 1000 from the other writer + 50 from this one = 1150. The fifth
        // slot (folder) gets 9 + 7 = 16, and the sixth (pdf) gets the other writer's 3.
        QTest::newRow("another writer in between") << QList<qint64>{50, 0, 0, 0, 9, 0, 0}
                                                   << QList<qint64>{1000, 0, 0, 0, 7, 3, 0}
                                                   << QList<qint64>{1150, 0, 0, 0, 16, 3, 0};
        // The -5 freed for movie credits nothing, so movie holds only the other writer's 4.
        QTest::newRow("nothing and less than nothing") << QList<qint64>{0, -5, 0, 0, 0, 0, 0}
                                                       << QList<qint64>{0, 4, 0, 0, 0, 0, 0}
                                                       << QList<qint64>{100, 4, 0, 0, 0, 0, 0};
        // 100 on disk plus kMax freed clamps at kMax.
        QTest::newRow("saturates") << QList<qint64>{kMax, 0, 0, 0, 0, 0, 0} << none
                                   << QList<qint64>{kMax, 0, 0, 0, 0, 0, 0};
    }

    // Reads a file holding pictrue 100 into the shared record, credits the row's freed bytes, and
    // lets a second SettingsFile add its own amounts and synchronize. Only then does it store
    // through the first handle. The file and the record must both end up with disk value + other
    // writer's change + this program's credit for every counter.
    void creditFreedThenStored()
    {
        QFETCH(QList<qint64>, freed);
        QFETCH(QList<qint64>, theirs);
        QFETCH(QList<qint64>, stored);
        // File keys in storage order, which matches the FreedBytes and deletedBytes index order
        // and differs from values() by keeping folder before pdf.
        static const char *const keys[] = {"pictrue", "movie", "audio", "arhive", "folder", "pdf", "others"};
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(R"({"DeleteData": {"pictrue": 100}})");
        }
        SettingsFile mine(path);
        QVERIFY(SettingsRecord::readFrom(mine));
        // The empty braces zero every slot before the row's values are copied in.
        SettingsRecord::FreedBytes bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = freed[qsizetype(i)];
        SettingsRecord::store()->creditFreed(bytes);
        {
            SettingsFile other(path);
            QJsonObject archive = other.value("DeleteData").toObject();
            for (int i = 0; i < 7; ++i)
                archive[keys[i]] = archive.value(keys[i]).toInteger() + theirs[i];
            other.setValue("DeleteData", archive);
            QVERIFY(other.synchronize());
        }
        QString error;
        QVERIFY2(SettingsRecord::storeTo(mine, &error), qPrintable(error));
        const QJsonObject archive = SettingsFile(path).value("DeleteData").toObject();
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(archive.value(keys[i]).toInteger(), stored[i]);
            QCOMPARE(SettingsRecord::store()->deletedBytes(i), stored[i]);
        }
    }

    // The file holds pictrue 100, movie 7, size index 1 and oldFlagIndex 0. This program adds 50
    // to pictures and changes oldFlagIndex. The other program raises pictrue to 130 and changes
    // the size index and the move destination. After the store, pictrue is 130 + 50 = 180, the
    // size index and destination are the other's values, and oldFlagIndex stays this program's 2.
    void storeAddsToWhatAnotherProgramStored()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(R"({"DeleteData": {"pictrue": 100, "movie": 7, "largeMinsizeIndex": 1, "oldFlagIndex": 0}})");
        }
        SettingsFile mine(path);
        QVERIFY(SettingsRecord::readFrom(mine));
        const auto record = SettingsRecord::store();
        record->addDeletedBytes(0, 50);
        record->setOldFlagIndex(2);
        {
            SettingsFile theirs(path);
            QJsonObject archive = theirs.value("DeleteData").toObject();
            archive["pictrue"] = 130;
            archive["largeMinsizeIndex"] = 3;
            archive["lastMoveDestination"] = "/srv/kept";
            theirs.setValue("DeleteData", archive);
            QVERIFY(theirs.synchronize());
        }

        QString error;
        QVERIFY2(SettingsRecord::storeTo(mine, &error), qPrintable(error));
        const QJsonObject stored = SettingsFile(path).value("DeleteData").toObject();
        QCOMPARE(stored.value("pictrue").toInteger(), 180);
        QCOMPARE(stored.value("movie").toInteger(), 7);
        QCOMPARE(stored.value("largeMinsizeIndex").toInteger(), 3);
        QCOMPARE(stored.value("oldFlagIndex").toInteger(), 2);
        // This program now counts the other's deletions and sees its setting.
        QCOMPARE(record->pictures(), 180);
        QCOMPARE(record->largeMinSizeIndex(), 3);
        QCOMPARE(record->oldFlagIndex(), 2);
        QCOMPARE(record->moveDestination(), QStringLiteral("/srv/kept"));
        QCOMPARE(stored.value("lastMoveDestination").toString(), QStringLiteral("/srv/kept"));
        // Storing again adds nothing twice.
        QVERIFY(SettingsRecord::storeTo(mine));
        QCOMPARE(SettingsFile(path).value("DeleteData").toObject().value("pictrue").toInteger(), 180);
    }

    // Rows where DeleteData is missing, a string or an array.
    void readFromKeepsTheRecordWithoutAnArchive_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("string") << QJsonValue("not an archive");
        QTest::newRow("array") << QJsonValue(QJsonArray{});
    }

    // readFrom returns false when DeleteData is absent or not an object. It leaves the shared
    // record in place, the same object with pdf still at 77.
    void readFromKeepsTheRecordWithoutAnArchive()
    {
        QFETCH(QJsonValue, stored);
        QTemporaryDir dir;
        SettingsFile defaults(dir.filePath("defaults.json"));
        defaults.setValue("DeleteData", stored);
        const auto before = SettingsRecord::store();
        before->setPdf(77);
        QVERIFY(!SettingsRecord::readFrom(defaults));
        QCOMPARE(SettingsRecord::store(), before);
        QCOMPARE(SettingsRecord::store()->pdf(), 77);
    }

    // archiveProblem returns an empty string for a valid archive. Otherwise it names each bad key,
    // its value and the allowed range, and joins several problems with "; ". Counters must be
    // whole numbers from 0 to the qint64 maximum. The two size indexes allow 0 to 3 and the two
    // day indexes 0 to 2.
    void archiveProblem_data()
    {
        QTest::addColumn<QByteArray>("archive"); // the JSON text of "DeleteData"
        QTest::addColumn<QString>("problem");   // empty: valid
        const QString counterRange = QStringLiteral(", not a whole number from 0 to 9223372036854775807");
        QTest::newRow("what encode() writes") << QJsonDocument(SettingsRecord().encode()).toJson() << QString();
        QTest::newRow("keys missing read as 0") << QByteArray("{}") << QString();
        QTest::newRow("largest counter") << QByteArray(R"({"movie": 9223372036854775807})") << QString();
        QTest::newRow("largest indexes")
            << QByteArray(R"({"largeMinsizeIndex": 3, "smallerMaxIndex": 3, "lastAccesedIndex": 2, "oldFlagIndex": 2})")
            << QString();
        QTest::newRow("prompt flag as a number") << QByteArray(R"({"is_hidden_delete_prompt": 1})") << QString();
        // A whole number written as 1.0 is accepted, and only fractions such as 1.5 are refused.
        QTest::newRow("whole number written with a point") << QByteArray(R"({"oldFlagIndex": 1.0})") << QString();
        QTest::newRow("negative counter") << QByteArray(R"({"movie": -5})") << "DeleteData.movie is -5" + counterRange;
        QTest::newRow("lowest counter") << QByteArray(R"({"pdf": -9223372036854775808})")
                                        << "DeleteData.pdf is -9223372036854775808" + counterRange;
        QTest::newRow("-1e300") << QByteArray(R"({"others": -1e300})")
                                << "DeleteData.others is -1e+300" + counterRange;
        QTest::newRow("counter beyond 64 bits") << QByteArray(R"({"audio": 1e30})")
                                                << "DeleteData.audio is 1e+30" + counterRange;
        QTest::newRow("fraction") << QByteArray(R"({"largeMinsizeIndex": 1.5})")
                                  << "DeleteData.largeMinsizeIndex is 1.5, not a whole number from 0 to 3";
        QTest::newRow("index as text") << QByteArray(R"({"largeMinsizeIndex": "3"})")
                                       << "DeleteData.largeMinsizeIndex is \"3\", not a whole number from 0 to 3";
        QTest::newRow("size index too high") << QByteArray(R"({"smallerMaxIndex": 4})")
                                             << "DeleteData.smallerMaxIndex is 4, not a whole number from 0 to 3";
        QTest::newRow("day index too high") << QByteArray(R"({"lastAccesedIndex": 3})")
                                            << "DeleteData.lastAccesedIndex is 3, not a whole number from 0 to 2";
        QTest::newRow("null") << QByteArray(R"({"oldFlagIndex": null})")
                              << "DeleteData.oldFlagIndex is null, not a whole number from 0 to 2";
        QTest::newRow("prompt flag as text") << QByteArray(R"({"is_hidden_delete_prompt": "no"})")
                                             << "DeleteData.is_hidden_delete_prompt is \"no\", not true or false";
        QTest::newRow("rule and exclusions as written")
            << QByteArray(R"({"autoClean": {"enabled": true, "action": "move", "frequency": "monthly",
                "largeFilesDays": 3650, "folders": ["/d"], "archiveFolder": "/a"},
                "excludedFolders": ["/d/keep"], "excludedPatterns": ["*.iso"]})")
            << QString();
        QTest::newRow("excluded folders not a list")
            << QByteArray(R"({"excludedFolders": "/d/keep"})")
            << "DeleteData.excludedFolders is \"/d/keep\", not a list of texts";
        // A list that holds a non-text entry is reported as "an array" rather than with its
        // contents.
        QTest::newRow("excluded pattern not a text")
            << QByteArray(R"({"excludedPatterns": ["*.iso", 3]})")
            << "DeleteData.excludedPatterns is an array, not a list of texts";
        QTest::newRow("rule's action unknown") << QByteArray(R"({"autoClean": {"action": "shred"}})")
                                               << "DeleteData.autoClean.action is not \"trash\", \"move\" or \"delete\"";
        // Both problems with the rule are reported, and the days must be from 1 to 3650.
        QTest::newRow("rule's days out of range")
            << QByteArray(R"({"autoClean": {"largeFilesDays": 0, "enabled": "yes"}})")
            << "DeleteData.autoClean.enabled is not true or false; "
               "DeleteData.autoClean.largeFilesDays is not a whole number from 1 to 3650";
        QTest::newRow("rule not an object") << QByteArray(R"({"autoClean": []})")
                                            << "DeleteData.autoClean is not an object";
        QTest::newRow("two problems") << QByteArray(R"({"movie": -1, "oldFlagIndex": 9})")
                                      << "DeleteData.movie is -1" + counterRange
                                             + "; DeleteData.oldFlagIndex is 9, not a whole number from 0 to 2";
    }

    // The row's text must parse as an object before archiveProblem sees it. An empty expected
    // problem means the archive must come back with no problem.
    void archiveProblem()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, problem);
        const QJsonDocument document = QJsonDocument::fromJson(archive);
        QVERIFY(document.isObject());
        const QString found = SettingsRecord::archiveProblem(document.object());
        if (problem.isEmpty())
            QCOMPARE(found, QString());
        else
            QCOMPARE(found, problem);
    }

    // A missing DeleteData, as on a fresh install, is no problem, but any value other than an
    // object is named in the message.
    void archiveProblemOfWhatIsNoArchive()
    {
        QCOMPARE(SettingsRecord::archiveProblem(QJsonValue(QJsonValue::Undefined)), QString()); // a fresh install
        QCOMPARE(SettingsRecord::archiveProblem(QJsonValue("YnBsaXN0MDA=")),
                 QString("DeleteData is \"YnBsaXN0MDA=\", not an object"));
        QCOMPARE(SettingsRecord::archiveProblem(QJsonArray{}), QString("DeleteData is an array, not an object"));
    }

    // A counter no deletion can give, in the file the application reads: it
    // counts as nothing, the application still saves, and what it deleted
    // is what the file holds afterwards.
    void damagedCounterStillSaves_data()
    {
        // Raw JSON text placed as the stored movie value.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<qint64>("expected"); // after 100 bytes are added
        // Negative values, the lowest 64-bit number and -1e300 read as 0, so adding 100 gives 100.
        // 1e300 reads as kMax, and adding 100 stays at kMax.
        QTest::newRow("lowest 64-bit number") << QByteArray("-9223372036854775808") << qint64(100);
        QTest::newRow("-1e300") << QByteArray("-1e300") << qint64(100);
        QTest::newRow("negative") << QByteArray("-7") << qint64(100);
        QTest::newRow("beyond 64 bits") << QByteArray("1e300") << kMax;
    }

    // The file holds a damaged movie counter beside valid keys, yet readFrom still succeeds. After
    // 100 bytes are credited to movie (type 1), the stored file must hold the expected value, keep
    // the other keys and pass archiveProblem.
    void damagedCounterStillSaves()
    {
        QFETCH(QByteArray, stored);
        QFETCH(qint64, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\"DeleteData\": {\"movie\": " + stored + ", \"pictrue\": 3, \"largeMinsizeIndex\": 2}}");
        }
        SettingsFile defaults(path);
        QVERIFY(SettingsRecord::readFrom(defaults));
        const auto record = SettingsRecord::store();
        // Only the too-large row expects kMax, and the record reads its stored value as kMax.
        // Every other row's damaged value reads as 0.
        QCOMPARE(record->movie(), expected == kMax ? kMax : 0);
        record->addDeletedBytes(1, 100);
        QString error;
        QVERIFY2(SettingsRecord::storeTo(defaults, &error), qPrintable(error));
        const QJsonObject written = SettingsFile(path).value("DeleteData").toObject();
        QCOMPARE(written.value("movie").toInteger(), expected);
        QCOMPARE(written.value("pictrue").toInteger(), 3);
        QCOMPARE(written.value("largeMinsizeIndex").toInteger(), 2);
        QCOMPARE(record->movie(), expected);
        QCOMPARE(SettingsRecord::archiveProblem(written), QString());
    }

    // Another program left a damaged counter after this one read the file.
    void damagedCounterOnDiskAtSaveTime()
    {
        // The handle is opened before the file exists, and the damaged counter is written after
        // this program has credited its 40 bytes. The value on disk then counts as 0 at store
        // time, so both the file and the record end with 40.
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        SettingsFile mine(path);
        const auto record = SettingsRecord::store();
        record->addDeletedBytes(0, 40);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(R"({"DeleteData": {"pictrue": -9223372036854775808}})");
        }
        QString error;
        QVERIFY2(SettingsRecord::storeTo(mine, &error), qPrintable(error));
        QCOMPARE(SettingsFile(path).value("DeleteData").toObject().value("pictrue").toInteger(), 40);
        QCOMPARE(record->pictures(), 40);
    }

    // Each category's sort key goes to the file and comes back at the next
    // launch.
    void sortKeysThroughTheDefaultsFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        // Thirteen keys, one per category, in an order chosen to differ from the defaults.
        const SortKey::PerCategory keys{1, 2, 3, 4, 0, 1, 4, 3, 2, 1, 0, 2, 3};
        SettingsRecord::store()->setSortKeys(keys);
        {
            SettingsFile defaults(path);
            QString error;
            QVERIFY2(SettingsRecord::storeTo(defaults, &error), qPrintable(error));
        }
        QCOMPARE(SettingsFile(path).value("DeleteData").toObject().value("sortKeys").toArray(),
                 (QJsonArray{1, 2, 3, 4, 0, 1, 4, 3, 2, 1, 0, 2, 3}));
        // After the reset, the fresh record has the default keys. Only readFrom brings the stored
        // ones back.
        SettingsRecord::setStore(nullptr);
        QVERIFY(SettingsRecord::store()->sortKeys() == SortKey::defaults());
        SettingsFile reread(path);
        QVERIFY(SettingsRecord::readFrom(reread));
        QVERIFY(SettingsRecord::store()->sortKeys() == keys);
    }

    // The automatic clean-up's rule and the exclusions go to the file, come
    // back, and a change another program made to them is taken when this one
    // left them alone.
    void ruleAndExclusionsThroughTheDefaultsFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        // Every rule field is set away from its default, and the archive folder holds a non-ASCII
        // letter, so the comparison after reading back catches any field that is lost.
        AutoCleanRule rule;
        rule.enabled = true;
        rule.largeFiles = true;
        rule.largeFilesDays = 45;
        rule.emptyFolders = true;
        rule.action = AutoCleanRule::Action::Archive;
        rule.archiveFolder = QStringLiteral("/media/u/Archive ü");
        rule.frequency = AutoCleanRule::Frequency::Daily;
        rule.folders = QStringList{QStringLiteral("/home/u/Downloads"), QStringLiteral("/data/dl")};
        const Exclusions excluded({QStringLiteral("/home/u/Downloads/keep")}, {QStringLiteral("*.iso")});
        SettingsRecord::store()->setAutoCleanRule(rule);
        SettingsRecord::store()->setExclusions(excluded);
        {
            SettingsFile defaults(path);
            QString error;
            QVERIFY2(SettingsRecord::storeTo(defaults, &error), qPrintable(error));
        }
        // With the slot cleared, the fresh record has the default rule, which shows the later
        // match comes from the file.
        SettingsRecord::setStore(nullptr);
        QVERIFY(SettingsRecord::store()->autoCleanRule() == AutoCleanRule());
        {
            SettingsFile reread(path);
            QVERIFY(SettingsRecord::readFrom(reread));
        }
        QVERIFY(SettingsRecord::store()->autoCleanRule() == rule);
        QVERIFY(SettingsRecord::store()->exclusions() == excluded);
        QCOMPARE(SettingsRecord::archiveProblem(SettingsFile(path).value("DeleteData")), QString());

        // Another program turns the clean-up off; this one saves a counter.
        {
            SettingsFile theirs(path);
            QJsonObject archive = theirs.value("DeleteData").toObject();
            QJsonObject stored = archive.value("autoClean").toObject();
            stored.insert("enabled", false);
            archive.insert("autoClean", stored);
            theirs.setValue("DeleteData", archive);
            QVERIFY(theirs.synchronize());
        }
        SettingsRecord::store()->addDeletedBytes(0, 10);
        SettingsFile mine(path);
        QVERIFY(SettingsRecord::storeTo(mine));
        QCOMPARE(SettingsRecord::store()->autoCleanRule().enabled, false);
        QCOMPARE(SettingsFile(path).value("DeleteData").toObject().value("autoClean").toObject().value("enabled"),
                 QJsonValue(false));
    }

    // A stored key that names no order reads as Name, alone: the other keys
    // and the other settings are read, and no program refuses the file.
    void damagedSortKeysReadAsName_data()
    {
        QTest::addColumn<QByteArray>("stored"); // the JSON text of "sortKeys"
        QTest::addColumn<QList<qint32>>("keys");
        // Duplicates, stored by no older program, starts newest first.
        const QList<qint32> names{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
        QTest::newRow("missing") << QByteArray() << names;
        QTest::newRow("not an array") << QByteArray("3") << names;
        QTest::newRow("an object") << QByteArray(R"({"0": 1})") << names;
        // Two valid entries are kept, and the missing ones up to the twelfth read as 0 while the
        // thirteenth keeps 2.
        QTest::newRow("short: the rest are Name") << QByteArray("[4, 2]")
                                                  << QList<qint32>{4, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
        // Valid orders are the whole numbers 0 to 4. Each other entry reads as 0 in its own slot,
        // while 3, 4, 1 and 2 are kept in place.
        QTest::newRow("entries that name no order")
            << QByteArray(R"([5, -1, 1.5, "2", null, true, 1e30, [1], 3, 4, 1, 2])")
            << QList<qint32>{0, 0, 0, 0, 0, 0, 0, 0, 3, 4, 1, 2, 2};
        // Fourteen entries: the first thirteen are read and the fourteenth is ignored.
        QTest::newRow("longer: the rest is left") << QByteArray("[1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4]")
                                                  << QList<qint32>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4};
    }

    // Adds the row's sortKeys text, or no sortKeys key at all when the row's text is empty, to an
    // archive that also holds a size index and a pdf counter. Damaged sort keys must not make
    // archiveProblem report anything, and the other two values must still decode.
    void damagedSortKeysReadAsName()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QList<qint32>, keys);
        const QByteArray archive = R"({"largeMinsizeIndex": 2, "pdf": 40)"
            + (stored.isEmpty() ? QByteArray() : ", \"sortKeys\": " + stored) + "}";
        const QJsonDocument document = QJsonDocument::fromJson(archive);
        QVERIFY(document.isObject());
        QCOMPARE(SettingsRecord::archiveProblem(document.object()), QString());
        const auto record = SettingsRecord::decode(document.object());
        QVERIFY(record);
        const SortKey::PerCategory read = record->sortKeys();
        QCOMPARE(QList<qint32>(read.begin(), read.end()), keys);
        QCOMPARE(record->largeMinSizeIndex(), 2);
        QCOMPARE(record->pdf(), 40);
    }

    // store() creates the shared record on first use, and storeSlot() is expected to return the
    // same pointer. After setStore, both return the replacement, while the shared pointer the test
    // holds keeps the old record alive.
    void setStoreReplacesTheSharedRecord()
    {
        const auto first = SettingsRecord::store();
        QCOMPARE(SettingsRecord::storeSlot(), first);
        auto replacement = std::make_shared<SettingsRecord>();
        SettingsRecord::setStore(replacement);
        QCOMPARE(SettingsRecord::store(), replacement);
        QCOMPARE(SettingsRecord::storeSlot(), replacement);
        QVERIFY(first); // a holder keeps the old record alive
    }

    // The latch releases all sixteen threads together so their first store() calls race on an
    // empty slot. Every thread must get the same record, and it must still be the one store()
    // returns afterwards.
    void concurrentFirstRequestsGiveOneInstance()
    {
        constexpr int kThreads = 16;
        std::vector<SettingsRecord *> seen(kThreads, nullptr);
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                seen[t] = SettingsRecord::store().get();
            });
        for (auto &thread : threads)
            thread.join();
        const std::set<SettingsRecord *> distinct(seen.begin(), seen.end());
        QCOMPARE(distinct.size(), std::size_t(1));
        QCOMPARE(*distinct.begin(), SettingsRecord::store().get());
    }
};

// Builds main() without a GUI application object. The moc include below is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSettingsRecord)
#include "tst_settingsrecord.moc"
