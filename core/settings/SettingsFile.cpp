/*
 * Keeps a JSON settings object in memory and writes it back so that writers in several processes
 * do not lose each other's keys. load() runs once, at construction; it parses strictly, records
 * any problem and, depending on the access mode, keeps the object, moves a broken file aside or
 * blocks writes. setValue(), removeValue() and mergeValue() change the memory copy and record one
 * change per key. synchronize() takes a lock file, rereads the file, replays the recorded changes
 * onto what it holds now, and replaces it atomically with owner-only permissions. One mutex guards
 * the object, the change list and the status texts.
 */
#include "settings/SettingsFile.h"

#include "desktop/UserFolders.h"
#include "fileops/FileOperations.h"
#include "fileops/PathNames.h"
#include "support/MailLink.h"
#include "support/ProductInfo.h"
#include "support/RegularFile.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMutexLocker>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <utility>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarnwick {

namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Settings are a few kilobytes; anything this large is not a settings file.
constexpr qint64 kMaxFileBytes = 64 << 20;

// Reads the whole file. Returns false with the reason when it exists but
// cannot be read; missing is reported separately so it can mean "empty".
bool readWholeFile(const QByteArray &path, QByteArray *data, bool *missing, QString *error)
{
    // Only Refused fails. Missing succeeds with *missing set, so callers treat it as an empty
    // object.
    const RegularFile::Outcome outcome = RegularFile::readAll(path, data, error, kMaxFileBytes);
    *missing = outcome == RegularFile::Outcome::Missing;
    return outcome != RegularFile::Outcome::Refused;
}

// Creates the missing folders of path, each readable by the owner only.
bool makeFolders(const QByteArray &path, QString *error)
{
    QByteArray failedAt;
    // failedAt names the path that could not be made. ENOTDIR means something that is not a folder
    // stands where a folder is needed.
    const int failure = PathNames::makeFolders(path, &failedAt);
    if (failure == ENOTDIR)
        *error = QStringLiteral("%1 is not a folder").arg(QFile::decodeName(failedAt));
    else if (failure != 0)
        *error = QStringLiteral("cannot create %1: %2").arg(QFile::decodeName(failedAt), errnoText(failure));
    return failure == 0;
}

// An exclusive lock on the file beside the defaults file, released when it
// goes. A lock file of its own, because the defaults file itself is replaced
// by every atomic write and a lock on it would guard a name no longer there.
class WriteLock
{
public:
    explicit WriteLock(const QByteArray &path)
    {
        // O_NOFOLLOW refuses a symbolic link at the lock path, and the 0600 mode applies only when
        // the file is created.
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
        if (m_fd < 0) {
            m_error = errnoText(errno);
            return;
        }
        struct stat sb;
        // Only a regular file is locked, so a FIFO or device placed at the lock path is not used.
        if (::fstat(m_fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
            m_error = QStringLiteral("not a regular file");
            release();
            return;
        }
        // A writer holds the lock for the few milliseconds of one write; one
        // that holds it for seconds has hung, and this write gives up.
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            // Non-blocking attempts with a pause between them: 250 tries, 20 ms apart, give up
            // after about 5 seconds of contention.
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return;
            // EINTR is retried like contention; any other error ends the loop at once.
            if (errno != EWOULDBLOCK && errno != EINTR)
                break;
            ::usleep(kPauseUs);
        }
        m_error = errno == EWOULDBLOCK ? QStringLiteral("another program keeps it locked") : errnoText(errno);
        release();
    }
    ~WriteLock() { release(); }
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

    // The lock is held exactly while the descriptor is open, and every failure path closes it.
    bool held() const { return m_fd >= 0; }
    QString error() const { return m_error; }

private:
    static constexpr int kAttempts = 250;
    static constexpr useconds_t kPauseUs = 20'000;

    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd); // closing drops the lock
        m_fd = -1;
    }

    int m_fd = -1;
    QString m_error;
};

// Where offset falls in data, for a message a person can act on.
QString positionIn(const QByteArray &data, qsizetype offset)
{
    // Clamped so that a parser offset past the end still gives a position.
    offset = std::clamp<qsizetype>(offset, 0, data.size());
    const QByteArrayView before(data.constData(), offset);
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    return QStringLiteral("line %1, column %2").arg(before.count('\n') + 1).arg(offset - lineStart + 1);
}

