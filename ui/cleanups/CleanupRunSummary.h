#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace tarnwick {

// One clean-up as the Recent Clean-ups window shows it: who started it, what
// it did, how much and where. Filled from the run log by the application; the
// window knows nothing of the log. A plain value; any thread.
struct CleanupRunSummary
{
    enum class Action { Trash, Move };

    QString id;
    QDateTime when;
    bool automatic = false;
    Action action = Action::Trash;
    qint64 itemCount = 0;
    qint64 failedCount = 0;
    qint64 bytes = 0;
    // The folders cleaned up, as the user would name them.
    QString where;
    // Where Move put the items; empty for the Trash.
    QString destination;
    // Put back already: nothing left to restore.
    bool restored = false;

    friend bool operator==(const CleanupRunSummary &, const CleanupRunSummary &) = default;
};

// One item of a clean-up: where it was, where it went, and what became of it
// ("In the Trash", "Put back", "Could not be moved"), a text for the user.
struct CleanupItemSummary
{
    QString originalPath;
    QString wentTo;
    QString state;

    friend bool operator==(const CleanupItemSummary &, const CleanupItemSummary &) = default;
};

} // namespace tarnwick
