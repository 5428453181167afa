#pragma once

#include "results/PreviewContent.h"
#include "results/PreviewItem.h"

#include <QSize>

#include <functional>

namespace tarnwick {

// Makes the preview of one item: chooses the kind from the item's type (and
// from its first bytes when the name said nothing), then decodes a picture no
// larger than the area, renders a PDF's first page, decodes the start of a
// text file or lists an archive or folder. Never reads a file whole, never
// blocks on a FIFO, and falls back to the facts of the item with a reason.
// Pure apart from reading the item; runs on a preview worker, any thread.
namespace PreviewMaker {

// A folder measured because the scan gave no size stops after this many entries.
inline constexpr qint64 kFolderMeasureEntries = 20000;
// Names of a folder listed in its preview.
inline constexpr int kFolderShownEntries = 200;

// stopRequested is asked between steps; once it answers true the result is
// incomplete and nobody should show it.
PreviewContent make(const PreviewItem &item, const QSize &areaPixels,
                    const std::function<bool()> &stopRequested = {});

// The picture size that fits source into area upright, never enlarged.
QSize fittedSize(const QSize &source, const QSize &area);

} // namespace PreviewMaker

} // namespace tarnwick