// The place of the first string, key or value, in v that is not valid UTF-16
// (a lone surrogate: the parser takes an escaped half of a pair without its
// other half); empty when there is none.
QString invalidTextAt(const QJsonValue &v, const QString &place)
{
    // Recurses through arrays and objects and returns the first invalid string found. The place
    // grows as a path, such as "list[2]" or "a.b".
    if (v.isString())
        return QStringView(v.toString()).isValidUtf16() ? QString() : place;
    if (v.isArray()) {
        const QJsonArray array = v.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            if (QString at = invalidTextAt(array.at(i), QStringLiteral("%1[%2]").arg(place).arg(i)); !at.isEmpty())
                return at;
    }
    if (v.isObject()) {
        const QJsonObject object = v.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString key = place.isEmpty() ? it.key() : place + QLatin1Char('.') + it.key();
            if (!QStringView(it.key()).isValidUtf16())
                return key.isValidUtf16() ? key : QStringLiteral("a key");
            if (QString at = invalidTextAt(it.value(), key); !at.isEmpty())
                return at;
        }
    }
    return {};
}

// The settings file's text read strictly: isObject when it is a JSON object;
// problem says what a strict reader rejects (the parser's error, a lone
// surrogate, what check finds), empty when nothing.
struct ParsedFile
{
    bool isObject = false;
    QJsonObject object;
    QString problem;
};

// Each test runs only if the earlier ones passed: parse error, then not an object, then a lone
// surrogate, then the caller's check. The check sees only an otherwise valid object.
ParsedFile parseFile(const QByteArray &data, const SettingsFile::Check &check)
{
    ParsedFile parsed;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        parsed.problem = QStringLiteral("not valid JSON (%1 at %2)")
                             .arg(parseError.errorString(), positionIn(data, parseError.offset));
        return parsed;
    }
    if (!document.isObject()) {
        parsed.problem = QStringLiteral("not a JSON object");
        return parsed;
    }
    // isObject stays set even when a later problem is found, so callers can still use the object.
    parsed.isObject = true;
    parsed.object = document.object();
    if (const QString at = invalidTextAt(parsed.object, QString()); !at.isEmpty())
        parsed.problem = QStringLiteral("%1 holds text that is not valid (a lone surrogate)").arg(at);
    else if (check)
        parsed.problem = check(parsed.object);
    return parsed;
}

struct StandardInstance
{
    QMutex mutex;
    // What standardUserDefaults() returns. Setting it to null makes the next call create a fresh
    // instance.
    SettingsFile *current = nullptr;
    // Earlier instances stay alive: callers may still hold references.
    std::vector<std::unique_ptr<SettingsFile>> all;
};

StandardInstance &standardInstance()
{
    // A function-local static, initialized once, and thread-safely, on first use.
    static StandardInstance instance;
    return instance;
}

} // namespace

SettingsFile::SettingsFile(const QString &filePath, Access access, Check check)
    : m_filePath(filePath)
    , m_access(access)
    , m_check(std::move(check))
{
    // The file is read only here. Later reads come from memory, and the file is read again only
    // inside synchronize().
    load();
}

void SettingsFile::load()
{
    const QByteArray path = QFile::encodeName(m_filePath);
    QByteArray data;
    bool missing = false;
    QString readError;
    // An unreadable file blocks every later write, so content that could not be read is never
    // replaced.
    if (!readWholeFile(path, &data, &missing, &readError)) {
        m_readProblem = QStringLiteral("%1: cannot be read (%2)").arg(m_filePath, readError);
        m_writeBlockedReason = QStringLiteral("%1 could not be read (%2); it is kept unchanged")
                                   .arg(m_filePath, readError);
        return;
    }
    // A missing file is an empty object with no problem; the first successful synchronize()
    // creates it.
    if (missing)
        return;

    const ParsedFile parsed = parseFile(data, m_check);
    if (!parsed.problem.isEmpty())
        m_readProblem = QStringLiteral("%1: %2").arg(m_filePath, parsed.problem);
    // KeepBroken refuses writes whenever strict reading found anything, including what the check
    // rejects. The other modes still use and write such an object.
    if (m_access == Access::KeepBroken && !parsed.problem.isEmpty())
        m_writeBlockedReason = m_readProblem + QStringLiteral("; it is kept unchanged");
    // A JSON object is used even when it has a problem. Only text that does not parse, or is not
    // an object, goes on from here.
    if (parsed.isObject) {
        m_object = parsed.object;
        return;
    }
    // Only ReadWrite moves a broken file aside. The other modes leave it in place and start from
    // an empty object.
    if (m_access != Access::ReadWrite)
        return;

    const QByteArray stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddTHHmmss")).toLatin1();
    const QByteArray base = path + ".broken-" + stamp;
    int error = 0;
    // The new name carries the local time to the second. When that name exists (EEXIST), "-2",
    // "-3" and so on are tried, up to 1000.
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QByteArray target = attempt == 1 ? base : base + '-' + QByteArray::number(attempt);
        error = FileOperations::renameNoReplace(AT_FDCWD, path.constData(), AT_FDCWD, target.constData());
        if (error == 0) {
            m_brokenFileMovedTo = QFile::decodeName(target);
            return;
        }
        // Any error other than a name clash stops the attempts at once.
        if (error != EEXIST)
            break;
    }
    // Blocking writes keeps the broken text from being replaced by the new object on the next
    // synchronize().
    m_writeBlockedReason = QStringLiteral("%1 is not a JSON object and could not be moved aside (%2); it is kept unchanged")
                               .arg(m_filePath, errnoText(error));
}

