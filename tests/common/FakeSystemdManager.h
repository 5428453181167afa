#pragma once

#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>

// One entry of the changes systemd reports for EnableUnitFiles and
// DisableUnitFiles: (type, file name, destination), D-Bus "(sss)".
struct UnitFileChange
{
    QString type;
    QString fileName;
    QString destination;
};
Q_DECLARE_METATYPE(UnitFileChange)

inline QDBusArgument &operator<<(QDBusArgument &argument, const UnitFileChange &change)
{
    argument.beginStructure();
    argument << change.type << change.fileName << change.destination;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument &operator>>(const QDBusArgument &argument, UnitFileChange &change)
{
    argument.beginStructure();
    argument >> change.type >> change.fileName >> change.destination;
    argument.endStructure();
    return argument;
}

// Stands in for the systemd user manager: exported as
// org.freedesktop.systemd1.Manager with the real method signatures (those a
// client of the timer uses) and the Version property. Records every call, in
// order, with its arguments. Units it knows as loaded answer StopUnit;
// others get systemd's NoSuchUnit error, as do unit files it was told are
// missing. Made on the test's thread, answers on the private bus's service
// thread; the recorded calls are read under a lock.
class FakeSystemdManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Manager")
    Q_PROPERTY(QString Version READ version)

public:
    struct Call {
        QString method;
        QVariantList arguments;
    };

    static constexpr const char *kNoSuchUnit = "org.freedesktop.systemd1.NoSuchUnit";

    FakeSystemdManager()
    {
        qDBusRegisterMetaType<UnitFileChange>();
        qDBusRegisterMetaType<QList<UnitFileChange>>();
    }

    QString version() const { return QStringLiteral("252.fake"); }

    QList<Call> calls() const
    {
        QMutexLocker locker(&m_mutex);
        return m_calls;
    }

    // The methods recorded, in order ("Reload", "EnableUnitFiles", ...).
    QStringList methods() const
    {
        QStringList names;
        for (const Call &call : calls())
            names << call.method;
        return names;
    }

    void setLoaded(const QStringList &units)
    {
        QMutexLocker locker(&m_mutex);
        m_loaded = QSet<QString>(units.cbegin(), units.cend());
    }

    void setUnitFilesMissing(const QStringList &units)
    {
        QMutexLocker locker(&m_mutex);
        m_missingFiles = QSet<QString>(units.cbegin(), units.cend());
    }

    // The next call of method answers this D-Bus error instead.
    void failNext(const QString &method, const QString &errorName, const QString &message)
    {
        QMutexLocker locker(&m_mutex);
        m_failures.insert(method, {errorName, message});
    }

public slots:
    void Reload() { record(QStringLiteral("Reload"), {}); }

    bool EnableUnitFiles(const QStringList &files, bool runtime, bool force, QList<UnitFileChange> &changes)
    {
        if (!record(QStringLiteral("EnableUnitFiles"), {files, runtime, force}) || !filesPresent(files))
            return false;
        for (const QString &file : files)
            changes << UnitFileChange{QStringLiteral("symlink"),
                                      QStringLiteral("/home/u/.config/systemd/user/timers.target.wants/") + file,
                                      QStringLiteral("/home/u/.config/systemd/user/") + file};
        return true;
    }

    QList<UnitFileChange> DisableUnitFiles(const QStringList &files, bool runtime)
    {
        QList<UnitFileChange> changes;
        if (!record(QStringLiteral("DisableUnitFiles"), {files, runtime}) || !filesPresent(files))
            return changes;
        for (const QString &file : files)
            changes << UnitFileChange{QStringLiteral("unlink"),
                                      QStringLiteral("/home/u/.config/systemd/user/timers.target.wants/") + file,
                                      QString()};
        return changes;
    }

    QDBusObjectPath StartUnit(const QString &name, const QString &mode)
    {
        if (record(QStringLiteral("StartUnit"), {name, mode})) {
            QMutexLocker locker(&m_mutex);
            m_loaded.insert(name);
        }
        return nextJob();
    }

    QDBusObjectPath StopUnit(const QString &name, const QString &mode)
    {
        if (!record(QStringLiteral("StopUnit"), {name, mode}))
            return nextJob();
        QMutexLocker locker(&m_mutex);
        if (!m_loaded.contains(name)) {
            sendErrorReply(QLatin1String(kNoSuchUnit), QStringLiteral("Unit %1 not loaded.").arg(name));
            return {};
        }
        return nextJobLocked();
    }

private:
    // Records the call; false when it was told to fail (the error is sent).
    bool record(const QString &method, const QVariantList &arguments)
    {
        QMutexLocker locker(&m_mutex);
        m_calls << Call{method, arguments};
        const auto failure = m_failures.constFind(method);
        if (failure == m_failures.cend())
            return true;
        sendErrorReply(failure->first, failure->second);
        m_failures.erase(failure);
        return false;
    }

    bool filesPresent(const QStringList &files)
    {
        QMutexLocker locker(&m_mutex);
        for (const QString &file : files) {
            if (m_missingFiles.contains(file)) {
                sendErrorReply(QLatin1String(kNoSuchUnit), QStringLiteral("Unit file %1 does not exist.").arg(file));
                return false;
            }
        }
        return true;
    }

    QDBusObjectPath nextJob()
    {
        QMutexLocker locker(&m_mutex);
        return nextJobLocked();
    }

    QDBusObjectPath nextJobLocked() { return QDBusObjectPath(QStringLiteral("/org/freedesktop/systemd1/job/%1").arg(++m_jobs)); }

    mutable QMutex m_mutex;
    QList<Call> m_calls;
    QSet<QString> m_loaded;
    QSet<QString> m_missingFiles;
    QHash<QString, std::pair<QString, QString>> m_failures;
    int m_jobs = 0;
};
