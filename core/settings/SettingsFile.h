#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace tarnwick {

// The user-defaults store: one JSON object kept in memory and written to one
// file on synchronize(). The application shares one instance
// (standardUserDefaults()); tests make their own on a temporary file. Any
// thread: every method takes the store's lock.
//
// The user's data is never destroyed: a file that is not a JSON object is moved
// aside before the store starts empty (only by the application's ReadWrite
// store), and a file that cannot be read (or is not a regular file at all) is
// never written over. Other processes may write the same file (a second
// program, a command-line tool): synchronize() takes a file lock, reads the
// file again and applies only this store's own changes to what it finds, so
// nobody's keys are lost.
class SettingsFile
{
public:
    // ReadOnly reads the file and never changes it: a broken file is left
    // where it is (its content ignored) and synchronize() writes nothing. The
    // command-line tools read the application's settings that way.
    // KeepBroken writes like ReadWrite, but a file with a readProblem() is
    // kept exactly as it is and every write refuses: a tool that records its
    // tally must not replace the application's settings it could not read.
    enum class Access { ReadWrite, ReadOnly, KeepBroken };
    // What is wrong with the content of a file that is a valid JSON object,
    // such as a value of the wrong type; empty when nothing is. Asked at load
    // and again before each write of a KeepBroken store.
    using Check = std::function<QString(const QJsonObject &content)>;

    explicit SettingsFile(const QString &filePath, Access access = Access::ReadWrite, Check check = {});
    SettingsFile(const SettingsFile &) = delete;
    SettingsFile &operator=(const SettingsFile &) = delete;

    // Made on first use from the XDG config folder, exactly once.
    static SettingsFile &standardUserDefaults();
    // Where the standard store lives: tarnwick/defaults.json in the XDG config folder.
    static QString standardFilePath();
    // The next standardUserDefaults() reads the environment and the file again.
    // Instances handed out before stay valid (they are kept, not deleted).
    static void resetStandardUserDefaultsForTesting();

    QString filePath() const;
    // Undefined when the key is missing.
    QJsonValue value(const QString &key) const;
    // Where feedback goes: the stored "SupportAddress" when it holds one
    // plain address, else the built-in one.
    QString supportAddress() const;
    // Changes the memory copy only; synchronize() writes it.
    void setValue(const QString &key, const QJsonValue &value);
    void removeValue(const QString &key);
    // The next synchronize() replaces key with merge(what the file holds then),
    // Undefined when the key is absent; returning Undefined removes it. For a
    // value others may have changed meanwhile, such as a running total. Called
    // under the store's lock: it must not call back into the store.
    using Merge = std::function<QJsonValue(const QJsonValue &onDisk)>;
    void mergeValue(const QString &key, Merge merge);
    QStringList keys() const;
    // 0 when missing or not a number; a fraction is cut toward zero, a number
    // beyond the 64-bit range saturates.
    qint64 integerForKey(const QString &key) const;
    // The same reading for any JSON value, such as a key of a nested object.
    static qint64 integerFromJson(const QJsonValue &v);
    // A list of texts as the settings keep folders and patterns: its texts
    // that are not empty, anything else in it ignored.
    static QStringList textsFromJson(const QJsonValue &v);
    // Whether v is an array of texts only: the strict reading of such a list.
    static bool isTextList(const QJsonValue &v);
    // Under a lock on "<file>.lock": reads the file again, applies this store's
    // changes since the last synchronize() to it, and writes it atomically
    // (file 0600, missing folders 0700); the memory copy then holds what was
    // written, others' changes included. False, with the reason in error, when
    // the write failed, the lock could not be had, or the file could not be
    // read (at load time or now) and must be kept as it is.
    bool synchronize(QString *error = nullptr);
    // Why synchronize() will refuse, found when the file was loaded; empty
    // when it can write.
    QString writeBlockedReason() const;

    // Where a file that was not a JSON object was moved at load; empty if none.
    QString brokenFileMovedTo() const;
    // Why the file found at load could not be taken as it is, read strictly:
    // it could not be read, is not valid JSON (the parser's error and where),
    // is not an object, holds a string that is not valid UTF-16 (a lone
    // surrogate) or fails the check. Empty when it was read or is missing.
    QString readProblem() const;

private:
    void load();

    mutable QMutex m_mutex;
    const QString m_filePath;
    const Access m_access;
    const Check m_check;
    QJsonObject m_object;
    // This store's changes not yet written: a value to set, Undefined to
    // remove, or a merge. Later changes to a key replace earlier ones.
    struct Change
    {
        QJsonValue value;
        Merge merge;
    };
    std::map<QString, Change> m_changes;
    // Set when the file exists but could not be read or moved aside.
    QString m_writeBlockedReason;
    QString m_brokenFileMovedTo;
    QString m_readProblem;
};

} // namespace tarnwick
