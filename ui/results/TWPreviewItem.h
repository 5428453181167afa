#pragma once

#include "model/KTFileobj.h"

#include <QByteArray>
#include <QtGlobal>

// What the preview is asked to show: one scanned item, with what the scan
// already knows about it so nothing is measured twice. A plain value copied
// to the worker that makes the preview; any thread.
struct TWPreviewItem
{
    QByteArray path;     // raw bytes, absolute
    QByteArray mimeType; // as the scan typed it by name; empty when unknown
    // The scan's size (for a folder, everything inside it); -1 when unknown,
    // and then a folder is measured within a budget.
    qint64 fileSize = -1;

    bool isValid() const { return !path.isEmpty(); }

    // What the scan recorded about a listed item.
    static TWPreviewItem of(const KTFileobj &record)
    {
        return TWPreviewItem{record.filePath(), record.fileType(), record.fileSize()};
    }
};
