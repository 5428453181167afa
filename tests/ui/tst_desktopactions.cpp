#include "Application.h"
#include "results/DesktopActions.h"
#include "results/FileUri.h"
#include "results/ResultsView.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"
#include "shell/MainWindow.h"

#include "AppFlowSupport.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtTest>

using namespace tarnwick;

namespace {

// The fake claims this name only inside revealAsksTheFileManagerWithoutWaiting and releases it at
// the end; the other bus tests verify that nobody owns it, so that DesktopActions must fall back
// to opening the parent folder.
constexpr char kFileManager[] = "org.freedesktop.FileManager1";

// Stands in for the desktop's launcher: whatever openUrl is given lands here.
class Launcher : public QObject
{
    Q_OBJECT

public:
    // URLs in the order they arrived; init empties the list before each test.
    QList<QUrl> opened;

public slots:
    // QDesktopServices::openUrl calls this for file URLs only while m_launcher is registered with
    // setUrlHandler.
    void open(const QUrl &url) { opened << url; }
};

// A file manager on the test's own bus. It keeps each call unanswered until
// the test answers it, as a hung file manager would.
class FakeFileOperations : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // One entry per ShowItems call, in call order, kept in step with startupIds and unanswered.
    QList<QStringList> shown;
    QList<QString> startupIds;
    // Held calls; the test takes one and sends its reply or error through m_fakeSide.
    QList<QDBusMessage> unanswered;

public slots:
    // QtDBus fills the trailing QDBusMessage itself, so the exported method takes only the uri
    // list and the startup id. setDelayedReply(true) stops the automatic empty reply when the slot
    // returns; without it the caller would be answered at once, and the pending state could not be
    // observed.
    void ShowItems(const QStringList &uris, const QString &startupId, const QDBusMessage &message)
    {
        shown << uris;
        startupIds << startupId;
        message.setDelayedReply(true);
        unanswered << message;
    }
};

// No exit status: no launcher on the PATH at all.
constexpr int kNoLauncher = -1;

} // namespace

// Opening with the default application and showing in the file manager:
// the exact bytes of every name reach the launcher and the file manager, a
// file manager that does not answer never blocks, and a missing or failing
// one leaves the parent folder opened instead. What the launcher (a stand-in
// xdg-open on the PATH) answers decides whether a failure is told, and the
// window tells it.
class TestDesktopActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void urlKeepsEveryByte_data();
    void urlKeepsEveryByte();
    void openGoesToTheLauncher();
    void revealWithoutFileManagerOpensTheParent();
    void revealAsksTheFileManagerWithoutWaiting_data();
    void revealAsksTheFileManagerWithoutWaiting();
    void openTellsWhatTheLauncherAnswered_data();
    void openTellsWhatTheLauncherAnswered();
    void revealWithNothingToShowItFails_data();
    void revealWithNothingToShowItFails();
    void failuresAreSaidOnTheMainWindow_data();
    void failuresAreSaidOnTheMainWindow();

private:
    // Puts an xdg-open on the PATH that notes its arguments and exits with
    // exitCode; kNoLauncher leaves none, and no handler either.
    void setLauncher(int exitCode);
    // What the stand-in launcher was handed, one argument a line.
    QByteArray launched() const;

    QTemporaryDir m_launcherDir;
    // Holds bus.conf and the socket the private bus listens on.
    QTemporaryDir m_busDir;
    // The private dbus-daemon, which cleanupTestCase kills.
    QProcess m_bus;
    Launcher m_launcher;
    // Not connected unless initTestCase reaches a running bus; the bus tests skip on that.
    QDBusConnection m_fakeSide{QString()};
    FakeFileOperations m_fake;
};

