/*
 * Keeps key-value settings as one JSON object in a file. The constructor loads it, reads and edits
 * work on the in-memory object under m_mutex, and synchronize writes the whole object back through
 * QSaveFile. A file that exists but cannot be read blocks all writes. A file that is not a JSON
 * object is renamed aside without replacing anything, and if that rename fails, writes are blocked
 * too. standardUserDefaults shares one instance for the standard path.
 */
#include "platform/TWUserDefaults.h"

#include "platform/KTFileManager_FileHandle.h"
#include "platform/PathNames.h"
#include "platform/UserFolders.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMutexLocker>
#include <QSaveFile>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Reads the whole file. Returns false with errno's text when it exists but
// cannot be read; missing is reported separately so it can mean "empty".
bool readWholeFile(const QByteArray &path, QByteArray *data, bool *missing, QString *error)
{
    *missing = false;
    int fd;
    do {
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A missing file is success with *missing set and data untouched; load then keeps an empty
        // object and still allows writes.
        if (errno == ENOENT) {
            *missing = true;
            return true;
        }
        *error = errnoText(errno);
        return false;
    }
    struct stat sb;
    // Anything but a regular file, a folder included, is refused as unreadable, which then blocks
    // writes to it.
    if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
        *error = QStringLiteral("not a regular file");
        ::close(fd);
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = errnoText(errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        data->append(buffer, n);
    }
    ::close(fd);
    return true;
}

// Creates the missing folders of path, each readable by the owner only.
bool makeFolders(const QByteArray &path, QString *error)
{
    // Creates folders from the top down: for "a/b/c" with only "a" present, the recursion makes
    // "a/b" and then "a/b/c", ending at "/" or "." whose parent is itself. EEXIST is accepted,
    // since the folder may appear between the stat and the mkdir.
    if (path.isEmpty())
        return true;
    struct stat sb;
    if (::stat(path.constData(), &sb) == 0) {
        if (S_ISDIR(sb.st_mode))
            return true;
        *error = QStringLiteral("%1 is not a folder").arg(QFile::decodeName(path));
        return false;
    }
    const QByteArray parent = PathNames::parentOf(path);
    if (parent != path && !makeFolders(parent, error))
        return false;
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        *error = QStringLiteral("cannot create %1: %2").arg(QFile::decodeName(path), errnoText(errno));
        return false;
    }
    return true;
}

struct StandardInstance
{
    QMutex mutex;
    TWUserDefaults *current = nullptr;
    // Earlier instances stay alive: callers may still hold references.
    std::vector<std::unique_ptr<TWUserDefaults>> all;
};

StandardInstance &standardInstance()
{
    // A function-local static, built on first use; standard C++ makes its initialization
    // thread-safe.
    static StandardInstance instance;
    return instance;
}

} // namespace

TWUserDefaults::TWUserDefaults(const QString &filePath, Access access)
    : m_filePath(filePath)
    , m_access(access)
{
    load();
}

void TWUserDefaults::load()
{
    const QByteArray path = QFile::encodeName(m_filePath);
    QByteArray data;
    bool missing = false;
    QString readError;
    // An unreadable file leaves the object empty and records a reason that makes every synchronize
    // fail, so a file that could not be read is never overwritten.
    if (!readWholeFile(path, &data, &missing, &readError)) {
        m_writeBlockedReason = QStringLiteral("%1 could not be read (%2); it is kept unchanged")
                                   .arg(m_filePath, readError);
        return;
    }
    if (missing)
        return;

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    // Valid JSON that is not an object, an array for instance, is handled like a parse error.
    if (parseError.error == QJsonParseError::NoError && document.isObject()) {
        m_object = document.object();
        return;
    }
    if (m_access == Access::ReadOnly)
        return;

    const QByteArray stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddTHHmmss")).toLatin1();
    const QByteArray base = path + ".broken-" + stamp;
    int error = 0;
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QByteArray target = attempt == 1 ? base : base + '-' + QByteArray::number(attempt);
        error = KTFileManager_FileHandle::renameNoReplace(AT_FDCWD, path.constData(), AT_FDCWD, target.constData());
        if (error == 0) {
            m_brokenFileMovedTo = QFile::decodeName(target);
            return;
        }
        // Only a taken name tries the next suffix; any other error, or all 1000 names taken,
        // blocks writing with the last error as the reason.
        if (error != EEXIST)
            break;
    }
    m_writeBlockedReason = QStringLiteral("%1 is not a JSON object and could not be moved aside (%2); it is kept unchanged")
                               .arg(m_filePath, errnoText(error));
}

