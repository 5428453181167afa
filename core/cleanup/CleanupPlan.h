#pragma once

#include "cleanup/CleanupJob.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace tarnwick {

// A tarnwick-scan JSON report read back as the items to delete or move, as
// the user kept it: perhaps edited down to some categories or some items, or
// days old. An item is taken only with what makes acting on it safe, the
// report root that holds it and the device, inode, change time and (where
// the file system keeps one) birth time the scan saw, so the file operations
// act on it only while it is still that item, and the time the scan started
// ("scannedAtNs"), so a folder's removal keeps what came into it later. Paths
// are taken absolute only, with repeated slashes and "." left out. Anything
// less is refused with its reason, never guessed at. A plain value; any
// thread.
struct CleanupPlan
{
    enum class Refusal {
        OutsideRoots, // under none of the report's roots, or a root itself
        NoIdentity,   // device or inode missing, or not an exact number
        BadPath,      // ".." in it, or a NUL byte
        NotAbsolute,  // a path that does not start at "/"
        BadTime,      // "birthTimeNs" or "changeTimeNs" not a string of decimal digits
        OlderReport,  // no "changeTimeNs": made by a tarnwick-scan that did not write it
        NoScanTime,   // a folder, and the report has no "scannedAtNs" to tell what came into it since
    };

    struct Refused
    {
        QByteArray path;
        Refusal reason;
    };

    // The report's roots, as it lists them, with repeated slashes and "."
    // left out.
    std::vector<QByteArray> roots;
    // Every item taken, once, in report order: categories in theirs, items in
    // list order; an item listed again (in another category, or spelt
    // another way) is skipped there.
    std::vector<CleanupItem> items;
    std::vector<Refused> refused;
    // Why the report as a whole cannot be used; empty when it can.
    QString error;

    bool ok() const { return error.isEmpty(); }

    static CleanupPlan fromJson(const QByteArray &json);
};

} // namespace tarnwick
