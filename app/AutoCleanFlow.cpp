/*
 * Runs the automatic clean-up's background work as thread-pool tasks and sends each answer to the
 * UI thread as a signal: checking for a systemd user manager, writing or removing its units and
 * timer, reading the run log and putting a run back. Every request goes through run(), which
 * numbers requests per kind and drops an answer when a newer request of that kind has started
 * since. Schedule changes and restores share a single-thread pool, so they run one at a time in
 * the order asked, while log reads use the global pool. Each started future is kept so that
 * waitForIdle() and the destructor can wait for it.
 */
#include "AutoCleanFlow.h"

#include "cleanup/CleanupRun.h"
#include "cleanup/RunLog.h"
#include "cleanup/RunRestore.h"
#include "desktop/AutoCleanUnits.h"
#include "desktop/SystemdUserManager.h"
#include "support/RunTask.h"
#include "support/Translations.h"

#include <QFile>
#include <QFutureWatcher>

namespace tarnwick {

namespace {

// What a schedule task reports: whether a user manager answered, and the message of the step that
// failed, if any.
struct ScheduleAnswer
{
    bool available = true;
    QString message;
};

ScheduleAnswer availabilityOf(const SystemdUserManager &manager)
{
    ScheduleAnswer answer;
    answer.available = manager.isAvailable(&answer.message);
    return answer;
}

// Turns the timer on or off as the rule says, never claiming a timer that
// is not there: any step that fails is the answer.
ScheduleAnswer applySchedule(const SystemdUserManager &manager, const AutoCleanRule &rule)
{
    ScheduleAnswer answer;
    QString why;
    if (!manager.isAvailable(&why)) {
        // Nothing of ours can be running without a manager, and units left
        // behind would start the clean-up in a later session unasked.
        if (!rule.enabled)
            AutoCleanUnits::remove();
        // Reported as unavailable, with the reason isAvailable gave.
        return {false, why};
    }
    const QString timer = QLatin1String(AutoCleanUnits::kTimerName);
    if (!rule.enabled) {
        QString error;
        // The || short-circuits, so the units are removed only once the timer is disabled. A
        // failed disable leaves them in place and returns its error.
        if (!manager.disableTimer(timer, &error) || !AutoCleanUnits::remove(&error))
            return {true, error};
        return answer;
    }
    const QByteArray program = AutoCleanUnits::cleanProgram();
    if (program.isEmpty())
        return {true, Translations::localized("tarnwick-clean was not found beside Tarnwick")};
    QString error;
    // Units are written before the timer is enabled, so the timer is switched on only over freshly
    // written units. A failure at either step stops there with its error, while available stays
    // true.
    if (!AutoCleanUnits::write(program, rule.frequency, &error) || !manager.enableTimer(timer, &error))
        return {true, error};
    return answer;
}

QString shownPath(const QByteArray &path)
{
    return QFile::decodeName(path);
}

QString stateText(const CleanupRun &run, const CleanupRun::Item &item)
{
    using State = CleanupRun::RestoreState;
    // A failure recorded for the item takes precedence over any restore state.
    if (!item.failure.isEmpty())
        return item.failure;
    switch (item.restoreState) {
    case State::Restored:
        return Translations::localized("Put back");
    case State::NotTried:
        break;
    default:
        // Any other restore state shows its message, or the state's name when the message is
        // empty.
        return item.restoreMessage.isEmpty() ? CleanupRun::stateName(item.restoreState) : item.restoreMessage;
    }
    // Items never tried show where the run put them: "Moved" for a move run and the Trash for any
    // other action.
    return run.action == QLatin1String("move") ? Translations::localized("Moved")
                                                 : Translations::localized("In the Trash");
}

CleanupRunSummary summaryOf(const CleanupRun &run)
{
    CleanupRunSummary summary;
    summary.id = QString::fromLatin1(run.id);
    summary.when = QDateTime::fromMSecsSinceEpoch(run.startedMs);
    summary.automatic = run.automatic;
    summary.action = run.action == QLatin1String("move") ? CleanupRunSummary::Action::Move
                                                          : CleanupRunSummary::Action::Trash;
    bool anyPlaced = false;
    bool anyLeft = false;
    for (const CleanupRun::Item &item : run.items) {
        // Failed items are counted separately and add nothing to the item count or the bytes.
        if (!item.failure.isEmpty()) {
            ++summary.failedCount;
            continue;
        }
        ++summary.itemCount;
        summary.bytes += item.size;
        anyPlaced = anyPlaced || !item.placedAt.isEmpty();
        anyLeft = anyLeft || item.restorable();
    }
    QStringList where;
    for (const QByteArray &folder : run.scannedFolders)
        where << shownPath(folder);
    summary.where = where.join(QStringLiteral(", "));
    summary.destination = shownPath(run.destination);
    // A run counts as restored only when some item was placed and none is still restorable. For
    // example, three placed items with one still restorable give false, and a run that placed
    // nothing is never restored.
    summary.restored = anyPlaced && !anyLeft;
    return summary;
}

} // namespace

AutoCleanFlow::AutoCleanFlow(QObject *parent)
    : QObject(parent)
    , m_manager(std::make_shared<SystemdUserManager>())
{
    // With one thread, the schedule pool is a queue: applyRule calls for on, off and on run in
    // that order, so the last call decides the timer.
    m_schedulePool.setMaxThreadCount(1);
}

AutoCleanFlow::~AutoCleanFlow()
{
    // Stop is raised first so that a running restore ends after its current item, and only then
    // does the destructor wait. The tasks use this object's pool and members, so they must finish
    // before those are destroyed.
    m_stop.store(true);
    waitForIdle();
}

template <typename Work, typename Done>
void AutoCleanFlow::run(QThreadPool &pool, int *generation, Work work, Done done)
{
    using Result = std::decay_t<decltype(work())>;
    // Each call bumps the counter for its kind. For example, loadItems("a") takes 1 and
    // loadItems("b") takes 2; if "a" finishes after "b" started, 1 differs from 2 and its items
    // are dropped.
    const int mine = ++*generation;
    auto *watcher = new QFutureWatcher<Result>(this);
    // The watcher is a child of this object, so the slot runs on this object's thread, and the
    // watcher deletes itself whether or not the answer is used.
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, generation, mine, done = std::move(done)] {
        watcher->deleteLater();
        // Futures that carry no result are skipped.
        if (*generation == mine && watcher->future().resultCount() > 0)
            done(watcher->future().result());
    });
    const QFuture<Result> future = runTask(pool, std::move(work));
    watcher->setFuture(future);
    // Finished futures are pruned on each call, so the list holds little beyond the tasks still
    // running.
    m_running.removeIf([](const QFuture<void> &f) { return f.isFinished(); });
    m_running << QFuture<void>(future);
}

