#include "TWSingleInstance.h"

#include "TestSupport.h"

#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>

using namespace TestSupport;

namespace {

// A later launch, on a thread of its own while this one serves the running
// instance's events. Answers whether it found the running instance, once the
// running one has been asked to come forward.
bool launchAgain(const QString &name, QSignalSpy &activated)
{
    std::atomic<bool> found{false};
    std::thread later([&] {
        TWSingleInstance second(name);
        found = second.notifyRunning();
    });
    const bool came = activated.count() > 0 || activated.wait(5000);
    later.join();
    return came && found;
}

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

private:
    QTemporaryDir m_dir;
};

void TestSingleInstance::laterLaunchFindsTheRunningOne()
{
    const QString name = m_dir.filePath(QStringLiteral("live.socket"));
    TWSingleInstance first(name);
    QVERIFY(!first.notifyRunning()); // nobody yet
    QVERIFY(first.listen());
    QSignalSpy activated(&first, &TWSingleInstance::activated);

    QCOMPARE(launchAgain(name, activated), true);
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

    TWSingleInstance next(name);
    QVERIFY(!next.notifyRunning());
    QVERIFY(next.listen());
    QSignalSpy activated(&next, &TWSingleInstance::activated);
    QCOMPARE(launchAgain(name, activated), true);
}

void TestSingleInstance::defaultNameIsTheUsersOwn()
{
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    QCOMPARE(TWSingleInstance::defaultName(), m_dir.filePath(QStringLiteral("tarnwick.socket")));
    qputenv("XDG_RUNTIME_DIR", "");
    QVERIFY(TWSingleInstance::defaultName().endsWith(QStringLiteral("-%1.socket").arg(::getuid())));
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
