/*
 * Talks to the desktop notification server over D-Bus, with blocking calls bounded by
 * kCallTimeoutMs. notify() sends one notification and returns the server's id, or 0 on failure.
 * waitForAction() takes that id and runs a local event loop until the server reports an action or
 * a close for it, the deadline passes or stop is set. close() withdraws the notification.
 */
#include "desktop/DesktopNotifications.h"

#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

namespace tarnwick {

namespace {

// Receives the server's two answers for one notification on the thread that
// waits; lives only as long as one wait.
class NotificationAnswer : public QObject
{
    Q_OBJECT

public:
    explicit NotificationAnswer(uint id)
        : m_id(id)
    {
    }

    bool arrived() const { return m_arrived; }
    QString actionKey() const { return m_actionKey; }

signals:
    void answered();

public slots:
    // Signals for every notification arrive here, but only the awaited id counts, and only its
    // first answer, so a close after an action keeps the action's key.
    void actionInvoked(uint id, const QString &actionKey)
    {
        if (id != m_id || m_arrived)
            return;
        m_arrived = true;
        m_actionKey = actionKey;
        emit answered();
    }

    // A close leaves the action key empty, whatever the reason.
    void notificationClosed(uint id, uint reason)
    {
        Q_UNUSED(reason);
        if (id != m_id || m_arrived)
            return;
        m_arrived = true;
        emit answered();
    }

private:
    const uint m_id;
    bool m_arrived = false;
    QString m_actionKey;
};

} // namespace

DesktopNotifications::DesktopNotifications(const QDBusConnection &bus)
    : m_bus(bus)
{
}

// An error or a timeout gives an empty list, so every capability reads as absent.
QStringList DesktopNotifications::capabilities() const
{
    const QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                             QLatin1String(kInterface),
                                                             QStringLiteral("GetCapabilities"));
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toStringList() : QStringList();
}

bool DesktopNotifications::supportsActions() const
{
    return capabilities().contains(QLatin1String("actions"));
}

uint DesktopNotifications::notify(const QString &summary, const QString &body, const QList<Action> &actions,
                                  Urgency urgency, QString *error) const
{
    // A server that reads markup in the body would take a file name's '&'
    // or '<' for markup and show it garbled, or nothing.
    const QString shownBody
        = capabilities().contains(QLatin1String("body-markup")) ? body.toHtmlEscaped() : body;
    // The notification spec takes actions as one flat list of key, label, key, label.
    QStringList flatActions;
    for (const Action &action : actions)
        flatActions << action.key << action.label;
    // Urgency is sent as a byte, the type the notification spec gives the urgency hint.
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), QLatin1String(kDesktopEntry)},
        {QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(urgency))},
    };
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                       QLatin1String(kInterface), QStringLiteral("Notify"));
    // A replaces-id of 0 asks for a new notification, and a timeout of -1 leaves expiry to the
    // server.
    call.setArguments({QLatin1String(kAppName), uint(0), QLatin1String(kAppIcon), summary, shownBody, flatActions, hints,
                       int(-1)});
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    // 0 stands for failure; the error name is used when the error message is empty.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        if (error)
            *error = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
        return 0;
    }
    return reply.arguments().value(0).toUInt();
}

QString DesktopNotifications::waitForAction(uint id, int timeoutMs, const std::atomic<bool> &stop) const
{
    // Nothing to wait for: 0 is what a failed notify returns.
    if (id == 0 || stop.load())
        return {};
    NotificationAnswer answer(id);
    const QString service = QLatin1String(kService);
    const QString path = QLatin1String(kPath);
    const QString interface = QLatin1String(kInterface);
    // A copy, because connect and disconnect are not const.
    QDBusConnection bus = m_bus;
    const bool listening
        = bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), &answer,
                      SLOT(actionInvoked(uint, QString)))
        && bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), &answer,
                       SLOT(notificationClosed(uint, uint)));
    if (listening) {
        QEventLoop loop;
        QObject::connect(&answer, &NotificationAnswer::answered, &loop, &QEventLoop::quit);
        // A negative timeout gives a deadline that never expires, so only an answer or stop ends
        // the wait.
        const QDeadlineTimer deadline(timeoutMs < 0 ? qint64(-1) : qint64(timeoutMs));
        QTimer poll;
        // Stop and the deadline are checked every kStopPollMs, so either one ends the wait within
        // one interval.
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (stop.load() || deadline.hasExpired())
                loop.quit();
        });
        poll.start(kStopPollMs);
        loop.exec();
    }
    // Done on every path, including when listening failed, because answer is destroyed on return
    // and must no longer receive signals.
    bus.disconnect(service, path, interface, QStringLiteral("ActionInvoked"), &answer,
                   SLOT(actionInvoked(uint, QString)));
    bus.disconnect(service, path, interface, QStringLiteral("NotificationClosed"), &answer,
                   SLOT(notificationClosed(uint, uint)));
    // Empty after a close, a timeout, a stop or a failed subscription.
    return answer.actionKey();
}

bool DesktopNotifications::close(uint id) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                       QLatin1String(kInterface), QStringLiteral("CloseNotification"));
    call.setArguments({id});
    // True only when the server sent a reply.
    return m_bus.call(call, QDBus::Block, kCallTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

} // namespace tarnwick

#include "DesktopNotifications.moc"
