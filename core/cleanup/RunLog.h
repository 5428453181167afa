#pragma once

#include "cleanup/CleanupRun.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace tarnwick {

// The records of the clean-ups that trashed or moved items, one file
// ID.json each in $XDG_STATE_HOME/tarnwick/runs/ (made 0700: it names the
// user's files). Each is written whole under a new name and renamed into
// place, so a reader never sees half of one; only the newest kKept stay. A
// file that cannot be read as a record is skipped, never an error. Holds
// only its folder's path: any thread, several at once.
class RunLog
{
public:
    static constexpr std::size_t kKept = 100;

    RunLog();
    explicit RunLog(QByteArray folder);

    // $XDG_STATE_HOME/tarnwick/runs
    static QByteArray defaultFolder();
    const QByteArray &folder() const { return m_folder; }

    // Writes run as its id's file, replacing an older version of it, then
    // removes the oldest records past kKept. False, with the reason in
    // error, when it could not be written.
    bool write(const CleanupRun &run, QString *error = nullptr) const;
    // Every record that reads, newest first (by when it started).
    std::vector<CleanupRun> list() const;
    // The record of id, or with "last" the newest one.
    std::optional<CleanupRun> read(const QByteArray &id) const;

private:
    std::optional<CleanupRun> readFile(const QByteArray &id) const;

    QByteArray m_folder;
};

} // namespace tarnwick