void TestDesktopActions::initTestCase()
{
    QVERIFY(m_launcherDir.isValid());
    QVERIFY(QDir().mkpath(m_launcherDir.filePath(QStringLiteral("bin"))));
    QVERIFY(QDir().mkpath(m_launcherDir.filePath(QStringLiteral("config"))));
    // Settings written during the tests land in the temporary directory instead of the user's.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_launcherDir.filePath(QStringLiteral("config"))));
    SettingsFile::resetStandardUserDefaultsForTesting();
    // DesktopActions' openUrl calls reach m_launcher instead of the desktop; init registers it
    // again before each test because setLauncher(kNoLauncher) removes it.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_launcher, "open");
    // PATH is still the inherited one here, because init has not yet narrowed it; without
    // dbus-daemon the bus tests skip.
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        return;
    // A private bus that starts no services, so no real file manager is ever asked.
    QVERIFY(m_busDir.isValid());
    const QString config = m_busDir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Session-type bus on a socket in m_busDir, with a policy that allows every send and
    // ownership; it names no service directory, so nothing is started on demand.
    file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:tmpdir=" + QFile::encodeName(m_busDir.path()) + "</listen>"
               "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    file.close();
    // --nofork keeps the daemon as this process's child so kill() reaches it, and
    // --print-address=1 writes the address to stdout for readLine below.
    m_bus.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                         QStringLiteral("--print-address=1")});
    // Waits up to 10 s for the address; on failure m_fakeSide stays unconnected and the bus tests
    // skip rather than fail.
    if (!m_bus.waitForStarted() || !m_bus.waitForReadyRead(10000))
        return;
    const QByteArray address = m_bus.readLine().trimmed();
    // Session-bus connections opened by this process after this point reach the private bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    // Found before the PATH below holds only the stand-in launcher.
    m_fakeSide = QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("fake file manager"));
    QVERIFY(m_fakeSide.isConnected());
    // Only the object is exported here; the well-known name is claimed per test. ExportAllSlots
    // makes ShowItems callable over D-Bus.
    QVERIFY(m_fakeSide.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &m_fake,
                                      QDBusConnection::ExportAllSlots));
}

void TestDesktopActions::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // The daemon is killed only if it was started and is still running.
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.kill();
        m_bus.waitForFinished();
    }
}

void TestDesktopActions::init()
{
    // The handler set up front stands in for the desktop unless a test puts
    // a launcher on the PATH.
    qputenv("PATH", QFile::encodeName(m_launcherDir.filePath(QStringLiteral("bin"))));
    // Removes the previous test's script and log, so launched() starts empty and an absent
    // launcher really is absent.
    QFile::remove(m_launcherDir.filePath(QStringLiteral("bin/xdg-open")));
    QFile::remove(m_launcherDir.filePath(QStringLiteral("launched")));
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_launcher, "open");
    m_launcher.opened.clear();
    m_fake.shown.clear();
    m_fake.startupIds.clear();
    m_fake.unanswered.clear();
}

void TestDesktopActions::urlKeepsEveryByte_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("encoded");
    // Space becomes %20 and # becomes %23 so it is not read as a fragment; brackets stay as they
    // are. The lone byte 0xE9 in the last row is not valid UTF-8, yet it comes out as %E9, so
    // urlOf works on raw bytes rather than decoded text.
    QTest::newRow("plain") << QByteArray("/home/u/Downloads/a.pdf") << QByteArray("file:///home/u/Downloads/a.pdf");
    QTest::newRow("space, hash and brackets")
        << QByteArray("/home/u/Film #2 [HD].mkv") << QByteArray("file:///home/u/Film%20%232%20[HD].mkv");
    QTest::newRow("utf-8") << QByteArray("/home/u/\xe4\xb8\x8b\xe8\xbd\xbd.zip")
                           << QByteArray("file:///home/u/%E4%B8%8B%E8%BD%BD.zip");
    QTest::newRow("not utf-8") << QByteArray("/home/u/caf\xe9.txt") << QByteArray("file:///home/u/caf%E9.txt");
}

