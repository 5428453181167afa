#pragma once

#include "fileops/FileOpResult.h"
#include "scan/ScanItem.h"

#include <string_view>

namespace tarnwick {

// Receives what a walk finds, on the walking thread. Implemented by whoever runs
// the scan; the engine never owns it.
class ScanEngineListener
{
public:
    virtual ~ScanEngineListener() = default;

    // An item has been walked; progress is the running total of the current
    // root (0.0 to 1.0 for a full walk). Folders come after their content; a
    // mount point inside the root is a folder reported without any.
    virtual void itemFound(const ScanItem &item, double progress) = 0;

    // The same report with the path as the walk holds it, valid during the
    // call only. The engine calls this one; a listener that only passes
    // reports on can copy the bytes without making a QByteArray per item.
    virtual void pathFound(std::string_view path, const ItemStatus &status, bool isFolder, bool isEmptyFolder,
                           int depth, double progress)
    {
        itemFound(ScanItem{QByteArray(path.data(), static_cast<qsizetype>(path.size())), status, isFolder,
                           isEmptyFolder, depth},
                  progress);
    }

    // A folder inside the root that could not be listed (error says why, and
    // names it); the walk goes on with its siblings. Its content is unknown, so
    // it is not empty, and nothing inside it is reported. A listener that
    // does not tell it apart hears of it as a folder like the others.
    virtual void didFindUnreadableFolder(std::string_view path, const ItemStatus &status, int depth, double progress,
                                         const FileOpResult &error)
    {
        (void)error;
        pathFound(path, status, true, false, depth, progress);
    }

    // An entry of a listed folder whose status could not be taken (error says
    // why, and names it): not even what it is is known, nor its device and
    // inode, so it is not reported as an item; the walk goes on beside it.
    virtual void didFailToRead(const FileOpResult &error) { (void)error; }

    // A folder the walk leaves out on purpose (the home's "Library"); it is
    // neither entered nor reported, so a listener that sums sizes may measure it.
    virtual void didSkipFolder(const ScanItem &item) { (void)item; }
};

} // namespace tarnwick
