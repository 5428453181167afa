#include "SingleInstance.h"

#include "TestSupport.h"

#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

using namespace tarnwick;

using namespace TestSupport;

namespace {

// A later launch, on a thread of its own while this one serves the running
// instance's events. Answers whether it found the running instance, once the
// running one has been asked to come forward.
bool launchAgain(const QString &name, QSignalSpy &activated,
                 SingleInstance::Request request = SingleInstance::Request::Activate)
{
    std::atomic<bool> found{false};
    std::thread later([&] {
        SingleInstance second(name);
        found = second.notifyRunning(request);
    });
    const bool came = activated.count() > 0 || activated.wait(5000);
    later.join();
    return came && found;
}

// Whether path is a folder of this user's that no one else may enter.
bool isPrivate(const QString &path)
{
    struct stat sb;
    return ::lstat(QFile::encodeName(path).constData(), &sb) == 0 && S_ISDIR(sb.st_mode)
        && sb.st_uid == ::geteuid() && (sb.st_mode & 0777) == 0700;
}

// TMPDIR, where QDir::tempPath() looks, for one test.
class ScopedTmpDir
{
public:
    explicit ScopedTmpDir(const QString &path)
        : m_saved(qgetenv("TMPDIR"))
        , m_wasSet(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    ~ScopedTmpDir()
    {
        if (m_wasSet)
            qputenv("TMPDIR", m_saved);
        else
            qunsetenv("TMPDIR");
    }
    ScopedTmpDir(const ScopedTmpDir &) = delete;
    ScopedTmpDir &operator=(const ScopedTmpDir &) = delete;

private:
    QByteArray m_saved;
    bool m_wasSet;
};

int connectTo(const QByteArray &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// A socket listening at path, open to everyone, kept open until the process ends.
bool listenAt(const QByteArray &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    return fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::chmod(path.constData(), 0777) == 0 && ::listen(fd, 8) == 0;
}

// A process of user nobody that sets something up and then stays until the
// test ends, so what it holds stays held.
class OtherUser
{
public:
    OtherUser() = default;
    OtherUser(const OtherUser &) = delete;
    OtherUser &operator=(const OtherUser &) = delete;
    ~OtherUser()
    {
        if (m_pid > 0) {
            ::close(m_hold);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }

    // True once setUp has run as nobody and succeeded.
    bool start(const std::function<bool()> &setUp)
    {
        int ready[2];
        int hold[2];
        if (::pipe(ready) != 0 || ::pipe(hold) != 0)
            return false;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            const char ok = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 && setUp() ? 'y' : 'n';
            if (::write(ready[1], &ok, 1) != 1)
                ::_exit(1);
            char c = 0;
            while (::read(hold[0], &c, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        m_hold = hold[1];
        char answer = 0;
        const bool ok = m_pid > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
        return ok;
    }

private:
    pid_t m_pid = -1;
    int m_hold = -1;
};

} // namespace

// One Tarnwick per user: a later launch finds the running one, which comes
// forward, and a socket left behind by a crash does not block the next launch.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void laterLaunchFindsTheRunningOne();
    void leftoverSocketIsReplaced();
    void defaultNameIsTheUsersOwn();
    void folderNotPrivateIsNeverUsed_data();
    void folderNotPrivateIsNeverUsed();
    void laterLaunchAsksForTheRecentCleanups();
    void anotherUserCannotBlockTheStart();
    void anotherUsersPeerIsNotObeyed();

private:
    QTemporaryDir m_dir;
};

void TestSingleInstance::laterLaunchFindsTheRunningOne()
{
    const QString name = m_dir.filePath(QStringLiteral("live.socket"));
    SingleInstance first(name);
    QVERIFY(!first.notifyRunning()); // nobody yet
    QVERIFY(first.listen());
    QSignalSpy activated(&first, &SingleInstance::activated);

    QCOMPARE(launchAgain(name, activated), true);
    QCOMPARE(activated.count(), 1);
}

// A notification's "Show" launches the application asking for the Recent
// Clean-ups: the running one comes forward and is told so; a plain launch
// asks for nothing more.
void TestSingleInstance::laterLaunchAsksForTheRecentCleanups()
{
    const QString name = m_dir.filePath(QStringLiteral("cleanups.socket"));
    SingleInstance first(name);
    QVERIFY(first.listen());
    QSignalSpy activated(&first, &SingleInstance::activated);
    QSignalSpy cleanups(&first, &SingleInstance::recentCleanupsRequested);
    QCOMPARE(launchAgain(name, activated), true);
    QCOMPARE(cleanups.count(), 0);
    activated.clear();
    QCOMPARE(launchAgain(name, activated, SingleInstance::Request::ShowRecentCleanups), true);
    QTRY_COMPARE(cleanups.count(), 1);
    QCOMPARE(activated.count(), 1);
}

void TestSingleInstance::leftoverSocketIsReplaced()
{
    const QString name = m_dir.filePath(QStringLiteral("stale.socket"));
    // A bound socket that nobody listens on, as a killed instance leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(name);
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    QVERIFY(exists(path));

    SingleInstance next(name);
    QVERIFY(!next.notifyRunning());
    QVERIFY(next.listen());
    QSignalSpy activated(&next, &SingleInstance::activated);
    QCOMPARE(launchAgain(name, activated), true);
}

void TestSingleInstance::defaultNameIsTheUsersOwn()
{
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    QCOMPARE(SingleInstance::defaultName(), m_dir.filePath(QStringLiteral("tarnwick.socket")));
    // Without a runtime folder: a folder of this user's own in the temporary
    // folder, which a shared name there cannot give.
    QTemporaryDir tmp;
    QCOMPARE(::chmod(QFile::encodeName(tmp.path()).constData(), 01777), 0);
    const ScopedTmpDir useTmp(tmp.path());
    qputenv("XDG_RUNTIME_DIR", "");
    const QString name = SingleInstance::defaultName();
    QCOMPARE(name, tmp.filePath(QStringLiteral("tarnwick-%1/tarnwick.socket").arg(::geteuid())));
    QVERIFY(isPrivate(QFileInfo(name).absolutePath()));
    QCOMPARE(SingleInstance::defaultName(), name); // a later launch finds the same
}

void TestSingleInstance::folderNotPrivateIsNeverUsed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("open to others") << "open";
    QTest::newRow("a link to a private folder") << "link";
    QTest::newRow("a file") << "file";
    QTest::newRow("another user's") << "other";
    QTest::newRow("runtime folder open to others") << "runtime";
}

void TestSingleInstance::folderNotPrivateIsNeverUsed()
{
    QFETCH(QString, kind);
    if (kind == "other" && ::geteuid() != 0)
        QSKIP("needs root to make a folder of another user");
    QTemporaryDir tmp;
    QCOMPARE(::chmod(QFile::encodeName(tmp.path()).constData(), 01777), 0);
    const ScopedTmpDir useTmp(tmp.path());
    const QByteArray taken = QFile::encodeName(tmp.filePath(QStringLiteral("tarnwick-%1").arg(::geteuid())));
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", kind == "runtime" ? QFile::encodeName(runtime.path()) : QByteArray());
    if (kind == "open" || kind == "other" || kind == "runtime") {
        QCOMPARE(::mkdir(taken.constData(), 0700), 0);
        QCOMPARE(::chmod(taken.constData(), kind == "other" ? 0700 : 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(runtime.path()).constData(), 0755), 0);
        if (kind == "other")
            QCOMPARE(::chown(taken.constData(), kNobody, kNobody), 0);
    } else if (kind == "link") {
        QCOMPARE(::symlink(QFile::encodeName(m_dir.path()).constData(), taken.constData()), 0);
    } else {
        QVERIFY(writeFile(taken));
    }

    const QString name = SingleInstance::defaultName();
    const QString folder = QFileInfo(name).absolutePath();
    QVERIFY2(isPrivate(folder), qPrintable(name));
    QVERIFY2(!folder.startsWith(runtime.path()), qPrintable(name));
    if (kind != "runtime")
        QVERIFY2(folder != QFile::decodeName(taken) && folder != tmp.path(), qPrintable(name));
    QCOMPARE(SingleInstance::defaultName(), name);
    SingleInstance instance(name);
    QVERIFY(!instance.notifyRunning());
    QVERIFY(instance.listen());
}

void TestSingleInstance::anotherUserCannotBlockTheStart()
{
    if (::geteuid() != 0)
        QSKIP("needs root to act as another user");
    QTemporaryDir tmp;
    QCOMPARE(::chmod(QFile::encodeName(tmp.path()).constData(), 01777), 0);
    const ScopedTmpDir useTmp(tmp.path());
    qputenv("XDG_RUNTIME_DIR", "");
    const QByteArray uid = QByteArray::number(::geteuid());
    const QByteArray base = QFile::encodeName(tmp.path()) + "/tarnwick-" + uid;
    // Another user listens at every name this user's launch could take
    // first: the folder and a socket in it, and a socket in the shared folder.
    OtherUser other;
    QVERIFY(other.start([&] {
        if (::mkdir(base.constData(), 0777) != 0 || ::chmod(base.constData(), 0777) != 0)
            return false;
        return listenAt(base + "/tarnwick.socket") && listenAt(base + ".socket");
    }));

    const QString name = SingleInstance::defaultName();
    QVERIFY2(isPrivate(QFileInfo(name).absolutePath()), qPrintable(name));
    SingleInstance instance(name);
    QVERIFY(!instance.notifyRunning());
    QVERIFY(instance.listen());
    QSignalSpy activated(&instance, &SingleInstance::activated);
    QCOMPARE(launchAgain(SingleInstance::defaultName(), activated), true);
}

void TestSingleInstance::anotherUsersPeerIsNotObeyed()
{
    if (::geteuid() != 0)
        QSKIP("needs root to act as another user");
    // A socket others may reach, as a name given by the caller might be.
    QTemporaryDir open;
    QCOMPARE(::chmod(QFile::encodeName(open.path()).constData(), 0755), 0);
    const QString name = open.filePath(QStringLiteral("open.socket"));
    SingleInstance first(name);
    QVERIFY(first.listen());
    QCOMPARE(::chmod(QFile::encodeName(name).constData(), 0777), 0);
    QSignalSpy activated(&first, &SingleInstance::activated);

    // Another user asks for the window; its connection is dropped unread.
    const QByteArray path = QFile::encodeName(name);
    const pid_t pid = ::fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(2);
        const int fd = connectTo(path);
        if (fd < 0)
            ::_exit(3);
        if (::write(fd, "activate\n", 9) != 9)
            ::_exit(4);
        char c = 0;
        ::_exit(::read(fd, &c, 1) <= 0 ? 0 : 5); // dropped by the other end
    }
    int status = -1;
    for (int i = 0; i < 1000 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
        QTest::qWait(10);
    if (!WIFEXITED(status)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        QFAIL("the other user's request was never answered");
    }
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(activated.count(), 0);

    // This user's own later launch is still obeyed, once.
    QCOMPARE(launchAgain(name, activated), true);
    QCOMPARE(activated.count(), 1);
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