QString SettingsFile::standardFilePath()
{
    return QFile::decodeName(UserFolders::configHome()) + QStringLiteral("/tarnwick/defaults.json");
}

SettingsFile &SettingsFile::standardUserDefaults()
{
    StandardInstance &instance = standardInstance();
    QMutexLocker locker(&instance.mutex);
    // Created lazily under the mutex. Earlier instances stay in all, so references handed out
    // before a reset remain valid.
    if (!instance.current) {
        instance.all.push_back(std::make_unique<SettingsFile>(standardFilePath()));
        instance.current = instance.all.back().get();
    }
    return *instance.current;
}

void SettingsFile::resetStandardUserDefaultsForTesting()
{
    StandardInstance &instance = standardInstance();
    QMutexLocker locker(&instance.mutex);
    instance.current = nullptr;
}

QString SettingsFile::filePath() const
{
    return m_filePath;
}

QJsonValue SettingsFile::value(const QString &key) const
{
    QMutexLocker locker(&m_mutex);
    const auto it = m_object.constFind(key);
    // A missing key reads as Undefined, not Null, so callers can tell an absent key from a stored
    // null.
    return it == m_object.constEnd() ? QJsonValue(QJsonValue::Undefined) : it.value();
}

void SettingsFile::setValue(const QString &key, const QJsonValue &value)
{
    QMutexLocker locker(&m_mutex);
    // Setting Undefined removes the key, both here and when synchronize() replays the change.
    if (value.isUndefined())
        m_object.remove(key);
    else
        m_object.insert(key, value);
    // A later set, remove or merge of the same key replaces this entry, so only the last change
    // per key is replayed.
    m_changes[key] = Change{value, {}};
}

void SettingsFile::removeValue(const QString &key)
{
    QMutexLocker locker(&m_mutex);
    m_object.remove(key);
    m_changes[key] = Change{QJsonValue(QJsonValue::Undefined), {}};
}

void SettingsFile::mergeValue(const QString &key, Merge merge)
{
    QMutexLocker locker(&m_mutex);
    // The memory copy shows the merge as if the file still held what it
    // last read; synchronize() applies it to what the file holds then.
    const QJsonValue merged = merge(m_object.value(key));
    if (merged.isUndefined())
        m_object.remove(key);
    else
        m_object.insert(key, merged);
    // When merge is set, the value part goes unused; synchronize() calls merge on the file's value
    // at that moment.
    m_changes[key] = Change{QJsonValue(QJsonValue::Undefined), std::move(merge)};
}

QString SettingsFile::writeBlockedReason() const
{
    QMutexLocker locker(&m_mutex);
    // ReadOnly is reported ahead of any load problem.
    if (m_access == Access::ReadOnly)
        return QStringLiteral("%1 is open read-only").arg(m_filePath);
    return m_writeBlockedReason;
}

QStringList SettingsFile::keys() const
{
    QMutexLocker locker(&m_mutex);
    return m_object.keys();
}

qint64 SettingsFile::integerForKey(const QString &key) const
{
    return integerFromJson(value(key));
}

qint64 SettingsFile::integerFromJson(const QJsonValue &v)
{
    // Anything that is not a number, including the string "5", reads as 0.
    if (!v.isDouble())
        return 0;
    // Integers written by this store keep all 64 bits; only other numbers
    // go through the double.
    const qint64 exact = v.toInteger(std::numeric_limits<qint64>::min());
    if (exact != std::numeric_limits<qint64>::min())
        return exact;
    // Fractions truncate toward zero and values out of range saturate: 2.9 gives 2, -2.9 gives -2,
    // and 1e20 gives the maximum.
    const double d = std::trunc(v.toDouble());
    if (std::isnan(d))
        return 0;
    // As a double this literal is 2^63, so the test catches exactly the values the cast below
    // could not hold.
    if (d >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);
}

