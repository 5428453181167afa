#pragma once

#include "model/FileRecord.h"

#include <QByteArray>
#include <QtGlobal>

namespace tarnwick {

// What the preview is asked to show: one scanned item, with what the scan
// already knows about it so nothing is measured twice. A plain value copied
// to the worker that makes the preview; any thread.
struct PreviewItem
{
    QByteArray path;     // raw bytes, absolute
    QByteArray mimeType; // as the scan typed it by name; empty when unknown
    // The scan's size (for a folder, everything inside it); -1 when unknown,
    // and then a folder is measured within a budget.
    qint64 fileSize = -1;

    bool isValid() const { return !path.isEmpty(); }

    // What the scan recorded about a listed item.
    static PreviewItem of(const FileRecord &record)
    {
        return PreviewItem{record.filePath(), record.fileType(), record.fileSize()};
    }
};

} // namespace tarnwick
