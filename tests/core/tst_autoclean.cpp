// tarnwick-clean --auto as its systemd timer runs it: the rule read from the
// settings, only the Downloads folder and granted folders cleaned, what is
// excluded left alone, the run recorded and announced in a notification whose
// Undo puts it back, against a stand-in notification server on a private
// session bus.

#include "../common/FakeNotificationServer.h"
#include "../common/PrivateSessionBus.h"
#include "../common/TestSupport.h"
#include "desktop/DesktopNotifications.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace tarnwick;
using namespace TestSupport;

namespace {

const QString kNotifications = QLatin1String(DesktopNotifications::kService);
const QString kNotificationsPath = QLatin1String(DesktopNotifications::kPath);

// A home of the fixture's own: its Downloads folder, settings, Trash and run
// records, and folders beside Downloads.
struct Home
{
    // Declared first on purpose: members are set up in declaration order, so the folder exists
    // before base resolves it, and canonicalPath gives an empty string for a path that does not
    // exist.
    QTemporaryDir dir;
    // Resolved so that the paths written into the settings and the ones the tool works with are
    // the same strings, even where the temporary folder lies behind a link.
    QByteArray base = QFile::encodeName(QDir(dir.path()).canonicalPath());
    // Named "dl" rather than after a usual folder name, so the tool can only find Downloads
    // through the XDG_DOWNLOAD_DIR line that make() writes.
    QByteArray downloads = base + "/dl";
    // Serves as XDG_CONFIG_HOME: it holds user-dirs.dirs and tarnwick/defaults.json.
    QByteArray config = base + "/config";
    // Put in place of the word ARCHIVE in the table; rows that move items check for them here
    // under a year/month folder.
    QByteArray archive = base + "/archive";
    // Put in place of the word OUTSIDE: a folder that is neither Downloads nor granted.
    QByteArray outside = base + "/outside";
    // Not made: on a fresh account no state folder exists before the first run.
    QByteArray state = base + "/account/.local/state";

    // Stops at the first step that fails and returns false. archiveRecord is stored as the
    // "DeleteData" value; automaticRuns passes its whole settings record there.
    bool make(const QJsonObject &archiveRecord)
    {
        // mkpath also makes the parents, so config itself comes into being through
        // config/tarnwick.
        for (const QByteArray &folder : {downloads, config + "/tarnwick", archive, outside})
            if (!QDir().mkpath(QFile::decodeName(folder)))
                return false;
        QFile dirs(QFile::decodeName(config + "/user-dirs.dirs"));
        // write() returns -1 on failure; the path goes in quoted, as user-dirs.dirs lines are.
        if (!dirs.open(QIODevice::WriteOnly) || dirs.write("XDG_DOWNLOAD_DIR=\"" + downloads + "\"\n") < 0)
            return false;
        dirs.close();
        QFile defaults(QFile::decodeName(config + "/tarnwick/defaults.json"));
        // toJson() of an object is never empty, so a count of zero or less means the write failed.
        return defaults.open(QIODevice::WriteOnly)
            && defaults.write(QJsonDocument(QJsonObject{{"DeleteData", archiveRecord}}).toJson()) > 0;
    }

    // Starts from the test's own environment, so PATH and the like still work, then points every
    // folder the tool reads at the fixture. LANGUAGE is set so the tool's output matches the
    // English texts in the table.
    QProcessEnvironment environment(const QString &busAddress) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), QFile::decodeName(base));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QFile::decodeName(config));
        env.insert(QStringLiteral("XDG_DATA_HOME"), QFile::decodeName(base + "/data"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), QFile::decodeName(state));
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
        // secondRunWaitsNot passes an empty address and then removes the variable, so that tool
        // sees no bus at all.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        return env;
    }
};

// Those of relatives, in their given order, that no longer exist below Downloads; automaticRuns
// compares the result with its "gone" column, so the order of the table's lists matters.
QStringList absent(const Home &home, const QStringList &relatives)
{
    QStringList missing;
    for (const QString &relative : relatives)
        if (!QFileInfo::exists(QFile::decodeName(home.downloads) + QLatin1Char('/') + relative))
            missing << relative;
    return missing;
}

} // namespace

// Runs the real tarnwick-clean in a child process, as its timer would, against a fixture home and
// a private bus.
class TestAutoClean : public QObject
{
    Q_OBJECT

private slots:
    void automaticRuns_data();
    void automaticRuns();
    void secondRunWaitsNot();
};

