#pragma once

#include "cleanups/CleanupRunSummary.h"
#include "settings/AutoCleanRule.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace tarnwick {

class SystemdUserManager;

// The automatic clean-up's side of the hub: applies the schedule the
// preferences chose (writes the systemd user units and turns their timer on
// or off through the user manager), reads the run log for the Recent
// Clean-ups window and puts a run back. Each is a pool task, since D-Bus and
// the disk may take their time; the UI thread gets only the answers, in
// signals. A newer request of a kind makes the older one's answer stale.
// Owned by the hub; UI thread. Its destructor waits for what runs.
class AutoCleanFlow : public QObject
{
    Q_OBJECT

public:
    explicit AutoCleanFlow(QObject *parent = nullptr);
    ~AutoCleanFlow() override;

    // Whether a systemd user manager answers: scheduleApplied() tells.
    void checkAvailability();
    // Writes the units and turns the timer on when the rule is on; turns it
    // off and removes them when not. scheduleApplied() tells how it went.
    void applyRule(const AutoCleanRule &rule);
    // At launch: applyRule() when the units on disk are not what the rule
    // wants (a rule turned on elsewhere, a build moved or upgraded), else
    // only checkAvailability(), so a launch does not make the user manager
    // reload every unit file.
    void refreshRule(const AutoCleanRule &rule);
    // The run log, newest first: runsLoaded().
    void loadRuns();
    // One run's items: itemsLoaded().
    void loadItems(const QString &id);
    // Puts a run's items back: restored(), then runsLoaded() afresh.
    void restore(const QString &id);
    // Waits for every task; for tests and the end.
    void waitForIdle();

    // What a run record looks like in the Recent Clean-ups window.
    static QList<CleanupRunSummary> summariesOf(const class RunLog &log);

signals:
    void scheduleApplied(bool available, const QString &message);
    void runsLoaded(const QList<CleanupRunSummary> &runs);
    void itemsLoaded(const QString &id, const QList<CleanupItemSummary> &items);
    void restored(const QString &id, int restoredCount, const QStringList &problems);

private:
    // Runs work on pool and hands its result to done on the UI thread,
    // unless a later request of the same kind (generation) came meanwhile.
    template <typename Work, typename Done>
    void run(QThreadPool &pool, int *generation, Work work, Done done);

    // Made here, on the UI thread, with its connection to the session bus:
    // the tasks only call through it.
    std::shared_ptr<const SystemdUserManager> m_manager;
    // The schedule's steps run one at a time, in the order asked: a quick
    // on-off-on must end on.
    QThreadPool m_schedulePool;
    int m_scheduleGeneration = 0;
    int m_runsGeneration = 0;
    int m_itemsGeneration = 0;
    int m_restoreGeneration = 0;
    QList<QFuture<void>> m_running;
    // Raised by the destructor: a restore stops after the item in hand.
    std::atomic<bool> m_stop{false};
};

} // namespace tarnwick
