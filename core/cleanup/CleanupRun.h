#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarnwick {

// What one clean-up that trashed or moved items did, kept so it can be
// undone: when and how it ran, what it took and, per item, where the item
// went and with which device and inode, or why it failed; after a restore,
// what each item's restore came to. Paths stay raw bytes through its JSON
// form (JsonBytes). Written by the job that ran (RunLog), read back by the
// restore and the views. A plain value; any thread.
struct CleanupRun
{
    enum class RestoreState { NotTried, Restored, Clash, Gone, Changed, Failed };

    struct Item
    {
        QByteArray originalPath;
        // Where it went: files/NAME of a Trash, or its path in the
        // destination; empty when the clean-up did not place it.
        QByteArray placedAt;
        QByteArray trashInfoPath; // the Trash's record of it; empty for a move
        quint64 device = 0;       // of what was placed
        quint64 inode = 0;
        std::optional<qint64> birthNs; // of what was placed, where its file system keeps one
        qint64 size = 0; // as the scan saw it
        bool isFolder = false;
        QString failure; // why the clean-up did not do it; empty when done
        RestoreState restoreState = RestoreState::NotTried;
        QString restoreMessage; // why the last restore did not put it back

        // Placed by the clean-up and not back where it came from yet.
        bool restorable() const { return !placedAt.isEmpty() && restoreState != RestoreState::Restored; }
    };

    QByteArray id;
    qint64 startedMs = 0; // since the epoch
    bool automatic = false;
    QString action; // "trash" or "move"
    QByteArray destination; // the folder a move went to
    QStringList lists; // the lists it took, by their keys ("Old Files")
    std::vector<QByteArray> scannedFolders;
    std::vector<Item> items;

    QByteArray toJson() const;
    // Strict about what it needs (an id of the right form, the action, each
    // item's original path, numbers where numbers belong), tolerant of keys
    // it does not know; nothing for anything else.
    static std::optional<CleanupRun> fromJson(const QByteArray &json);

    // A new id for a run started at startedMs: its local time as
    // YYYYMMDD-HHMMSS, then this process's id and a count, so ids sort by
    // time and two runs never share one.
    static QByteArray newId(qint64 startedMs);
    // Whether id has the form newId() gives: also what makes it safe as a
    // file name.
    static bool isValidId(const QByteArray &id);

    static QString stateName(RestoreState state);
};

} // namespace tarnwick
