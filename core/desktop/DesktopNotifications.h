#pragma once

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

namespace tarnwick {

// A client of the desktop's notification server
// (org.freedesktop.Notifications on the session bus): shows a notification
// with actions, waits for the user's answer, closes it. A missing server is
// never an error that stops a run: notify() then answers 0. A plain value
// holding only the connection (thread-safe); any thread. waitForAction() runs
// a local event loop on the calling thread, which needs an event dispatcher
// (any QThread, the main thread under a QCoreApplication).
class DesktopNotifications
{
public:
    static constexpr const char *kService = "org.freedesktop.Notifications";
    static constexpr const char *kPath = "/org/freedesktop/Notifications";
    static constexpr const char *kInterface = "org.freedesktop.Notifications";
    static constexpr const char *kAppName = "Tarnwick";
    static constexpr const char *kAppIcon = "tarnwick";
    static constexpr const char *kDesktopEntry = "tarnwick";
    static constexpr int kCallTimeoutMs = 5000;
    // How often waitForAction() looks at its stop flag.
    static constexpr int kStopPollMs = 100;

    // The byte the "urgency" hint carries.
    enum class Urgency : unsigned char { Low = 0, Normal = 1 };

    // One button of a notification: the key comes back from waitForAction(),
    // the label is what the user reads.
    struct Action {
        QString key;
        QString label;
    };

    explicit DesktopNotifications(const QDBusConnection &bus = QDBusConnection::sessionBus());

    // Whether the server shows actions (its capabilities name "actions");
    // false when none answers. Where it is false, show no actions and do not
    // wait for one.
    bool supportsActions() const;

    // Shows a notification that stays until the server decides (expire
    // timeout -1). summary and body are plain text (the body is escaped for
    // a server that reads markup in it). Returns its id, or 0 when no server
    // took it (*error then says why).
    uint notify(const QString &summary, const QString &body, const QList<Action> &actions = {},
                Urgency urgency = Urgency::Normal, QString *error = nullptr) const;

    // Waits for the user's answer to notification id: the key of the action
    // invoked, or empty when it was closed, the time ran out (a negative
    // timeoutMs waits without end) or stop rose. An answer that came before
    // the call is not seen.
    QString waitForAction(uint id, int timeoutMs, const std::atomic<bool> &stop) const;

    // Asks the server to take notification id away; false when it refused
    // or none answered.
    bool close(uint id) const;

private:
    // What the server says it can do; empty when none answers.
    QStringList capabilities() const;

    QDBusConnection m_bus;
};

} // namespace tarnwick