QStringList SettingsFile::textsFromJson(const QJsonValue &v)
{
    QStringList texts;
    // A value that is not an array reads as an empty list; items that are not strings, and empty
    // strings, are dropped.
    for (const QJsonValue &item : v.toArray())
        if (item.isString() && !item.toString().isEmpty())
            texts << item.toString();
    return texts;
}

bool SettingsFile::isTextList(const QJsonValue &v)
{
    const QJsonArray list = v.toArray();
    // An empty array counts as a text list. A value that is not an array does not, even though
    // toArray() turns it into an empty list.
    return v.isArray() && std::all_of(list.begin(), list.end(), [](const QJsonValue &item) { return item.isString(); });
}

bool SettingsFile::synchronize(QString *error)
{
    QMutexLocker locker(&m_mutex);
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Write refusals come first, before any folder is created or the lock is taken.
    if (m_access == Access::ReadOnly)
        return fail(QStringLiteral("%1 is open read-only").arg(m_filePath));
    if (!m_writeBlockedReason.isEmpty())
        return fail(m_writeBlockedReason);

    const QByteArray path = QFile::encodeName(m_filePath);
    QString folderError;
    // The parent folder must exist because the lock file lives beside the settings file.
    if (!makeFolders(PathNames::parentOf(path), &folderError))
        return fail(folderError);

    // The lock is held until return, so the reread, merge and replace form one step for every
    // writer that uses this lock file.
    const WriteLock lock(path + ".lock");
    if (!lock.held())
        return fail(QStringLiteral("cannot lock %1: %2").arg(m_filePath, lock.error()));

    // What the file holds now, with this store's own changes on top.
    QByteArray data;
    bool missing = false;
    QString readError;
    // Rereading under the lock keeps keys that other processes wrote since load().
    if (!readWholeFile(path, &data, &missing, &readError))
        return fail(QStringLiteral("%1 could not be read (%2); it is kept unchanged").arg(m_filePath, readError));
    QJsonObject merged;
    if (!missing) {
        // Only KeepBroken applies the check here. The other modes need just an object, so they
        // still merge into a file that the check would reject.
        const ParsedFile parsed = parseFile(data, m_access == Access::KeepBroken ? m_check : Check());
        // A file that is no longer an object is left alone, not replaced by this store's keys
        // alone.
        if (!parsed.isObject)
            return fail(QStringLiteral("%1 was changed into something that is not a JSON object; it is kept unchanged")
                            .arg(m_filePath));
        if (m_access == Access::KeepBroken && !parsed.problem.isEmpty())
            return fail(QStringLiteral("%1: %2; it is kept unchanged").arg(m_filePath, parsed.problem));
        merged = parsed.object;
    }
    // Each recorded change is replayed: a plain set or remove writes its value, and a merge is
    // recomputed from the value now on disk.
    for (const auto &[key, change] : m_changes) {
        const QJsonValue value = change.merge ? change.merge(merged.value(key)) : change.value;
        if (value.isUndefined())
            merged.remove(key);
        else
            merged.insert(key, value);
    }

    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(m_filePath, file.errorString()));
    // Permissions are set on the temporary file before any content is written to it.
    if (::fchmod(file.handle(), 0600) != 0) {
        const int savedErrno = errno;
        // cancelWriting() discards the temporary file, so the existing settings file stays as it
        // was.
        file.cancelWriting();
        return fail(QStringLiteral("cannot protect %1: %2").arg(m_filePath, errnoText(savedErrno)));
    }
    const QByteArray text = QJsonDocument(merged).toJson(QJsonDocument::Indented);
    if (file.write(text) != text.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(QStringLiteral("cannot write %1: %2").arg(m_filePath, reason));
    }
    // commit() puts the finished file in place of the old one; until then, readers see the
    // previous content.
    if (!file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(m_filePath, file.errorString()));
    // Memory takes the merged result, so keys written by other processes now show here. Changes
    // are cleared only after a successful write, so the next call retries a failed one.
    m_object = merged;
    m_changes.clear();
    return true;
}

QString SettingsFile::brokenFileMovedTo() const
{
    QMutexLocker locker(&m_mutex);
    return m_brokenFileMovedTo;
}

QString SettingsFile::readProblem() const
{
    QMutexLocker locker(&m_mutex);
    return m_readProblem;
}

QString SettingsFile::supportAddress() const
{
    return MailLink::supportAddress(value(QLatin1String(ProductInfo::kSupportAddressKey)));
}

} // namespace tarnwick