void TestDesktopActions::urlKeepsEveryByte()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, encoded);
    const QUrl url = DesktopActions::urlOf(path);
    QVERIFY(url.isValid());
    QVERIFY(url.isLocalFile());
    // toEncoded() is what the launcher is handed.
    QCOMPARE(url.toEncoded(), encoded);
}

void TestDesktopActions::openGoesToTheLauncher()
{
    const QByteArray path("/home/u/caf\xe9 #1.txt");
    DesktopActions actions;
    QSignalSpy failed(&actions, &DesktopActions::openFailed);
    // No xdg-open is on PATH here and the handler is set. The counts are checked straight after
    // the call with no event loop, so the URL reaches Launcher within openFile.
    actions.openFile(path);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(m_launcher.opened.size(), 1);
    // 0xE9 gives %E9, the space gives %20 and # gives %23.
    QCOMPARE(m_launcher.opened.first().toEncoded(), QByteArray("file:///home/u/caf%E9%20%231.txt"));
}

void TestDesktopActions::revealWithoutFileManagerOpensTheParent()
{
    if (!m_fakeSide.isConnected())
        QSKIP("dbus-daemon is not installed");
    QVERIFY(!m_fakeSide.interface()->isServiceRegistered(QString::fromLatin1(kFileManager)));
    DesktopActions actions;
    QSignalSpy finished(&actions, &DesktopActions::revealFinished);
    actions.revealFile("/home/u/Downloads/report.pdf");
    // The second argument of revealFinished is false when the file manager did not show the file,
    // and Launcher got the parent folder instead.
    QVERIFY(finished.wait());
    QCOMPARE(finished.at(0).at(1).toBool(), false);
    QCOMPARE(m_launcher.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads"))});
}

void TestDesktopActions::revealAsksTheFileManagerWithoutWaiting_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("file manager shows it") << false;
    QTest::newRow("file manager fails") << true;
}

void TestDesktopActions::revealAsksTheFileManagerWithoutWaiting()
{
    QFETCH(bool, fails);
    if (!m_fakeSide.isConnected())
        QSKIP("dbus-daemon is not installed");
    // Claiming the name routes DesktopActions' ShowItems call to m_fake.
    QVERIFY(m_fakeSide.registerService(QString::fromLatin1(kFileManager)));
    const QByteArray path("/home/u/Downloads/caf\xe9 [1].png");
    DesktopActions actions;
    QSignalSpy finished(&actions, &DesktopActions::revealFinished);
    actions.revealFile(path);

    // The call went out and the window is free while the file manager sits on it.
    QVERIFY(QTest::qWaitFor([this] { return !m_fake.unanswered.isEmpty(); }, 10000));
    // Delivers anything queued; revealFinished must still be absent while the call is held, which
    // shows revealFile does not wait for the answer.
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 0);
    // The uri sent is FileUri::fromPath of the raw bytes, and the next check pins that to the
    // exact encoding.
    QCOMPARE(m_fake.shown.first(), QStringList{QString::fromLatin1(FileUri::fromPath(path))});
    QCOMPARE(m_fake.shown.first().first(), QStringLiteral("file:///home/u/Downloads/caf%E9%20[1].png"));
    // The startup id is sent empty.
    QCOMPARE(m_fake.startupIds.first(), QString());

    const QDBusMessage call = m_fake.unanswered.takeFirst();
    // An error reply stands for a file manager that could not show the file; a plain reply for one
    // that did.
    m_fakeSide.send(fails ? call.createErrorReply(QDBusError::Failed, QStringLiteral("cannot show"))
                          : call.createReply());
    QVERIFY(finished.wait());
    QCOMPARE(finished.at(0).at(0).toByteArray(), path);
    QCOMPARE(finished.at(0).at(1).toBool(), !fails);
    // After an error, the parent folder goes to Launcher; after success, nothing is opened.
    if (fails)
        QCOMPARE(m_launcher.opened, QList<QUrl>{DesktopActions::urlOf("/home/u/Downloads")});
    else
        QVERIFY(m_launcher.opened.isEmpty());
    QVERIFY(m_fakeSide.unregisterService(QString::fromLatin1(kFileManager)));
}

