#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QString>
#include <QStringList>

// The user-defaults store: one JSON object kept in memory and written to one
// file on synchronize(). The application shares one instance
// (standardUserDefaults()); tests make their own on a temporary file. Any
// thread: every method takes the store's lock.
//
// The user's data is never destroyed: a file that is not a JSON object is moved
// aside before the store starts empty, and a file that cannot be read is never
// written over.
class TWUserDefaults
{
public:
    enum class Access { ReadWrite, ReadOnly };

    // ReadOnly reads the file and never changes it: a broken file is left
    // where it is (its content ignored) and synchronize() writes nothing. The
    // command-line tools read the application's settings that way.
    explicit TWUserDefaults(const QString &filePath, Access access = Access::ReadWrite);
    TWUserDefaults(const TWUserDefaults &) = delete;
    TWUserDefaults &operator=(const TWUserDefaults &) = delete;

    // Made on first use from the XDG config folder, exactly once.
    static TWUserDefaults &standardUserDefaults();
    // Where the standard store lives: tarnwick/defaults.json in the XDG config folder.
    static QString standardFilePath();
    // The next standardUserDefaults() reads the environment and the file again.
    // Instances handed out before stay valid (they are kept, not deleted).
    static void resetStandardUserDefaultsForTesting();

    QString filePath() const;
    // Undefined when the key is missing.
    QJsonValue value(const QString &key) const;
    // Changes the memory copy only; synchronize() writes it.
    void setValue(const QString &key, const QJsonValue &value);
    void removeValue(const QString &key);
    QStringList keys() const;
    // 0 when missing or not a number; a fraction is cut toward zero, a number
    // beyond the 64-bit range saturates.
    qint64 integerForKey(const QString &key) const;
    // The same reading for any JSON value, such as a key of a nested object.
    static qint64 integerFromJson(const QJsonValue &v);
    // Writes the whole store atomically (file 0600, missing folders 0700).
    // False, with the reason in error, when the write failed or the file found
    // at load time could not be read and must be kept as it is.
    bool synchronize(QString *error = nullptr);

    // Where a file that was not a JSON object was moved at load; empty if none.
    QString brokenFileMovedTo() const;

private:
    void load();

    mutable QMutex m_mutex;
    const QString m_filePath;
    const Access m_access;
    QJsonObject m_object;
    // Set when the file exists but could not be read or moved aside.
    QString m_writeBlockedReason;
    QString m_brokenFileMovedTo;
};
