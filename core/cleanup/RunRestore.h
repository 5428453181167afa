#pragma once

#include "cleanup/CleanupRun.h"
#include "fileops/FileOpResult.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

namespace tarnwick {

class RunLog;

// Undoes a clean-up from its run record: puts each item it trashed or moved
// back where it came from (PutBack), item by item, and only items the record
// says it placed and that are not back yet. Each item ends restored, or
// stays where it is as a clash (something is at its original path), gone (no
// longer in the Trash or the archive), changed (another item is at its
// place) or failed. Then the record is written again with each item's
// state, so a second restore tries only what did not come back. Runs on the
// calling thread; a raised stop flag ends it after the item in hand.
namespace RunRestore {

struct Outcome
{
    std::size_t index = 0; // into the run's items
    CleanupRun::RestoreState state = CleanupRun::RestoreState::NotTried;
    FileOpResult result;
};

struct Result
{
    std::vector<Outcome> outcomes; // in the order of the items
    // The record could not be written again; why.
    QString recordError;
    // Every item placed by the clean-up is back.
    bool allBack = false;
};

// Restores run's items, sets their states in run and writes it to log.
// handler, when set, is called after each item.
Result restore(CleanupRun &run, const RunLog &log, const std::atomic<bool> &isStop,
               const std::function<void(const Outcome &)> &handler = {});

// The state a put-back's answer means.
CleanupRun::RestoreState stateOf(const FileOpResult &result);

} // namespace RunRestore

} // namespace tarnwick
