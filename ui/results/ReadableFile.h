#pragma once

#include "fileops/ItemStatus.h"

#include <QByteArray>

class QFile;

namespace tarnwick {

// One item opened for reading, the way a double click would reach it (a
// symbolic link is followed), without ever blocking: a FIFO or a device is
// opened non-blocking and then left unread. Reading leaves the item's
// last-use date as it was wherever the kernel allows. Holds the descriptor and
// the status of what was opened. Owned by the job that reads it; any thread.
class ReadableFile
{
public:
    explicit ReadableFile(const QByteArray &path);
    ~ReadableFile();
    ReadableFile(const ReadableFile &) = delete;
    ReadableFile &operator=(const ReadableFile &) = delete;

    // errno of the failed open, 0 when the item is open.
    int error() const { return m_error; }
    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // Status of the opened item itself (the link's target).
    const ItemStatus &status() const { return m_status; }
    bool isRegular() const { return isOpen() && m_status.kind == ItemStatus::Kind::Regular; }
    bool isFolder() const { return isOpen() && m_status.kind == ItemStatus::Kind::Directory; }

    // At most maxBytes from the start of a regular file, whatever the
    // descriptor's position; empty on a read error.
    QByteArray head(qint64 maxBytes) const;
    // Opens file on this descriptor at its start; the descriptor stays ours.
    bool openDevice(QFile &file) const;

    // open(2) for reading with flags added, leaving the last-use date alone
    // where the kernel allows it.
    static int openForReading(const char *path, int flags);

private:
    int m_fd = -1;
    int m_error = 0;
    ItemStatus m_status;
};

} // namespace tarnwick
