/*
 * Helpers for the automatic clean-up tool. foldersOf resolves the folders of a rule to real paths
 * and accepts only Downloads or folders under a stored, non-stale grant. listsOf turns the flags
 * of a rule into category lists, and takes filters large files by age. RunLock keeps runs
 * exclusive with a flock on a file in the state folder, and summaryText words the result of a run.
 */
#include "common/AutoClean.h"

#include "access/GrantStore.h"
#include "desktop/AutoCleanUnits.h"
#include "desktop/UserFolders.h"
#include "fileops/PathNames.h"
#include "model/FileRecord.h"
#include "scan/CategoryTable.h"
#include "scan/ItemMeasurements.h"
#include "settings/SettingsFile.h"
#include "support/TextFormat.h"
#include "support/Translations.h"

#include <QFile>
#include <QProcess>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::AutoClean {

namespace {

// Whether a stored grant serves folder and still resolves to it: a folder
// put at the granted path since is not the one the user granted.
bool isGranted(const QByteArray &folder, SettingsFile &defaults)
{
    GrantStore grants(defaults);
    const std::optional<GrantRecord> grant = grants.bookmarkDataForURL(QUrl::fromLocalFile(QFile::decodeName(folder)));
    if (!grant)
        return false;
    bool stale = true;
    const std::optional<QByteArray> at = grant->resolve(&stale);
    if (!at || stale)
        return false;
    const std::optional<QByteArray> real = PathNames::resolved(*at);
    // Accepted when the folder is the resolved grant or lies beneath it; the added '/' stops a
    // grant for /h/dl from covering /h/dl2.
    return real && (folder == *real || folder.startsWith(*real + '/'));
}

} // namespace

Folders foldersOf(const AutoCleanRule &rule, SettingsFile &defaults)
{
    Folders folders;
    const QByteArray downloads = UserFolders::downloadsFolder();
    const std::optional<QByteArray> realDownloads = PathNames::resolved(downloads);
    QList<QByteArray> asked;
    for (const QString &folder : rule.folders)
        asked << QFile::encodeName(folder);
    // A rule without folders means the Downloads folder.
    if (asked.isEmpty())
        asked << downloads;
    for (const QByteArray &folder : std::as_const(asked)) {
        const std::optional<QByteArray> real = PathNames::resolved(folder);
        struct stat sb = {};
        // Refused when the path does not resolve or is not a directory; the message keeps the
        // spelling the rule gave.
        if (!real || ::stat(real->constData(), &sb) != 0 || !S_ISDIR(sb.st_mode)) {
            folders.refused.push_back(folder.toStdString() + ": no folder there; left alone");
            continue;
        }
        // Downloads is compared after resolving both sides, so reaching it through a symlink still
        // counts.
        if ((realDownloads && *real == *realDownloads) || isGranted(*real, defaults)) {
            // Deduplicates by real path, so two spellings of one folder are cleaned once.
            if (std::find(folders.accepted.begin(), folders.accepted.end(), *real) == folders.accepted.end())
                folders.accepted.push_back(*real);
            continue;
        }
        folders.refused.push_back(folder.toStdString()
                                  + ": neither the Downloads folder nor a folder granted to Tarnwick; left alone");
    }
    return folders;
}

// Lists come in the fixed order old, large, empty.
std::vector<qint64> listsOf(const AutoCleanRule &rule)
{
    std::vector<qint64> lists;
    if (rule.oldFiles)
        lists.push_back(CategoryTable::OldFiles);
    if (rule.largeFiles)
        lists.push_back(CategoryTable::LargeFiles);
    if (rule.emptyFolders)
        lists.push_back(CategoryTable::EmptyFolders);
    return lists;
}

// Only the large-files list is filtered by age, and strictly: with largeFilesDays 30, a file 30
// days old is not taken but one 31 days old is.
bool takes(const AutoCleanRule &rule, qint64 type, const FileRecord &record, const QDateTime &now)
{
    if (type != CategoryTable::LargeFiles)
        return true;
    return ItemMeasurements::daysOf(record.createTime(), now) > rule.largeFilesDays;
}

RunLock::~RunLock()
{
    release();
}

bool RunLock::acquire(QString *why)
{
    // The state folder may not exist yet on a fresh account: it is made as
    // the run records make it, for the owner only.
    const QByteArray folder = UserFolders::stateHome() + "/tarnwick";
    if (const int error = PathNames::makeFolders(folder)) {
        *why = QString::fromLocal8Bit(std::strerror(error));
        return false;
    }
    const QByteArray path = folder + "/autoclean.lock";
    // O_NOFOLLOW refuses a symlink placed at the lock path, and O_CLOEXEC keeps started programs
    // from inheriting the descriptor.
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Non-blocking exclusive lock; EWOULDBLOCK means another process holds it. The lock lasts
    // while m_fd stays open, and release drops it by closing.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        m_heldElsewhere = errno == EWOULDBLOCK;
        *why = m_heldElsewhere ? QStringLiteral("another automatic clean-up is running")
                               : QString::fromLocal8Bit(std::strerror(errno));
        release();
        return false;
    }
    return true;
}

// Can be called again safely, since m_fd is set to -1 after closing.
void RunLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool showRecentCleanups()
{
    // Starts the sibling app with --recent-cleanups without waiting for it; returns false when the
    // program is not found or fails to start.
    const QByteArray program = AutoCleanUnits::siblingProgram("tarnwick", "app");
    return !program.isEmpty()
        && QProcess::startDetached(QFile::decodeName(program), {QStringLiteral("--recent-cleanups")});
}

QString summaryText(const AutoCleanRule &rule, std::size_t count, qint64 bytes)
{
    // The wording "old files" is used only when old files are the sole list; otherwise a generic
    // item count is shown.
    const bool oldOnly = rule.oldFiles && !rule.largeFiles && !rule.emptyFolders;
    const QString what = !oldOnly     ? TextFormat::itemCountString(qint64(count))
                         : count == 1 ? Translations::localized("1 old file")
                                      : Translations::localized("%1 old files").arg(TextFormat::countString(qint64(count)));
    const QString size = TextFormat::decimalSizeString(bytes);
    switch (rule.action) {
    case AutoCleanRule::Action::Archive:
        return Translations::localized("Tarnwick moved %1 (%2) to %3").arg(what, size, rule.archiveFolder);
    case AutoCleanRule::Action::Delete:
        return Translations::localized("Tarnwick deleted %1 (%2)").arg(what, size);
    case AutoCleanRule::Action::Trash:
        break;
    }
    return Translations::localized("Tarnwick moved %1 (%2) to the Trash").arg(what, size);
}

} // namespace tarnwick::AutoClean
