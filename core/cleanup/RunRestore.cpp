/*
 * Walks a run's items in order and asks PutBack to return each restorable one, from the Trash or
 * from the move's destination as the run's action says, maps the answer to a RestoreState with
 * stateOf and stores it in the run. The whole run is then written back through RunLog, even after
 * an early stop, so the states kept match what was done.
 */
#include "cleanup/RunRestore.h"

#include "cleanup/RunLog.h"
#include "fileops/FileOpFailure.h"
#include "fileops/PutBack.h"

#include <cerrno>

namespace tarnwick {

namespace RunRestore {

CleanupRun::RestoreState stateOf(const FileOpResult &result)
{
    using State = CleanupRun::RestoreState;
    if (result.ok())
        return State::Restored;
    // EEXIST is a clash, ENOENT gone, kChangedSinceScan changed; any other code is a failure.
    switch (result.errorCode) {
    case EEXIST:
        return State::Clash;
    case ENOENT:
        return State::Gone;
    case FileOpFailure::kChangedSinceScan:
        return State::Changed;
    default:
        return State::Failed;
    }
}

Result restore(CleanupRun &run, const RunLog &log, const std::atomic<bool> &isStop,
               const std::function<void(const Outcome &)> &handler)
{
    Result result;
    const bool fromTrash = run.action == QLatin1String("trash");
    for (std::size_t i = 0; i < run.items.size(); ++i) {
        CleanupRun::Item &item = run.items[i];
        if (!item.restorable())
            continue;
        // Checked before each item: items after a stop keep the state they had, and the record is
        // still written.
        if (isStop.load())
            break;
        Outcome outcome;
        outcome.index = i;
        const PutBack::Placed placed{item.placedAt, item.device, item.inode, item.birthNs};
        outcome.result = fromTrash ? PutBack::fromTrash(placed, item.trashInfoPath, item.originalPath)
                                   : PutBack::fromFolder(placed, item.originalPath, isStop);
        outcome.state = stateOf(outcome.result);
        item.restoreState = outcome.state;
        item.restoreMessage = outcome.result.ok() ? QString() : outcome.result.message;
        if (handler)
            handler(outcome);
        result.outcomes.push_back(std::move(outcome));
    }
    // Counted over all items, not just this pass, so items an earlier restore brought back count
    // as back.
    result.allBack = true;
    for (const CleanupRun::Item &item : run.items)
        if (item.restorable())
            result.allBack = false;
    // A failed write undoes no restore; it shows only in recordError.
    log.write(run, &result.recordError);
    return result;
}

} // namespace RunRestore

} // namespace tarnwick
