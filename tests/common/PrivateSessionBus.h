#pragma once

#include <QAtomicInt>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

// A D-Bus session bus of a test's own: a dbus-daemon started for it and
// killed with it. Its configuration lists no service folders, so asking for
// a name nobody owns never starts a real program (a notification daemon, a
// file manager). Stand-in services run on a thread of the fixture's, so a
// test may make blocking calls to them from its own thread. Owned by one
// test function (or test case); made and destroyed on the test's thread.
class PrivateSessionBus
{
public:
    PrivateSessionBus()
        : m_prefix(QStringLiteral("private bus %1 ").arg(nextInstance()))
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            m_problem = QStringLiteral("dbus-daemon is not installed, so no private session bus can run");
            return;
        }
        if (!m_folder.isValid()) {
            m_problem = QStringLiteral("no temporary folder for the private bus");
            return;
        }
        const QString config = m_folder.filePath(QStringLiteral("session.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            m_problem = QStringLiteral("cannot write %1").arg(config);
            return;
        }
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:tmpdir="
                   + QFile::encodeName(m_folder.path())
                   + "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                     "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        m_daemon.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted()) {
            m_problem = QStringLiteral("dbus-daemon did not start: %1").arg(m_daemon.errorString());
            return;
        }
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(30000)) {
        }
        m_address = QString::fromLocal8Bit(m_daemon.readLine().trimmed());
        if (m_address.isEmpty())
            m_problem = QStringLiteral("dbus-daemon printed no address: %1")
                            .arg(QString::fromLocal8Bit(m_daemon.readAllStandardError()));
        m_serviceThread.setObjectName(QStringLiteral("stand-in services"));
        m_serviceThread.start();
    }

    ~PrivateSessionBus()
    {
        for (const QString &name : std::as_const(m_connectionNames))
            QDBusConnection::disconnectFromBus(name);
        // Deleted on their own thread (the bus's relay of their signals
        // must not see them go from another one): a thread that ends runs
        // the deletions posted to it.
        for (std::unique_ptr<QObject> &served : m_served)
            served.release()->deleteLater();
        m_served.clear();
        m_serviceThread.quit();
        m_serviceThread.wait();
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished();
        }
    }

    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    bool isRunning() const { return m_problem.isEmpty(); }
    QString whyNotRunning() const { return m_problem; }
    QString address() const { return m_address; }

    // A connection of the test's own to the bus, named name in this fixture.
    QDBusConnection connect(const QString &name)
    {
        const QString full = m_prefix + name;
        m_connectionNames << full;
        return QDBusConnection::connectToBus(m_address, full);
    }

    // A stand-in Fake (a QObject with the interface's slots) made with args,
    // exported at path on a connection of its own that owns service, living
    // on the fixture's service thread; nullptr when the bus refused. The
    // fixture owns it.
    template <typename Fake, typename... Args>
    Fake *serve(const QString &service, const QString &path, Args &&...args)
    {
        QDBusConnection bus = serviceConnection(service);
        if (!bus.isConnected())
            return nullptr;
        auto fake = std::make_unique<Fake>(std::forward<Args>(args)...);
        // Registered first: the bus gives the object a child of its own,
        // which must move to the service thread with it. Nobody calls before
        // serve() returns.
        if (!bus.registerObject(path, fake.get(),
                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                                    | QDBusConnection::ExportAllProperties))
            return nullptr;
        fake->moveToThread(&m_serviceThread);
        Fake *raw = fake.get();
        m_served.push_back(std::unique_ptr<QObject>(fake.release()));
        return raw;
    }

private:
    static int nextInstance()
    {
        static QAtomicInt count;
        return count.fetchAndAddRelaxed(1);
    }

    QDBusConnection serviceConnection(const QString &service)
    {
        if (const auto found = m_serviceConnections.constFind(service); found != m_serviceConnections.cend())
            return QDBusConnection(*found);
        QDBusConnection bus = connect(QStringLiteral("service ") + service);
        if (!bus.isConnected() || !bus.registerService(service))
            return QDBusConnection(QString());
        m_serviceConnections.insert(service, m_connectionNames.last());
        return bus;
    }

    QString m_prefix;
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QString m_problem;
    QStringList m_connectionNames;
    QHash<QString, QString> m_serviceConnections;
    QThread m_serviceThread;
    std::vector<std::unique_ptr<QObject>> m_served;
};

// Skips the test, saying why, where no private bus could start.
#define TW_REQUIRE_PRIVATE_BUS(bus)                                                                                    \
    do {                                                                                                               \
        if (!(bus).isRunning())                                                                                        \
            QSKIP(qPrintable((bus).whyNotRunning()));                                                                  \
    } while (false)