void TestAutoClean::automaticRuns_data()
{
    // The fixture's Downloads: two empty folders the rule may take, one in
    // an excluded folder, one named like a download in progress, and a file.
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<QJsonObject>("others"); // other settings keys
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("answer"); // to the notification: undo, close, or nothing
    QTest::addColumn<bool>("clash"); // an item comes back to Downloads before Undo
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("gone"); // from Downloads at the end
    QTest::addColumn<QString>("summary"); // the first notification's, a pattern; empty: none
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("output"); // a text standard output holds

    // Takes empty folders only, to the Trash. The fixture's loading.part and file.txt never appear
    // in any row's "gone", so no rule here may take them.
    const QJsonObject trash{{"enabled", true}, {"oldFiles", false}, {"emptyFolders", true}, {"action", "trash"}};
    // All three empty folders, the one under keep included; the order follows the tree list in
    // automaticRuns, which absent() keeps.
    const QStringList three{"empty1", "empty2", "keep/emptyK"};
    const QStringList both{"empty1", "empty2"};
    // Actions as the server receives them: each key followed by its label.
    const QStringList undoAndShow{"undo", "Undo", "show", "Show"};
    const QString moved = QStringLiteral("^Tarnwick moved 3 items \\(.+\\) to the Trash$");

    QJsonObject off = trash;
    off.insert("enabled", false);
    // Disabled: exit 0, nothing gone, no notification, and standard output says why.
    QTest::newRow("off: nothing done, nothing said")
        << off << QJsonObject() << QStringList() << QString() << false << 0 << QStringList() << QString()
        << QStringList() << "Automatic clean-up is off";
    // Nothing is gone at the end because Undo put all three back; the second notification must
    // report three items.
    QTest::newRow("to the Trash, then Undo puts exactly them back")
        << trash << QJsonObject() << QStringList() << "undo" << false << 0 << QStringList() << moved << undoAndShow
        << "Put back: ";
    QTest::newRow("to the Trash, the notification closed")
        << trash << QJsonObject() << QStringList() << "close" << false << 0 << three << moved << undoAndShow
        << "Run ";
    // The test makes empty2 again before answering, so Undo finds its place taken: the tool leaves
    // both, exits with 1 and reports 2 of 3 put back.
    QTest::newRow("Undo meets an item at its place: both stay")
        << trash << QJsonObject() << QStringList() << "undo" << true << 1 << QStringList() << moved << undoAndShow
        << "Put back: ";
    // "DL/keep" becomes the fixture's keep folder, so only the two top-level empty folders go.
    QTest::newRow("what is excluded is never touched")
        << trash << QJsonObject{{"excludedFolders", QJsonArray{"DL/keep"}}} << QStringList() << "close" << false << 0
        << both << "^Tarnwick moved 2 items \\(.+\\) to the Trash$" << undoAndShow << "Run ";
    QJsonObject archive = trash;
    archive.insert("action", "move");
    archive.insert("archiveFolder", "ARCHIVE");
    // The "move" action sends the items into the archive folder; the end of automaticRuns checks
    // where each one landed.
    QTest::newRow("into the archive's year and month")
        << archive << QJsonObject() << QStringList() << "close" << false << 0 << three
        << "^Tarnwick moved 3 items \\(.+\\) to .+/archive$" << undoAndShow << "Run ";
    QJsonObject remove = trash;
    remove.insert("action", "delete");
    // A deletion cannot be undone, so the notification offers only Show.
    QTest::newRow("deleted only when chosen, with no Undo")
        << remove << QJsonObject() << QStringList() << "close" << false << 0 << three
        << "^Tarnwick deleted 3 items \\(.+\\)$" << QStringList{"show", "Show"} << "Deleted 3 items";
    QJsonObject elsewhere = trash;
    elsewhere.insert("folders", QJsonArray{"OUTSIDE"});
    // The rule names only a folder outside Downloads that was never granted: the tool refuses it,
    // exits with 1 and sends no notification.
    QTest::newRow("a folder neither Downloads nor granted is left alone")
        << elsewhere << QJsonObject() << QStringList() << QString() << false << 1 << QStringList() << QString()
        << QStringList() << "No folder to clean up";
    QJsonObject old{{"enabled", true}, {"oldFiles", true}, {"action", "trash"}};
    // The rule asks only for old files; the expected result is that nothing goes and no
    // notification is sent.
    QTest::newRow("nothing to do: silent")
        << old << QJsonObject() << QStringList() << QString() << false << 0 << QStringList() << QString()
        << QStringList() << "Nothing to move to the Trash";
    // With --dry-run the tool only reports what it would move: nothing is gone and nothing is
    // announced.
    QTest::newRow("a dry run only says")
        << trash << QJsonObject() << QStringList{"--dry-run"} << QString() << false << 0 << QStringList() << QString()
        << QStringList() << "Would move 3 items";
}

