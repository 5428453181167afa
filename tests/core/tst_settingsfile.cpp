/*
 * Tests for SettingsFile, a JSON key-value store kept in one file on disk. Most tests plant bytes,
 * a folder or a FIFO at a path in a fresh QTemporaryDir. Each then constructs a SettingsFile
 * there, changes values in memory, and calls synchronize() to write. Results are checked through a
 * second instance or by reading the raw file. Other tests cover file and folder permissions,
 * integer conversion, how unparsable files are moved aside or kept, the
 * ReadOnly/KeepBroken/ReadWrite access modes with an optional check, merging with other writers,
 * threads, and waiting on the lock file.
 */
#include "settings/SettingsFile.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <chrono>
#include <thread>
#include <vector>

using namespace tarnwick;

using namespace TestSupport;

// One QTest suite; every private slot is a test case, and each slot ending in _data supplies rows
// to the slot of the same name without the suffix.
class TestSettingsFile : public QObject
{
    Q_OBJECT

private:
    // Masks with 07777 so setuid, setgid and sticky bits count too; a regular file with st_mode
    // 0100600 yields 0600. A failed stat yields 0, so a missing path never matches an expected
    // mode.
    static mode_t modeOf(const QString &path)
    {
        struct stat sb;
        return ::stat(QFile::encodeName(path).constData(), &sb) == 0 ? (sb.st_mode & 07777) : 0;
    }

    // WriteOnly truncates an existing file; true only when every byte was written. Used to plant
    // content without going through SettingsFile.
    static bool writeBytes(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

private slots:
    // Besides starting empty, nothing may be created on disk just by constructing: the missing
    // "none" folder must still be absent afterwards.
    void missingFileStartsEmpty()
    {
        QTemporaryDir dir;
        SettingsFile defaults(dir.filePath("none/defaults.json"));
        QVERIFY(defaults.keys().isEmpty());
        QVERIFY(defaults.value("DeleteData").isUndefined());
        QCOMPARE(defaults.integerForKey("CallCount"), 0);
        QVERIFY(!QFileInfo::exists(dir.filePath("none")));
    }

    void roundTripCreatesPrivateFolderAndFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a/b/tarnwick/defaults.json");
        // 2^62 + 3 = 4611686018427387907; a double would round it to 2^62, so the exact comparison
        // after rereading shows the value never passed through a double.
        const qint64 big = (qint64(1) << 62) + 3; // beyond a double's 53 bits
        {
            SettingsFile defaults(path);
            defaults.setValue("total_saved_space", big);
            defaults.setValue("StoreVer", "1.2");
            defaults.setValue("flag", true);
            // The key contains a colon and slashes, showing keys are not treated as paths; the
            // value is the base64 text of the two bytes 0x00 0xff.
            defaults.setValue("bd_file:///x", QString::fromLatin1(QByteArray("\x00\xff", 2).toBase64()));
            defaults.setValue("DeleteData", QJsonObject{{"pictrue", 5}});
            // Both removeValue() and setting an Undefined value must drop a key, so neither "gone"
            // nor "alsoGone" appears in the key list below.
            defaults.setValue("gone", 1);
            defaults.removeValue("gone");
            defaults.setValue("alsoGone", 1);
            defaults.setValue("alsoGone", QJsonValue(QJsonValue::Undefined));
            QString error;
            QVERIFY2(defaults.synchronize(&error), qPrintable(error));
        }
        // The file is expected at 0600, and every folder the store created, the outer "a"
        // included, at 0700.
        QCOMPARE(modeOf(path), mode_t(0600));
        QCOMPARE(modeOf(dir.filePath("a")), mode_t(0700));
        QCOMPARE(modeOf(dir.filePath("a/b/tarnwick")), mode_t(0700));

        SettingsFile reread(path);
        QStringList keys = reread.keys();
        // Sorted first because the comparison must not depend on the order keys() returns.
        keys.sort();
        QCOMPARE(keys, QStringList({"DeleteData", "StoreVer", "bd_file:///x", "flag", "total_saved_space"}));
        QCOMPARE(reread.integerForKey("total_saved_space"), big);
        QCOMPARE(reread.value("StoreVer").toString(), QString("1.2"));
        QCOMPARE(reread.value("flag").toBool(), true);
        QCOMPARE(QByteArray::fromBase64(reread.value("bd_file:///x").toString().toLatin1()), QByteArray("\x00\xff", 2));
        QCOMPARE(reread.value("DeleteData").toObject().value("pictrue").toInteger(), 5);
        QVERIFY(reread.brokenFileMovedTo().isEmpty());
    }

