#pragma once

#include "fileops/FileOpResult.h"
#include "scan/CategoryTable.h"

#include <QByteArray>
#include <QMetaType>

#include <memory>
#include <optional>
#include <vector>

namespace tarnwick {

// What one finished scan hands over: the filled and sorted category table and
// what went wrong. Made by ScanJob on its worker thread and never touched
// there again; from the hand-over on, the table belongs to the UI thread. A
// value: copies share the one table.
struct ScanResult {
    // The folders walked: the roots asked for, links resolved, each folder once.
    std::vector<QByteArray> roots;
    // Roots asked for that are excluded folders or lie inside one, resolved
    // like the others: never walked, and not among roots.
    std::vector<QByteArray> excludedRoots;
    std::shared_ptr<CategoryTable> table;
    // What could not be read, in walk order: each root that could not be
    // walked, and each folder inside a root that could not be listed (the
    // folder itself is in the lists, its content is not), and each entry
    // whose status could not be taken (not in the lists).
    std::vector<FileOpResult> failures;
    // The run was asked to stop before it had walked everything.
    bool stopped = false;
    // Running total of the measured sizes; the scale of the home chart.
    quint64 totalSize = 0;
    // The roots' true total as the scan left them (each byte once), counted
    // while placing: what the results view shows on disk before any
    // clean-up. Unset in a result not made by a scan.
    std::optional<qint64> bytesUnderRoots;
    // When the walk started (ns since the epoch, wall clock): anything newer
    // in a listed folder is what the scan could not show.
    qint64 startedAtNs = 0;

    bool isEmpty() const { return !table || table->isEmptyInEveryCategory(); }
};

} // namespace tarnwick

Q_DECLARE_METATYPE(tarnwick::ScanResult)