// Each row gets a new private bus, a new home and a new run of the tool.
void TestAutoClean::automaticRuns()
{
    QFETCH(QJsonObject, rule);
    QFETCH(QJsonObject, others);
    QFETCH(QStringList, arguments);
    QFETCH(QString, answer);
    QFETCH(bool, clash);
    QFETCH(int, exitCode);
    QFETCH(QStringList, gone);
    QFETCH(QString, summary);
    QFETCH(QStringList, actions);
    QFETCH(QString, output);

    PrivateSessionBus bus;
    TW_REQUIRE_PRIVATE_BUS(bus);
    FakeNotificationServer *server = bus.serve<FakeNotificationServer>(kNotifications, kNotificationsPath);
    QVERIFY(server);
    QVERIFY(bus.serve<FakeNotificationControl>(kNotifications, QLatin1String(FakeNotificationControl::kPath), server));
    const QDBusConnection client = bus.connect(QStringLiteral("test"));

    Home home;
    // The fixture's paths stand in for the words the table uses.
    QJsonDocument settings(QJsonObject{{"autoClean", rule}});
    // Keys from "others" are merged in beside autoClean at the top level of the settings record.
    QJsonObject record = settings.object();
    for (auto it = others.begin(); it != others.end(); ++it)
        record.insert(it.key(), it.value());
    QByteArray text = QJsonDocument(record).toJson();
    // Replaced in the JSON text, so every occurrence in the rule and in the other keys becomes the
    // fixture's path; "DL/keep", for example, becomes the fixture's dl folder followed by /keep.
    text.replace("DL", home.downloads).replace("ARCHIVE", home.archive).replace("OUTSIDE", home.outside);
    QVERIFY(home.make(QJsonDocument::fromJson(text).object()));
    // The ".txt" entry becomes a 100-byte file and every other entry a folder; keep/emptyK needs
    // mkpath because keep does not exist yet.
    const QStringList tree{"empty1", "empty2", "keep/emptyK", "loading.part", "file.txt"};
    for (const QString &relative : tree) {
        const QString path = QFile::decodeName(home.downloads) + QLatin1Char('/') + relative;
        if (relative.endsWith(QLatin1String(".txt")))
            QVERIFY(writeFile(QFile::encodeName(path), 100, 'x'));
        else
            QVERIFY(QDir().mkpath(path));
    }

    QProcess tool;
    tool.setProcessEnvironment(home.environment(bus.address()));
    tool.start(toolPath("tarnwick-clean"), QStringList{QStringLiteral("--auto")} + arguments);
    QVERIFY(tool.waitForStarted());
    // Only rows that expect a notification wait for it, check it and answer it; the other rows
    // just wait for the tool to end.
    if (!summary.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(!server->notifications().isEmpty(), 60000);
        const FakeNotificationServer::Notification shown = server->notifications().first();
        QVERIFY2(QRegularExpression(summary).match(shown.summary).hasMatch(), qPrintable(shown.summary));
        QCOMPARE(shown.actions, actions);
        // Put back at its old place after the run and before Undo, which gives the clash row its
        // conflict.
        if (clash)
            QVERIFY(QDir().mkpath(QFile::decodeName(home.downloads) + QStringLiteral("/empty2")));
        // Sent again until the tool ends: it listens only once the
        // notification is up, and a signal before that is lost.
        QTimer again;
        const uint id = 41;
        // Runs on every tick: Undo is sent as ActionInvoked with the "undo" key, anything else as
        // NotificationClosed with reason 2, which the notification spec defines as dismissed by
        // the user.
        connect(&again, &QTimer::timeout, this, [&] {
            if (answer == QLatin1String("undo"))
                FakeNotificationControl::request(client, QStringLiteral("EmitActionInvoked"), {id, QStringLiteral("undo")});
            else
                FakeNotificationControl::request(client, QStringLiteral("EmitNotificationClosed"), {id, 2u});
            // The word on what Undo could not put back is read and closed.
            FakeNotificationControl::request(client, QStringLiteral("EmitNotificationClosed"), {id + 1, 2u});
        });
        // QTRY_VERIFY_WITH_TIMEOUT runs the event loop while it waits, and that is what keeps this
        // timer firing.
        again.start(100);
        QTRY_VERIFY_WITH_TIMEOUT(tool.state() == QProcess::NotRunning, 60000);
    }
    // Reached directly by rows that expect no notification.
    if (tool.state() != QProcess::NotRunning)
        QVERIFY(tool.waitForFinished(60000));
    const QByteArray out = tool.readAllStandardOutput();
    const QByteArray err = tool.readAllStandardError();
    // On failure, everything the tool wrote is shown.
    QVERIFY2(tool.exitCode() == exitCode, (out + err).constData());
    QVERIFY2(out.contains(output.toUtf8()), (out + err).constData());

    // A path still present that the row lists as gone fails here, and so does a path gone that it
    // does not list.
    QCOMPARE(absent(home, tree), gone);
    if (summary.isEmpty())
        QVERIFY(server->notifications().isEmpty());
    if (answer == QLatin1String("undo")) {
        QTRY_COMPARE(server->notifications().size(), 2);
        const QString told = server->notifications().at(1).summary;
        QCOMPARE(told, clash ? QStringLiteral("Tarnwick put back 2 items; 1 could not be put back")
                             : QStringLiteral("Tarnwick put back 3 items"));
    }
    // Rows whose "gone" is empty skip this check.
    if (rule.value("action").toString() == QLatin1String("move") && !gone.isEmpty()) {
        // Sorted by when each came: today, for folders made by the test.
        const QString month = QDate::currentDate().toString(QStringLiteral("yyyy/MM"));
        // fileName() drops the "keep/" part, so keep/emptyK is expected directly in the month
        // folder.
        for (const QString &name : gone)
            QVERIFY2(QFileInfo::exists(QFile::decodeName(home.archive) + QLatin1Char('/') + month + QLatin1Char('/')
                                       + QFileInfo(name).fileName()),
                     qPrintable(name));
    }
}