void TestDesktopActions::setLauncher(int exitCode)
{
    if (exitCode == kNoLauncher) {
        // Neither a script nor a handler remains, so nothing can open the URL.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        return;
    }
    QFile script(m_launcherDir.filePath(QStringLiteral("bin/xdg-open")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script appends each argument on its own line to the launched log, then exits with
    // exitCode; for example, setLauncher(3) gives "exit 3".
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '"
                 + QFile::encodeName(m_launcherDir.filePath(QStringLiteral("launched"))) + "'\nexit "
                 + QByteArray::number(exitCode) + "\n");
    script.close();
    // The script must be executable to be found on PATH.
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup
                                  | QFile::ExeOther | QFile::ReadGroup | QFile::ReadOther));
}

QByteArray TestDesktopActions::launched() const
{
    QFile file(m_launcherDir.filePath(QStringLiteral("launched")));
    // Empty when the script never ran or was never written.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestDesktopActions::openTellsWhatTheLauncherAnswered_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<DesktopActions::OpenFailure>("failure");
    using Failure = DesktopActions::OpenFailure;
    // Each row pairs the script's exit code with the failure DesktopActions must report. For exit
    // 0 the failure column is not checked.
    QTest::newRow("opened") << 0 << false << Failure::NoApplication;
    QTest::newRow("no application for the type") << 3 << true << Failure::NoApplication;
    QTest::newRow("file gone") << 2 << true << Failure::Gone;
    QTest::newRow("desktop opener failed") << 4 << true << Failure::LaunchFailed;
    QTest::newRow("bad command line") << 1 << true << Failure::LaunchFailed;
    QTest::newRow("no launcher at all") << kNoLauncher << true << Failure::NoApplication;
}

void TestDesktopActions::openTellsWhatTheLauncherAnswered()
{
    QFETCH(int, exitCode);
    QFETCH(bool, fails);
    QFETCH(DesktopActions::OpenFailure, failure);
    setLauncher(exitCode);
    const QByteArray path("/home/u/Downloads/caf\xe9 [1].pdf");
    DesktopActions actions;
    QSignalSpy failed(&actions, &DesktopActions::openFailed);
    actions.openFile(path);
    // Done when the launcher's answer was read.
    QTRY_VERIFY(actions.findChildren<QProcess *>().isEmpty());
    QCoreApplication::processEvents();

    QCOMPARE(failed.count(), fails ? 1 : 0);
    if (fails) {
        QCOMPARE(failed.at(0).at(0).toByteArray(), path);
        QCOMPARE(failed.at(0).at(1).value<DesktopActions::OpenFailure>(), failure);
    }
    QCOMPARE(launched(), exitCode == kNoLauncher ? QByteArray()
                                                 : QByteArray("file:///home/u/Downloads/caf%E9%20[1].pdf\n"));
    // In every row Launcher receives nothing: with a script on PATH the script gets the URL, and
    // with kNoLauncher the handler is unset.
    QVERIFY(m_launcher.opened.isEmpty());
}

void TestDesktopActions::revealWithNothingToShowItFails_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("fails");
    QTest::newRow("the parent folder opens") << 0 << false;
    QTest::newRow("nothing opens folders") << 3 << true;
    QTest::newRow("no launcher at all") << kNoLauncher << true;
}

