/*
 * Keeps each run as the file ID.json in one folder. write saves through QSaveFile and then trims
 * the folder to the kKept newest; list reads every file and sorts the runs newest first; read
 * looks one up by id, or takes the head of list for "last". All reading goes through readFile,
 * which checks the id's form before it makes a path and refuses a file whose record carries
 * another id.
 */
#include "cleanup/RunLog.h"

#include "desktop/UserFolders.h"
#include "fileops/PathNames.h"
#include "support/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tarnwick {

namespace {

// A record names one item per line or so: a run of a million items stays
// well below this.
constexpr qint64 kRecordLimit = qint64(512) << 20;

QByteArray fileOf(const QByteArray &folder, const QByteArray &id)
{
    return folder + '/' + id + ".json";
}

} // namespace

RunLog::RunLog()
    : RunLog(defaultFolder())
{
}

RunLog::RunLog(QByteArray folder)
    : m_folder(PathNames::withoutTrailingSlashes(std::move(folder)))
{
}

QByteArray RunLog::defaultFolder()
{
    return UserFolders::stateHome() + "/tarnwick/runs";
}

bool RunLog::write(const CleanupRun &run, QString *error) const
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!CleanupRun::isValidId(run.id))
        return fail(QStringLiteral("not a run id: %1").arg(QString::fromLatin1(run.id)));
    // A non-zero answer is an error number, shown through strerror.
    if (const int made = PathNames::makeFolders(m_folder))
        return fail(QFile::decodeName(m_folder) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(made)));
    QSaveFile file(QFile::decodeName(fileOf(m_folder, run.id)));
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    const QByteArray json = run.toJson();
    if (file.write(json) != json.size() || !file.commit())
        return fail(file.errorString());

    // Records are read whole only when there are too many: a large run's
    // record takes a while to parse.
    const QDir dir(QFile::decodeName(m_folder));
    // Counts every *.json file, readable or not; deletion goes by list(), so a file that does not
    // read as a record is counted here but never removed.
    if (std::size_t(dir.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::Hidden).size()) <= kKept)
        return true;
    const std::vector<CleanupRun> runs = list();
    // list() is newest first, so the indices from kKept on are the oldest records; a failed unlink
    // is not reported.
    for (std::size_t i = kKept; i < runs.size(); ++i)
        ::unlink(fileOf(m_folder, runs[i].id).constData());
    return true;
}

std::vector<CleanupRun> RunLog::list() const
{
    std::vector<CleanupRun> runs;
    const QDir dir(QFile::decodeName(m_folder));
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::Hidden)) {
        // chopped(5) drops ".json"; readFile refuses a remaining name that is not an id.
        const QByteArray id = QFile::encodeName(name.chopped(5));
        if (std::optional<CleanupRun> run = readFile(id))
            runs.push_back(std::move(*run));
    }
    std::sort(runs.begin(), runs.end(), [](const CleanupRun &a, const CleanupRun &b) {
        // Runs started in the same millisecond are ordered by id, descending, so the order is the
        // same from one call to the next.
        return a.startedMs != b.startedMs ? a.startedMs > b.startedMs : a.id > b.id;
    });
    return runs;
}

std::optional<CleanupRun> RunLog::read(const QByteArray &id) const
{
    if (id == "last") {
        std::vector<CleanupRun> runs = list();
        return runs.empty() ? std::nullopt : std::optional<CleanupRun>(std::move(runs.front()));
    }
    return readFile(id);
}

std::optional<CleanupRun> RunLog::readFile(const QByteArray &id) const
{
    if (!CleanupRun::isValidId(id))
        return std::nullopt;
    QByteArray json;
    // Reads at most kRecordLimit bytes; any outcome other than Read gives nothing.
    if (RegularFile::readAll(fileOf(m_folder, id), &json, nullptr, kRecordLimit) != RegularFile::Outcome::Read)
        return std::nullopt;
    std::optional<CleanupRun> run = CleanupRun::fromJson(json);
    // A record copied under another name is not that run.
    if (run && run->id != id)
        return std::nullopt;
    return run;
}

} // namespace tarnwick