// Two automatic runs never overlap: while one holds the lock, the next does
// nothing and says so.
void TestAutoClean::secondRunWaitsNot()
{
    Home home;
    // No action is given; with the lock held the run must do nothing anyway.
    QVERIFY(home.make(QJsonObject{
        {"autoClean", QJsonObject{{"enabled", true}, {"emptyFolders", true}, {"oldFiles", false}}}}));
    QVERIFY(QDir().mkpath(QFile::decodeName(home.downloads) + QStringLiteral("/empty1")));
    // Made here because the lock file lives in it; Home leaves the state folder unmade.
    QVERIFY(QDir().mkpath(QFile::decodeName(home.state) + QStringLiteral("/tarnwick")));
    const int fd = ::open((home.state + "/tarnwick/autoclean.lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    // Closing the descriptor releases the lock, whichever check ends the test.
    const auto closeLock = qScopeGuard([fd] { ::close(fd); });
    // A non-blocking exclusive flock the test holds for the whole run; the tool's own lock on that
    // file has to fail while it is held.
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);

    QProcess tool;
    // No bus at all: the tool must stop at the lock and never reach the point where it would
    // notify.
    QProcessEnvironment env = home.environment(QString());
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    tool.setProcessEnvironment(env);
    tool.start(toolPath("tarnwick-clean"), {QStringLiteral("--auto")});
    QVERIFY(tool.waitForFinished(60000));
    const QByteArray out = tool.readAllStandardOutput();
    // A run that finds another one holding the lock does not count as failed.
    QCOMPARE(tool.exitCode(), 0);
    QVERIFY2(out.contains("another automatic clean-up is running"), out.constData());
    QVERIFY(QFileInfo::exists(QFile::decodeName(home.downloads) + QStringLiteral("/empty1")));
}

QTEST_GUILESS_MAIN(TestAutoClean)
#include "tst_autoclean.moc"