    void existingFileKeepsItsPermissionsPrivate()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        QVERIFY(writeBytes(path, "{\"k\": 1}"));
        // Starts as 0604, readable by others; after one write the store is expected to have
        // narrowed it to 0600.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        SettingsFile defaults(path);
        QCOMPARE(defaults.integerForKey("k"), 1);
        defaults.setValue("k", 2);
        QVERIFY(defaults.synchronize());
        QCOMPARE(modeOf(path), mode_t(0600));
        QCOMPARE(SettingsFile(path).integerForKey("k"), 2);
    }

    // Rows pair a stored JSON value with what integerForKey() must return: fractions are cut
    // toward zero (1.9 to 1, -1.9 to -1), out-of-range numbers clamp to the qint64 limits, and
    // strings, bools, null and objects give 0.
    void integerForKey_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("integer") << QJsonValue(42) << qint64(42);
        QTest::newRow("negative") << QJsonValue(-7) << qint64(-7);
        QTest::newRow("64-bit") << QJsonValue(std::numeric_limits<qint64>::max()) << std::numeric_limits<qint64>::max();
        QTest::newRow("fraction cut toward zero") << QJsonValue(1.9) << qint64(1);
        QTest::newRow("negative fraction") << QJsonValue(-1.9) << qint64(-1);
        QTest::newRow("too large saturates") << QJsonValue(1e30) << std::numeric_limits<qint64>::max();
        QTest::newRow("too small saturates") << QJsonValue(-1e30) << std::numeric_limits<qint64>::min();
        QTest::newRow("string is not a number") << QJsonValue("42") << qint64(0);
        QTest::newRow("bool is not a number") << QJsonValue(true) << qint64(0);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << qint64(0);
        QTest::newRow("object") << QJsonValue(QJsonObject{{"a", 1}}) << qint64(0);
    }

    // The second comparison rereads from disk, so a value such as 1e30 must convert the same way
    // after being written as JSON text and parsed back.
    void integerForKey()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(qint64, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        SettingsFile defaults(path);
        defaults.setValue("n", stored);
        QCOMPARE(defaults.integerForKey("n"), expected);
        // And the same after a trip through the file.
        QVERIFY(defaults.synchronize());
        QCOMPARE(SettingsFile(path).integerForKey("n"), expected);
    }

    // Each row is content that is not a JSON object, including an empty file and bytes that are
    // not text.
    void brokenFileIsMovedAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("truncated") << QByteArray("{\"DeleteData\": {\"pictrue\": 1");
        QTest::newRow("array") << QByteArray("[1, 2]");
        QTest::newRow("number") << QByteArray("12");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("binary") << QByteArray("\x00\x01\xfe\xff{}", 6);
    }

    // Expects the unparsable file renamed beside the original, byte for byte, with the original
    // path freed. A later synchronize() must create a fresh file there and leave the moved copy
    // untouched.
    void brokenFileIsMovedAside()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        QVERIFY(writeBytes(path, content));

        SettingsFile defaults(path);
        QVERIFY(defaults.keys().isEmpty());
        const QString movedTo = defaults.brokenFileMovedTo();
        // Name pattern: the original file name, ".broken-", eight date digits, "T", six time
        // digits.
        QVERIFY(QRegularExpression("^defaults\\.json\\.broken-\\d{8}T\\d{6}$")
                    .match(QFileInfo(movedTo).fileName())
                    .hasMatch());
        QCOMPARE(QFileInfo(movedTo).absolutePath(), QFileInfo(path).absolutePath());
        QCOMPARE(readFile(QFile::encodeName(movedTo)), content);
        QVERIFY(!QFileInfo::exists(path));

        defaults.setValue("k", 1);
        QVERIFY(defaults.synchronize());
        QCOMPARE(SettingsFile(path).integerForKey("k"), 1);
        QCOMPARE(readFile(QFile::encodeName(movedTo)), content);
    }

    // Seven copies, for seconds -1 through 5 around now, occupy every timestamped name the
    // constructor could pick on a slow run. It must therefore choose another name, and each
    // earlier copy must keep its own content; earlier.at(s + 1) maps s = -1 to index 0.
    void brokenFileNeverReplacesAnEarlierOne()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        // Earlier broken copies under every name the next seconds could give.
        const QDateTime now = QDateTime::currentDateTime();
        QStringList earlier;
        for (int s = -1; s <= 5; ++s) {
            const QString name = path + ".broken-" + now.addSecs(s).toString("yyyyMMddTHHmmss");
            QVERIFY(writeBytes(name, "earlier " + QByteArray::number(s)));
            earlier << name;
        }
        QVERIFY(writeBytes(path, "not json"));

        SettingsFile defaults(path);
        QVERIFY(!defaults.brokenFileMovedTo().isEmpty());
        QVERIFY(!earlier.contains(defaults.brokenFileMovedTo()));
        QCOMPARE(readFile(QFile::encodeName(defaults.brokenFileMovedTo())), QByteArray("not json"));
        for (int s = -1; s <= 5; ++s)
            QCOMPARE(readFile(QFile::encodeName(earlier.at(s + 1))), "earlier " + QByteArray::number(s));
    }

    // A folder sits at the file's path. synchronize() must fail with a message, and the folder's
    // contents must survive.
    void folderInPlaceOfTheFileIsKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        QVERIFY(QDir().mkpath(path));
        QVERIFY(writeBytes(path + "/inside", "keep"));
        SettingsFile defaults(path);
        defaults.setValue("k", 1);
        QString error;
        QVERIFY(!defaults.synchronize(&error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readFile(QFile::encodeName(path + "/inside")), QByteArray("keep"));
    }

    // Mode 0200 makes the file writable but unreadable, so a store that cannot load it must still
    // not write over it or move it aside.
    void unreadableFileIsNeverOverwritten()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path()) + "/cfg";
        const QByteArray path = folder + "/defaults.json";
        // The folder is the user's own and writable, so only the file's
        // permissions stand between the store and an overwrite.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                      | QFile::ReadOther | QFile::ExeOther));
        // When run as root, chownTree gives the folder tree to kNobody before the code in
        // runUnprivileged runs.
        QVERIFY(makeDir(folder));
        const QByteArray content = "{\"DeleteData\": {\"pictrue\": 123}}";
        QVERIFY(writeBytes(QFile::decodeName(path), content));
        QCOMPARE(::chmod(path.constData(), 0200), 0); // write-only: cannot be read
        if (::geteuid() == 0)
            chownTree(folder, kNobody);

        // Each failed expectation returns its own code (10 to 13), so the comparison with 0 below
        // shows which step went wrong.
        const int result = runUnprivileged([&] {
            if (::access(path.constData(), R_OK) == 0)
                return 3; // permissions do not hold here: cannot stage
            SettingsFile defaults(QFile::decodeName(path));
            if (!defaults.keys().isEmpty())
                return 10;
            defaults.setValue("DeleteData", QJsonObject{{"pictrue", 0}});
            QString error;
            if (defaults.synchronize(&error))
                return 11;
            if (error.isEmpty())
                return 12;
            if (!defaults.brokenFileMovedTo().isEmpty())
                return 13;
            return 0;
        });
        // A result of 3 from the lambda means the file was still readable, so the case cannot be
        // staged; 250 also skips rather than fails.
        if (result == 250 || result == 3)
            QSKIP("cannot drop privileges to stage an unreadable file");
        QCOMPARE(result, 0);
        // Readable again, so that a test run by its owner (not root) can look.
        QCOMPARE(::chmod(path.constData(), 0600), 0);
        QCOMPARE(readFile(path), content);
        QCOMPARE(TestSupport::exists(folder + "/defaults.json"), true);
        // Exactly one file must remain: no lock file, broken copy or other leftover beside
        // defaults.json.
        QCOMPARE(QDir(QFile::decodeName(folder)).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // standardUserDefaults() returns one shared instance whose path comes from XDG_CONFIG_HOME.
    // After changing the variable, resetStandardUserDefaultsForTesting() is needed to get an
    // instance for the new path. The variable is restored and reset again at the end so later
    // tests do not see a deleted temporary folder.
    void standardUserDefaultsFollowsConfigHome()
    {
        QTemporaryDir dir;
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
        SettingsFile::resetStandardUserDefaultsForTesting();
        SettingsFile &first = SettingsFile::standardUserDefaults();
        QCOMPARE(first.filePath(), dir.path() + "/tarnwick/defaults.json");
        // A second call must return the same object, not a new one.
        QCOMPARE(&SettingsFile::standardUserDefaults(), &first);

        first.setValue("CallCount", 4);
        QVERIFY(first.synchronize());
        QTemporaryDir other;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(other.path()));
        SettingsFile::resetStandardUserDefaultsForTesting();
        SettingsFile &second = SettingsFile::standardUserDefaults();
        QCOMPARE(second.filePath(), other.path() + "/tarnwick/defaults.json");
        QCOMPARE(second.integerForKey("CallCount"), 0);
        // The reset must not destroy the earlier instance: a reference taken before it stays valid
        // and keeps its values.
        QCOMPARE(first.integerForKey("CallCount"), 4); // the old one is still usable

        if (saved.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", saved);
        SettingsFile::resetStandardUserDefaultsForTesting();
    }

    // Four threads set 200 distinct keys each ("k0_0" to "k3_199") on one instance and call
    // synchronize() at i = 0, 50, 100 and 150, racing with the other threads' setValue() calls. 4
    // × 200 = 800 keys on disk shows no change was lost.
    void concurrentWritersAllLand()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        SettingsFile defaults(path);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&defaults, t] {
                for (int i = 0; i < 200; ++i) {
                    defaults.setValue(QStringLiteral("k%1_%2").arg(t).arg(i), i);
                    if (i % 50 == 0)
                        defaults.synchronize();
                }
            });
        }
        for (auto &thread : threads)
            thread.join();
        QVERIFY(defaults.synchronize());
        QCOMPARE(SettingsFile(path).keys().size(), 800);
    }

    // Two programs on one file: each write keeps what the other wrote.
    void writersKeepEachOthersKeys()
    {
        // Trace: the disk starts as {kept 1, gone 1, n 10}, and second writes n = 20 plus
        // fromSecond. The first instance's merge gives 15 in memory from the 10 it read, but the
        // expected 25 shows the function is applied again to the 20 found on disk when writing.
        // "gone" is removed, and second's keys survive first's write.
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        QVERIFY(writeBytes(path, R"({"kept": 1, "gone": 1, "n": 10})"));
        SettingsFile first(path);
        SettingsFile second(path);

        second.setValue("fromSecond", 2);
        second.setValue("n", 20);
        QVERIFY(second.synchronize());
        first.setValue("fromFirst", 1);
        first.removeValue("gone");
        first.mergeValue("n", [](const QJsonValue &onDisk) { return QJsonValue(onDisk.toInteger() + 5); });
        QCOMPARE(first.integerForKey("n"), 15); // before writing it can only know what it read
        QVERIFY(first.synchronize());

        const QJsonObject expected{{"kept", 1}, {"fromSecond", 2}, {"fromFirst", 1}, {"n", 25}};
        QCOMPARE(QJsonDocument::fromJson(readFile(QFile::encodeName(path))).object(), expected);
        QCOMPARE(first.integerForKey("fromSecond"), 2);
        // A write with nothing of its own changes nothing the other wrote.
        QVERIFY(second.synchronize());
        QCOMPARE(QJsonDocument::fromJson(readFile(QFile::encodeName(path))).object(), expected);
        QVERIFY(second.value("gone").isUndefined());
    }

    // Valid when loaded and damaged before the write. With the one-argument constructor,
    // synchronize() must refuse, say the file is "kept unchanged", and leave the damaged bytes
    // rather than move them aside as it does at load time.
    void fileTurnedBrokenAfterLoadIsKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        QVERIFY(writeBytes(path, R"({"a": 1})"));
        SettingsFile defaults(path);
        QVERIFY(writeBytes(path, "{half"));
        defaults.setValue("b", 2);
        QString error;
        QVERIFY(!defaults.synchronize(&error));
        QVERIFY(error.contains("kept unchanged"));
        QCOMPARE(readFile(QFile::encodeName(path)), QByteArray("{half"));
    }

    // No process writes to the FIFO, so a store that opened it to read would block this test
    // forever. Construction must return with no keys and a reason why writing is blocked, and the
    // lstat check shows the FIFO was not replaced.
    void fifoInPlaceOfTheFileIsRefused()
    {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath("defaults.json"));
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        // Nobody writes to the FIFO: opening it to read would wait forever.
        SettingsFile defaults(QFile::decodeName(path));
        QVERIFY(defaults.keys().isEmpty());
        QVERIFY(defaults.writeBlockedReason().contains("not a regular file"));
        defaults.setValue("a", 1);
        QVERIFY(!defaults.synchronize());
        struct stat sb;
        QVERIFY(::lstat(path.constData(), &sb) == 0 && S_ISFIFO(sb.st_mode));
    }

    // What a strict reader finds wrong, in every mode; only the application's
    // store moves the file aside, and a KeepBroken store never writes over it.
    void readProblem_data()
    {
        // Columns: the file content, the expected start of the problem text after "path: ", and
        // whether the ReadWrite store keeps the file in place. Problem paths name object members
        // with dots and array items with [index], as in DeleteData.x[1].
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("isObject"); // the application keeps it
        QTest::newRow("trailing comma") << QByteArray("{\"a\": 1,\n \"b\": 2,}")
                                        << "not valid JSON (object is missing after a comma at line 2, column 10)"
                                        << false;
        QTest::newRow("NaN") << QByteArray("{\"a\": NaN}") << "not valid JSON (illegal number" << false;
        QTest::newRow("1e999") << QByteArray("{\"a\": 1e999}") << "not valid JSON (illegal number" << false;
        QTest::newRow("not an object") << QByteArray("[1]") << "not a JSON object" << false;
        QTest::newRow("lone surrogate in a value")
            << QByteArray(R"({"DeleteData": {"x": ["ok", "a\udc00"]}})")
            << "DeleteData.x[1] holds text that is not valid (a lone surrogate)" << true;
        QTest::newRow("lone surrogate in a key") << QByteArray(R"({"bd_\ud800": 1})") << "a key holds text" << true;
        QTest::newRow("what the check rejects") << QByteArray(R"({"n": -1})") << "n is negative" << true;
    }

    // ReadOnly and KeepBroken must report the same problem. KeepBroken never moves the file,
    // refuses to write with an error ending "it is kept unchanged", and leaves defaults.json as
    // the only file. ReadWrite moves the file aside only when it is not a JSON object, but still
    // reports the problem.
    void readProblem()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, problem);
        QFETCH(bool, isObject);
        // Returns an empty string for an acceptable object and a message otherwise; a missing "n"
        // converts to 0, so it passes.
        const SettingsFile::Check check = [](const QJsonObject &object) {
            return object.value("n").toInteger() < 0 ? QStringLiteral("n is negative") : QString();
        };
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        QVERIFY(writeBytes(path, content));

        SettingsFile readOnly(path, SettingsFile::Access::ReadOnly, check);
        QVERIFY2(readOnly.readProblem().startsWith(path + ": " + problem), qPrintable(readOnly.readProblem()));

        SettingsFile keeping(path, SettingsFile::Access::KeepBroken, check);
        QCOMPARE(keeping.readProblem(), readOnly.readProblem());
        QVERIFY(keeping.brokenFileMovedTo().isEmpty());
        keeping.setValue("k", 1);
        QString error;
        QVERIFY(!keeping.synchronize(&error));
        QVERIFY2(error.contains(problem) && error.endsWith("it is kept unchanged"), qPrintable(error));
        QCOMPARE(readFile(QFile::encodeName(path)), content);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"defaults.json"}));

        // The application's store takes a JSON object as it is, and moves
        // anything else aside, as before.
        SettingsFile application(path, SettingsFile::Access::ReadWrite, check);
        QCOMPARE(application.brokenFileMovedTo().isEmpty(), isObject);
        QVERIFY(!application.readProblem().isEmpty());
    }

    void validFileHasNoReadProblem()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        // A missing file is not a read problem.
        QCOMPARE(SettingsFile(path, SettingsFile::Access::ReadOnly).readProblem(), QString()); // missing
        // The escaped surrogate pair is valid, unlike the lone surrogates in readProblem_data, and
        // must come back as the matching four-byte UTF-8 text.
        QVERIFY(writeBytes(path, R"({"a": "\ud83d\ude00", "b": [1.5, -2]})"));
        SettingsFile keeping(path, SettingsFile::Access::KeepBroken);
        QCOMPARE(keeping.readProblem(), QString());
        keeping.setValue("c", 3);
        QVERIFY(keeping.synchronize());
        QCOMPARE(SettingsFile(path).value("a").toString(), QString::fromUtf8("\xf0\x9f\x98\x80"));
        QCOMPARE(SettingsFile(path).integerForKey("c"), 3);
    }

    // Valid at load, damaged before the write: the write refuses and the
    // damaged file stays as it is.
    void keepBrokenRefusesAFileDamagedSinceItsLoad()
    {
        // The check ran at load and found nothing. The expected error shows it runs again on the
        // file found on disk at synchronize() time, so a value changed to -4 by someone else
        // blocks the write.
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        QVERIFY(writeBytes(path, R"({"n": 1})"));
        SettingsFile keeping(path, SettingsFile::Access::KeepBroken, [](const QJsonObject &object) {
            return object.value("n").toInteger() < 0 ? QStringLiteral("n is negative") : QString();
        });
        QCOMPARE(keeping.readProblem(), QString());
        keeping.setValue("k", 1);
        QVERIFY(writeBytes(path, R"({"n": -4})"));
        QString error;
        QVERIFY(!keeping.synchronize(&error));
        QVERIFY2(error.contains("n is negative"), qPrintable(error));
        QCOMPARE(readFile(QFile::encodeName(path)), QByteArray(R"({"n": -4})"));
    }

    // Another open of path + ".lock" holds an exclusive flock, which conflicts even within one
    // process because flock locks belong to open file descriptions. synchronize() must wait for it
    // to be released, not fail.
    void writeWaitsForAnotherWritersLock()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        SettingsFile defaults(path);
        const QByteArray lockPath = QFile::encodeName(path) + ".lock";
        const int held = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX), 0);
        // The other writer finishes its write while this one waits.
        std::thread other([&path, held] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            writeBytes(path, R"({"other": 1})");
            ::close(held);
        });
        defaults.setValue("mine", 1);
        QString error;
        const bool written = defaults.synchronize(&error);
        other.join();
        QVERIFY2(written, qPrintable(error));
        QCOMPARE(QJsonDocument::fromJson(readFile(QFile::encodeName(path))).object(),
                 (QJsonObject{{"other", 1}, {"mine", 1}}));
    }
};

// Builds main() with a QCoreApplication; the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