void AutoCleanFlow::waitForIdle()
{
    for (QFuture<void> &future : m_running)
        future.waitForFinished();
    m_running.clear();
}

void AutoCleanFlow::checkAvailability()
{
    run(m_schedulePool, &m_scheduleGeneration, [manager = m_manager] { return availabilityOf(*manager); }, [this](const ScheduleAnswer &answer) { emit scheduleApplied(answer.available, answer.message); });
}

void AutoCleanFlow::applyRule(const AutoCleanRule &rule)
{
    run(m_schedulePool, &m_scheduleGeneration, [manager = m_manager, rule] { return applySchedule(*manager, rule); },
        [this](const ScheduleAnswer &answer) { emit scheduleApplied(answer.available, answer.message); });
}

void AutoCleanFlow::refreshRule(const AutoCleanRule &rule)
{
    run(m_schedulePool, &m_scheduleGeneration,
        [manager = m_manager, rule] {
            const QByteArray program = AutoCleanUnits::cleanProgram();
            // A rule that is off always goes through applySchedule, so any units left behind are
            // disabled and removed.
            if (!rule.enabled || program.isEmpty() || !AutoCleanUnits::isWritten(program, rule.frequency))
                return applySchedule(*manager, rule);
            return availabilityOf(*manager);
        },
        [this](const ScheduleAnswer &answer) { emit scheduleApplied(answer.available, answer.message); });
}

QList<CleanupRunSummary> AutoCleanFlow::summariesOf(const RunLog &log)
{
    QList<CleanupRunSummary> summaries;
    for (const CleanupRun &run : log.list())
        summaries << summaryOf(run);
    return summaries;
}

void AutoCleanFlow::loadRuns()
{
    // Each task makes its own RunLog. Log reads run on the global pool and do not wait behind the
    // schedule queue.
    run(*QThreadPool::globalInstance(), &m_runsGeneration, [] { return summariesOf(RunLog()); },
        [this](const QList<CleanupRunSummary> &runs) { emit runsLoaded(runs); });
}

void AutoCleanFlow::loadItems(const QString &id)
{
    run(*QThreadPool::globalInstance(), &m_itemsGeneration,
        [id] {
            QList<CleanupItemSummary> items;
            // A run that cannot be read gives an empty list, which is still emitted through
            // itemsLoaded.
            if (const std::optional<CleanupRun> run = RunLog().read(id.toLatin1()))
                for (const CleanupRun::Item &item : run->items)
                    items << CleanupItemSummary{shownPath(item.originalPath), shownPath(item.placedAt),
                                                stateText(*run, item)};
            return items;
        },
        [this, id](const QList<CleanupItemSummary> &items) { emit itemsLoaded(id, items); });
}

void AutoCleanFlow::restore(const QString &id)
{
    struct Answer
    {
        int restoredCount = 0;
        QStringList problems;
    };
    // Restores share the schedule's single thread: two of the same run
    // must not race for its record.
    run(m_schedulePool, &m_restoreGeneration,
        [this, id] {
            Answer answer;
            const RunLog log;
            std::optional<CleanupRun> run = log.read(id.toLatin1());
            if (!run) {
                answer.problems << Translations::localized("This clean-up's record can no longer be read.");
                return answer;
            }
            // m_stop is passed along so that the destructor can cut the restore short.
            const RunRestore::Result result = RunRestore::restore(*run, log, m_stop);
            // Each outcome other than Restored becomes a "path: message" line, with the path taken
            // from the item at outcome.index.
            for (const RunRestore::Outcome &outcome : result.outcomes) {
                if (outcome.state == CleanupRun::RestoreState::Restored)
                    ++answer.restoredCount;
                else
                    answer.problems << QStringLiteral("%1: %2").arg(shownPath(run->items[outcome.index].originalPath),
                                                                     outcome.result.message);
            }
            // A record error from the restore is listed after the item problems.
            if (!result.recordError.isEmpty())
                answer.problems << result.recordError;
            return answer;
        },
        [this, id](const Answer &answer) {
            emit restored(id, answer.restoredCount, answer.problems);
            // The window keeps what it was told and reads the run's items
            // again with the runs.
            loadRuns();
        });
}

} // namespace tarnwick
