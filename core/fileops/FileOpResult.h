#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarnwick {

// Outcome of one file operation on one item: success, or the errno and a text
// that names the item. A value, so a failure can never pass as a bare false.
// A removal also tells what it released, measured as it went.
struct FileOpResult
{
    int errorCode = 0;
    QByteArray path; // the item the error concerns; after a trash, where its record says it was
    QString message;
    // Bytes a removal released: the blocks of each file whose last link it
    // took and of each folder it removed. A file with a link elsewhere frees
    // nothing.
    quint64 freedBytes = 0;
    // Nothing was there to act on: done, but nothing was freed.
    bool alreadyGone = false;
    // Where a trash or a move put the item, so it can be put back: its new
    // path (files/NAME in the Trash, or its path in the destination), the
    // record the Trash wrote for it, and the device and inode of what was
    // placed there (a copy across file systems has its own), with its birth
    // time where the file system keeps one, which tells it from a later item
    // that got its inode number. Set on success only.
    QByteArray placedAt;
    QByteArray trashInfoPath;
    quint64 placedDevice = 0;
    quint64 placedInode = 0;
    std::optional<qint64> placedBirthNs;

    bool ok() const { return errorCode == 0; }
    explicit operator bool() const { return ok(); }

    static FileOpResult success() { return {}; }
    static FileOpResult gone()
    {
        FileOpResult result;
        result.alreadyGone = true;
        return result;
    }
    static FileOpResult failure(int errorCode, const QByteArray &path, const QString &what);
};

} // namespace tarnwick