QString TWUserDefaults::standardFilePath()
{
    return QFile::decodeName(UserFolders::configHome()) + QStringLiteral("/tarnwick/defaults.json");
}

TWUserDefaults &TWUserDefaults::standardUserDefaults()
{
    StandardInstance &instance = standardInstance();
    QMutexLocker locker(&instance.mutex);
    // After resetStandardUserDefaultsForTesting, the next call builds a fresh instance that
    // reloads the file; the old one stays in all, so references to it remain valid.
    if (!instance.current) {
        instance.all.push_back(std::make_unique<TWUserDefaults>(standardFilePath()));
        instance.current = instance.all.back().get();
    }
    return *instance.current;
}

void TWUserDefaults::resetStandardUserDefaultsForTesting()
{
    StandardInstance &instance = standardInstance();
    QMutexLocker locker(&instance.mutex);
    instance.current = nullptr;
}

QString TWUserDefaults::filePath() const
{
    return m_filePath;
}

QJsonValue TWUserDefaults::value(const QString &key) const
{
    QMutexLocker locker(&m_mutex);
    const auto it = m_object.constFind(key);
    return it == m_object.constEnd() ? QJsonValue(QJsonValue::Undefined) : it.value();
}

void TWUserDefaults::setValue(const QString &key, const QJsonValue &value)
{
    QMutexLocker locker(&m_mutex);
    // An undefined value removes the key, so writing a missing key's value() back leaves the key
    // missing.
    if (value.isUndefined())
        m_object.remove(key);
    else
        m_object.insert(key, value);
}

void TWUserDefaults::removeValue(const QString &key)
{
    QMutexLocker locker(&m_mutex);
    m_object.remove(key);
}

QStringList TWUserDefaults::keys() const
{
    QMutexLocker locker(&m_mutex);
    return m_object.keys();
}

qint64 TWUserDefaults::integerForKey(const QString &key) const
{
    return integerFromJson(value(key));
}

qint64 TWUserDefaults::integerFromJson(const QJsonValue &v)
{
    if (!v.isDouble())
        return 0;
    // Integers written by this store keep all 64 bits; only other numbers
    // go through the double.
    const qint64 exact = v.toInteger(std::numeric_limits<qint64>::min());
    if (exact != std::numeric_limits<qint64>::min())
        return exact;
    const double d = std::trunc(v.toDouble());
    if (std::isnan(d))
        return 0;
    // 9223372036854775807.0 rounds to 2^63 as a double, so this catches every value the cast could
    // not hold; 1e300 gives the maximum.
    if (d >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);
}

bool TWUserDefaults::synchronize(QString *error)
{
    QMutexLocker locker(&m_mutex);
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (m_access == Access::ReadOnly)
        return fail(QStringLiteral("%1 is open read-only").arg(m_filePath));
    if (!m_writeBlockedReason.isEmpty())
        return fail(m_writeBlockedReason);

    const QByteArray path = QFile::encodeName(m_filePath);
    QString folderError;
    if (!makeFolders(PathNames::parentOf(path), &folderError))
        return fail(folderError);

    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(m_filePath, file.errorString()));
    // The temporary file is made owner-only before any data goes in; commit renames it into place
    // with that mode.
    if (::fchmod(file.handle(), 0600) != 0) {
        const int savedErrno = errno;
        file.cancelWriting();
        return fail(QStringLiteral("cannot protect %1: %2").arg(m_filePath, errnoText(savedErrno)));
    }
    const QByteArray data = QJsonDocument(m_object).toJson(QJsonDocument::Indented);
    if (file.write(data) != data.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(QStringLiteral("cannot write %1: %2").arg(m_filePath, reason));
    }
    // commit renames the finished file over the old one; on failure the old file stays as it was.
    if (!file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(m_filePath, file.errorString()));
    return true;
}

QString TWUserDefaults::brokenFileMovedTo() const
{
    QMutexLocker locker(&m_mutex);
    return m_brokenFileMovedTo;
}
