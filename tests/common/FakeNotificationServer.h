#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// Stands in for the desktop's notification server: exported as
// org.freedesktop.Notifications with the real signatures; records every
// notification and close it is asked for, answers Notify with increasing
// ids, and emits ActionInvoked or NotificationClosed when its control (below)
// is asked to. Made on the test's thread, answers on the private bus's
// service thread; what it recorded is read under a lock.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    explicit FakeNotificationServer(const QStringList &capabilities = {QStringLiteral("actions"),
                                                                       QStringLiteral("body")})
        : m_capabilities(capabilities)
    {
    }

    QList<Notification> notifications() const
    {
        QMutexLocker locker(&m_mutex);
        return m_notifications;
    }

    QList<uint> closeRequests() const
    {
        QMutexLocker locker(&m_mutex);
        return m_closeRequests;
    }

public slots:
    uint Notify(const QString &app_name, uint replaces_id, const QString &app_icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expire_timeout)
    {
        QMutexLocker locker(&m_mutex);
        m_notifications << Notification{app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout};
        // Ids a real server might hand out: not starting at 1.
        return 40 + uint(m_notifications.size());
    }

    void CloseNotification(uint id)
    {
        QMutexLocker locker(&m_mutex);
        m_closeRequests << id;
    }

    QStringList GetCapabilities() const { return m_capabilities; }

    QString GetServerInformation(QString &vendor, QString &version, QString &spec_version) const
    {
        vendor = QStringLiteral("Tarnwick tests");
        version = QStringLiteral("1");
        spec_version = QStringLiteral("1.2");
        return QStringLiteral("stand-in notification server");
    }

signals:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString &action_key);

private:
    mutable QMutex m_mutex;
    const QStringList m_capabilities;
    QList<Notification> m_notifications;
    QList<uint> m_closeRequests;
};

// The test's handle on the stand-in server's signals, exported beside it on
// the same connection. A test asks it over the bus, on the same connection
// the client listens on: the bus handles a connection's messages in order, so
// the client's subscription is in place before the signal goes out.
class FakeNotificationControl : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tarnwick.test.NotificationControl")

public:
    static constexpr const char *kPath = "/control";

    explicit FakeNotificationControl(FakeNotificationServer *server)
        : m_server(server)
    {
    }

    // Sends the request without waiting for an answer, so a test may call it
    // from inside the event loop of a wait on the same thread.
    static void request(const QDBusConnection &client, const QString &method, const QVariantList &arguments)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                           QLatin1String(kPath),
                                                           QStringLiteral("org.tarnwick.test.NotificationControl"),
                                                           method);
        call.setArguments(arguments);
        call.setAutoStartService(false);
        client.send(call);
    }

public slots:
    void EmitActionInvoked(uint id, const QString &actionKey) { emit m_server->ActionInvoked(id, actionKey); }
    void EmitNotificationClosed(uint id, uint reason) { emit m_server->NotificationClosed(id, reason); }

private:
    FakeNotificationServer *m_server;
};