void TestDesktopActions::revealWithNothingToShowItFails()
{
    QFETCH(int, exitCode);
    QFETCH(bool, fails);
    if (!m_fakeSide.isConnected())
        QSKIP("dbus-daemon is not installed");
    // With the name unowned, DesktopActions must try the parent folder through the launcher.
    QVERIFY(!m_fakeSide.interface()->isServiceRegistered(QString::fromLatin1(kFileManager)));
    setLauncher(exitCode);
    const QByteArray path("/home/u/Downloads/report.pdf");
    DesktopActions actions;
    QSignalSpy finished(&actions, &DesktopActions::revealFinished);
    QSignalSpy failed(&actions, &DesktopActions::revealFailed);
    actions.revealFile(path);
    // Either signal ends the wait: revealFinished when the parent folder opened, revealFailed when
    // nothing could.
    QTRY_VERIFY(finished.count() + failed.count() > 0);
    QCoreApplication::processEvents();

    QCOMPARE(failed.count(), fails ? 1 : 0);
    QCOMPARE(finished.count(), fails ? 0 : 1);
    if (fails)
        QCOMPARE(failed.at(0).at(0).toByteArray(), path);
    else
        QCOMPARE(finished.at(0).at(1).toBool(), false);
    // The script is handed the parent folder, not the file.
    QCOMPARE(launched(), exitCode == kNoLauncher ? QByteArray() : QByteArray("file:///home/u/Downloads\n"));
}

void TestDesktopActions::failuresAreSaidOnTheMainWindow_data()
{
    QTest::addColumn<bool>("reveal");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    // Each row gives the QMessageBox object name and text expected on the main window; an empty
    // box means no message box may appear.
    QTest::newRow("open, no application") << false << 3 << "openFailed"
                                          << "Tarnwick could not open “report.pdf”: no application is set up to open it.";
    QTest::newRow("open, file gone") << false << 2 << "openFailed"
                                     << "Tarnwick could not open “report.pdf”: it is no longer there.";
    QTest::newRow("open, opened") << false << 0 << QString() << QString();
    // Reveal with no file manager on the bus, and exit 3 from the script, leaves nothing able to
    // show the file.
    QTest::newRow("show in folder, nothing answered")
        << true << 3 << "revealFailed" << "Tarnwick could not show “report.pdf” in its folder: no file manager answered.";
    QTest::newRow("show in folder, folder opened") << true << 0 << QString() << QString();
}

void TestDesktopActions::failuresAreSaidOnTheMainWindow()
{
    QFETCH(bool, reveal);
    QFETCH(int, exitCode);
    QFETCH(QString, box);
    QFETCH(QString, text);
    if (reveal && !m_fakeSide.isConnected())
        QSKIP("dbus-daemon is not installed");
    setLauncher(exitCode);
    // The application gets a fresh SettingsRecord store.
    SettingsRecord::setStore(std::make_shared<SettingsRecord>());
    Application app;
    AppFlowSupport::launch(app);
    const QByteArray path("/home/u/Downloads/report.pdf");
    if (reveal)
        emit app.resultsView()->revealRequested(path);
    else
        emit app.resultsView()->openRequested(path);
    // First waits until the script has run, then until its process is gone, before looking for a
    // message box.
    QTRY_VERIFY(!launched().isEmpty());
    QTRY_VERIFY(app.findChildren<QProcess *>().isEmpty());
    QCoreApplication::processEvents();

    const QList<QMessageBox *> boxes = app.window()->findChildren<QMessageBox *>();
    QCOMPARE(boxes.size(), box.isEmpty() ? 0 : 1);
    if (box.isEmpty())
        return;
    QMessageBox *said = boxes.first();
    QCOMPARE(said->objectName(), box);
    QCOMPARE(said->text(), text);
    // The box is window-modal on the main window and still open.
    QCOMPARE(said->windowModality(), Qt::WindowModal);
    QVERIFY(said->isVisible());
    // Accepting closes the box before app is destroyed at the end of the test.
    said->accept();
}

// Launcher, FakeFileOperations and the test class declare Q_OBJECT in this .cpp file, so the moc
// output is included below.
QTEST_MAIN(TestDesktopActions)
#include "tst_desktopactions.moc"
