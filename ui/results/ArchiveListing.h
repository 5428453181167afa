#pragma once

#include "results/PreviewContent.h"

#include <QVector>

#include <functional>

namespace tarnwick {

// The table of contents of an archive (zip, tar and its compressed forms, 7z,
// rar, cpio, iso, deb, ...) read through libarchive: headers only, nothing is
// ever extracted. Stops at a budget of entries, bytes read and time, or when
// asked to, and then says the listing is incomplete. Runs on the worker that
// asks; any thread.
class ArchiveListing
{
public:
    struct Limits
    {
        int shownEntries = 200;          // names kept for display
        qint64 countedEntries = 100000;  // entries counted before giving up
        qint64 readBytes = 256LL << 20;  // compressed bytes read (skips by seeking are free)
        int milliseconds = 2000;
    };

    // opened is false when libarchive recognised no archive in the file, or
    // could not read its first header.
    bool opened = false;
    QVector<PreviewContent::Entry> entries;
    qint64 entryCount = 0;
    qint64 unpackedBytes = 0;
    bool complete = false;

    // Lists the archive open at fd (read from its start; the descriptor stays
    // the caller's). stopRequested is asked between reads.
    static ArchiveListing read(int fd, const std::function<bool()> &stopRequested, const Limits &limits);
    static ArchiveListing read(int fd, const std::function<bool()> &stopRequested);
};

} // namespace tarnwick
