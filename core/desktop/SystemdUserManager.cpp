/*
 * Asks whether a systemd user manager answers on the session bus, and turns a timer unit on or off
 * through blocking manager calls. Every call goes through callOn, with bus autostart off and a
 * timeout. isAvailable asks the bus daemon whether the manager's name has an owner, then reads the
 * manager's Version. enableTimer and disableTimer hand fixed step lists to runSteps, which runs
 * them in order and stops at the first failed reply, turning it into translated text through
 * failureText.
 */
#include "desktop/SystemdUserManager.h"

#include "support/Translations.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

namespace tarnwick {

namespace {

// The error name the manager answers when a unit is neither loaded nor has a unit file; runSteps
// lets it pass only on steps marked noSuchUnitIsFine.
constexpr const char *kNoSuchUnit = "org.freedesktop.systemd1.NoSuchUnit";

// One blocking call with the bus's autostart off: a manager that is not
// running must not be started by asking it.
QDBusMessage callOn(const QDBusConnection &bus, const QString &service, const QString &path,
                    const QString &interface, const QString &method, const QVariantList &arguments, int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    call.setAutoStartService(false);
    // QDBus::Block waits for the reply without running an event loop, so a thread with no event
    // dispatcher can call this.
    return bus.call(call, QDBus::Block, timeoutMs);
}

QString failureText(const QString &method, const QDBusMessage &reply)
{
    // A reply that carries only an error name still yields text, e.g. "StartUnit failed: <name>".
    const QString message = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return Translations::localized("%1 failed: %2").arg(method, message);
}

} // namespace

SystemdUserManager::SystemdUserManager(const QDBusConnection &bus)
    : m_bus(bus)
{
}

QString SystemdUserManager::noUserSessionText()
{
    return Translations::localized("Automatic clean-up needs a systemd user session");
}

bool SystemdUserManager::isAvailable(QString *why, QString *detail) const
{
    // Fills both optional outputs and returns false, so each failed check below is a single
    // return.
    const auto unavailable = [&](const QString &what) {
        if (why)
            *why = noUserSessionText();
        if (detail)
            *detail = what;
        return false;
    };
    if (!m_bus.isConnected())
        return unavailable(m_bus.lastError().message());
    // Asking the bus daemon first tells "no manager at all" apart from a manager that fails to
    // answer.
    const QDBusMessage owner = callOn(m_bus, QStringLiteral("org.freedesktop.DBus"),
                                      QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
                                      QStringLiteral("NameHasOwner"), {QLatin1String(kService)}, kCallTimeoutMs);
    if (owner.type() != QDBusMessage::ReplyMessage)
        return unavailable(failureText(QStringLiteral("NameHasOwner"), owner));
    // A reply without an argument reads as false, so it also counts as unavailable.
    if (!owner.arguments().value(0).toBool())
        return unavailable(QStringLiteral("%1 has no owner on the bus").arg(QLatin1String(kService)));
    const QDBusMessage version
        = callOn(m_bus, QLatin1String(kService), QLatin1String(kPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("Get"), {QLatin1String(kInterface), QStringLiteral("Version")}, kCallTimeoutMs);
    if (version.type() != QDBusMessage::ReplyMessage)
        return unavailable(failureText(QStringLiteral("Get Version"), version));
    // Get answers a variant wrapped in QDBusVariant; an empty or non-string version counts as no
    // manager.
    if (version.arguments().value(0).value<QDBusVariant>().variant().toString().isEmpty())
        return unavailable(QStringLiteral("the manager answered without a version"));
    return true;
}

bool SystemdUserManager::enableTimer(const QString &timerName, QString *error) const
{
    // Reload comes first so that the manager sees the freshly written unit files before enabling.
    // NoSuchUnit is an error at every step here.
    return runSteps({{"Reload", {}, kReloadTimeoutMs, false},
                     {"EnableUnitFiles", {QStringList{timerName}, false, true}, kCallTimeoutMs, false},
                     {"StartUnit", {timerName, QStringLiteral("replace")}, kCallTimeoutMs, false}},
                    error);
}

bool SystemdUserManager::disableTimer(const QString &timerName, QString *error) const
{
    // The unit is stopped before its files are disabled. NoSuchUnit passes at both of these steps,
    // but the closing Reload must still succeed.
    return runSteps({{"StopUnit", {timerName, QStringLiteral("replace")}, kCallTimeoutMs, true},
                     {"DisableUnitFiles", {QStringList{timerName}, false}, kCallTimeoutMs, true},
                     {"Reload", {}, kReloadTimeoutMs, false}},
                    error);
}

bool SystemdUserManager::runSteps(std::initializer_list<Step> steps, QString *error) const
{
    for (const Step &step : steps) {
        const QString method = QLatin1String(step.method);
        const QDBusMessage reply = callOn(m_bus, QLatin1String(kService), QLatin1String(kPath),
                                          QLatin1String(kInterface), method, step.arguments, step.timeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage)
            continue;
        // Any other error, or NoSuchUnit on a step that does not allow it, ends the run, and the
        // later steps are not sent.
        if (step.noSuchUnitIsFine && reply.errorName() == QLatin1String(kNoSuchUnit))
            continue;
        if (error)
            *error = failureText(method, reply);
        return false;
    }
    return true;
}

} // namespace tarnwick
