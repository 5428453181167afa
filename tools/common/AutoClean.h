#pragma once

#include "settings/AutoCleanRule.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <string>
#include <vector>

namespace tarnwick {

class FileRecord;
class SettingsFile;

// What `tarnwick-clean --auto` adds to a manual run: the folders a rule may
// clean, the lists and records it takes, the lock that keeps two runs apart
// and the words of its notification. Main thread of the tool.
namespace AutoClean {

// The folders of a rule the automatic clean-up acts in: the Downloads folder,
// or a folder the user granted whose grant still resolves to the folder it
// was given for. Any other is refused with why; none at all (an empty rule)
// means the Downloads folder.
struct Folders
{
    std::vector<QByteArray> accepted; // resolved paths
    std::vector<std::string> refused; // "PATH: why", for standard error
};
Folders foldersOf(const AutoCleanRule &rule, SettingsFile &defaults);

// The lists the rule takes, in table order.
std::vector<qint64> listsOf(const AutoCleanRule &rule);
// Whether a record of the list type goes: Large Files only when first seen
// (added, else made) more than the rule's days before now.
bool takes(const AutoCleanRule &rule, qint64 type, const FileRecord &record, const QDateTime &now);

// One automatic run at a time: a lock on a file in the state folder, held
// by this object until it goes (and by the kernel until the process ends,
// however it ends).
class RunLock
{
public:
    RunLock() = default;
    RunLock(const RunLock &) = delete;
    RunLock &operator=(const RunLock &) = delete;
    ~RunLock();
    // False with why when another run holds it or the file cannot be made.
    bool acquire(QString *why);
    void release();
    // After a failed acquire(): another run holds the lock, which is no
    // fault; anything else is.
    bool heldElsewhere() const { return m_heldElsewhere; }

private:
    int m_fd = -1;
    bool m_heldElsewhere = false;
};

// How long a run waits for the user's answer to its notification before it
// ends: the next timer's run must not find this one still going.
constexpr int kAnswerWaitMs = 60 * 60 * 1000;

// Opens the application's Recent Clean-ups (in the running window when there
// is one), detached from this program; false when it cannot be started.
bool showRecentCleanups();

// The notification's heading for a run that handled count items of bytes:
// "Tarnwick moved 12 old files (1.2 GB) to the Trash".
QString summaryText(const AutoCleanRule &rule, std::size_t count, qint64 bytes);

} // namespace AutoClean

} // namespace tarnwick
