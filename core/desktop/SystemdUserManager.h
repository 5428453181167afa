#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariantList>

#include <initializer_list>

namespace tarnwick {

// A client of the systemd user manager (org.freedesktop.systemd1 on the
// session bus): whether one answers, and turning a unit's timer on and off.
// Every call blocks for at most a few seconds and starts no service of the
// bus. A plain value holding only the connection (which is thread-safe), so
// it may be made and used on any thread, a pool thread included.
class SystemdUserManager
{
public:
    static constexpr const char *kService = "org.freedesktop.systemd1";
    static constexpr const char *kPath = "/org/freedesktop/systemd1";
    static constexpr const char *kInterface = "org.freedesktop.systemd1.Manager";
    // How long one call may take; a reload re-reads every unit file, so it
    // gets longer.
    static constexpr int kCallTimeoutMs = 5000;
    static constexpr int kReloadTimeoutMs = 20000;

    explicit SystemdUserManager(const QDBusConnection &bus = QDBusConnection::sessionBus());

    // The translated text shown where no systemd user manager answers.
    static QString noUserSessionText();

    // True only when a user manager owns its name on the bus and answers a
    // read of its Version. Otherwise false, with *why set to
    // noUserSessionText() and *detail to what D-Bus said.
    bool isAvailable(QString *why = nullptr, QString *detail = nullptr) const;

    // Reload (the unit files were just written), EnableUnitFiles([timer],
    // runtime false, force true), StartUnit(timer, "replace"). Stops at the
    // first call that fails, with *error naming it and D-Bus's message.
    bool enableTimer(const QString &timerName, QString *error = nullptr) const;

    // StopUnit(timer, "replace"), DisableUnitFiles([timer], runtime false),
    // Reload. A timer that is not loaded or has no unit file left is already
    // off, not an error.
    bool disableTimer(const QString &timerName, QString *error = nullptr) const;

private:
    // One call of the manager; a unit that is not loaded or has no file
    // (NoSuchUnit) counts as done where noSuchUnitIsFine.
    struct Step {
        const char *method;
        QVariantList arguments;
        int timeoutMs;
        bool noSuchUnitIsFine;
    };
    // Runs the calls in order and stops at the first that fails.
    bool runSteps(std::initializer_list<Step> steps, QString *error) const;

    QDBusConnection m_bus;
};

} // namespace tarnwick
