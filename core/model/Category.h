#pragma once

#include "model/CategoryBrowsing.h"
#include "model/FileRecord.h"
#include "model/Record.h"

#include <memory>
#include <optional>
#include <vector>

namespace tarnwick {

class Category;
using CategoryPtr = std::shared_ptr<Category>;

// One entry of the category table: the records it lists, the records its search
// hides and its browsing state. The table owns its thirteen categories for the
// whole run; the scan thread fills the lists, the UI thread reads them after the
// scan hands them over.
class Category : public Record
{
public:
    Category(const QString &title, const QString &attachImage);

    CategoryBrowsing &browsing() { return m_browsing; }
    const CategoryBrowsing &browsing() const { return m_browsing; }

    // Whoever may change the list may change what size() counts.
    std::vector<FileRecordPtr> &contents()
    {
        m_countedSize.reset();
        return m_contents;
    }
    const std::vector<FileRecordPtr> &contents() const { return m_contents; }
    std::vector<FileRecordPtr> &tempContents()
    {
        m_countedSize.reset();
        return m_tempContents;
    }
    const std::vector<FileRecordPtr> &tempContents() const { return m_tempContents; }

    qint64 contentType() const { return m_contentType; }
    void setContentType(qint64 type) { m_contentType = type; }

    // Bytes of the listed records; what a search hides does not count.
    qint64 size() const;
    // Counts size() once for the readers to come: a scan's worker does it
    // before the hand-over, so the UI thread shows the size of a list of a
    // million records without walking it. Taking a list to change it (the
    // non-const accessors) forgets the count; a record's size changes only
    // in a clean-up, which takes the lists to change them right after.
    void countSize() { m_countedSize = sizeOfContents(); }
    // The same, counted by the caller as it filled the list (the table's
    // placement), which answers for it.
    void setCountedSize(qint64 bytes) { m_countedSize = bytes; }
    // Drops every record, listed or hidden, and clears the browsing state, so
    // nothing of an earlier scan can come back through a later search.
    void reSet();

private:
    qint64 sizeOfContents() const;

    CategoryBrowsing m_browsing;
    std::vector<FileRecordPtr> m_contents;
    std::vector<FileRecordPtr> m_tempContents;
    qint64 m_contentType = 0;
    std::optional<qint64> m_countedSize;
};

} // namespace tarnwick
