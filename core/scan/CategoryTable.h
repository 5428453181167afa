#pragma once

#include "model/Category.h"
#include "model/ScanThresholds.h"

#include <QByteArray>

#include <array>
#include <optional>
#include <vector>

namespace tarnwick {

// The thirteen lists of a scan: seven file-type categories, into which every
// item falls once, and six smart groups that take an item besides. The scan
// fills all but Duplicates, which a content search fills after it
// (DuplicateGroups). A scan job
// makes and fills one on its pool thread; once the job hands it over in its
// result, only the UI thread touches it (Application and the views that hold
// the result), and the command-line tools own theirs.
class CategoryTable
{
public:
    enum Type : qint64 {
        Images = 0,
        Movies,
        Music,
        Archives,
        Folders,
        PDFDocuments,
        Other,
        Recent,
        OldFiles,
        LargeFiles,
        EmptyFolders,
        SmallFiles,
        Duplicates,
        Count
    };

    // Builds the thirteen categories with their translated titles; placement
    // uses thresholds for the smart groups.
    explicit CategoryTable(const ScanThresholds &thresholds = {})
        : m_thresholds(thresholds)
    {
        initCategories();
    }
    void initCategories();

    const std::vector<CategoryPtr> &categories() const { return m_categories; }
    Category &at(qint64 type) { return *m_categories[static_cast<std::size_t>(type)]; }
    const Category &at(qint64 type) const { return *m_categories[static_cast<std::size_t>(type)]; }

    // English title keys and icon names, in table order.
    static const char *titleKey(qint64 type);
    static const char *iconName(qint64 type);

    // The roots of the current scan: a folder at one of these paths is never listed.
    void setScanFolders(const std::vector<QByteArray> &roots)
    {
        m_scanFolders = roots;
        m_lastPlaced = {};
    }
    const std::vector<QByteArray> &scanFolders() const { return m_scanFolders; }

    const ScanThresholds &thresholds() const { return m_thresholds; }

    // The file-type category (Images to Other) of a MIME type name, in the
    // order placement tests the families.
    static qint64 fileTypeCategoryOf(const QByteArray &type);

    // Places one measured record by the table's thresholds. emptyFolderHint, when given, saves listing a
    // folder again when the walk already knows whether it was empty. Answers
    // the file-type category the record went to, or -1 when it was dropped.
    qint64 appendFile(const FileRecordPtr &f, const QDateTime &now, std::optional<bool> emptyFolderHint = std::nullopt);

    bool isEmptyInEveryCategory() const;

    // Bytes of the records appendFile placed directly inside a scanned
    // folder: the true total of the scanned folders, each byte once (a
    // folder's size holds what is below it), counted while placing. What a
    // clean-up takes later does not change it (FolderSizes keeps that total).
    qint64 placedBytesUnderScanFolders() const { return m_placedBytesUnderScanFolders; }
    // Has every category count its size for the readers to come
    // (Category::countSize), from the sizes appendFile placed in it: for
    // lists only reordered since, as a scan leaves them; a list of another
    // length, or with records hidden, is counted record by record.
    void countSizesAsPlaced();

    // Calls visit(record) for every record of the table once: the file-type
    // lists (Images to Other) hold each record exactly once, listed or
    // hidden by a search.
    template <typename Visit>
    void forEachRecord(Visit &&visit) const
    {
        for (qint64 type = Images; type <= Other; ++type)
            for (const auto *list : {&at(type).contents(), &at(type).tempContents()})
                for (const FileRecordPtr &record : *list)
                    visit(record);
    }

    // From this many records on, a sort of the whole table shares its work
    // between its own thread and a pool thread.
    static constexpr std::size_t kSharedSortRecords = 16384;

    // The order the command-line tools print: 0 by name (byte order,
    // capitals first), anything else by size, largest first. The results
    // view sorts by its own keys (ListOrder).
    static void sortBy(std::vector<FileRecordPtr> &list, qint64 sortKey);
    // Every list in sortBy's order; the records keep no rank of it.
    void sortAllCategoriesAfterScan(qint64 sortIndex);

private:
    // What appendFile put in each list, and their bytes.
    struct Tally
    {
        std::size_t count = 0;
        qint64 bytes = 0;
    };

    void place(qint64 type, const FileRecordPtr &f);

    std::vector<CategoryPtr> m_categories;
    std::vector<QByteArray> m_scanFolders;
    ScanThresholds m_thresholds;
    qint64 m_placedBytesUnderScanFolders = 0;
    std::array<Tally, Count> m_placed{};
    // The last record placed, held so that its folder's node stays the one
    // compared: records come folder by folder, and each folder is asked
    // once whether it is a scanned folder.
    PathNode::Ref m_lastPlaced;
    bool m_lastPlacedInScanFolder = false;
};

} // namespace tarnwick
