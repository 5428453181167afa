#pragma once

#include "duplicates/DuplicateGroups.h"
#include "model/SortKey.h"
#include "results/FolderSizes.h"
#include "results/ResultSearch.h"
#include "scan/CategoryTable.h"

#include <QObject>
#include <QByteArray>
#include <QSet>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tarnwick {

// The data side of the results view: the category table of the last scan,
// which category is selected, and the search, sort and check state of the
// lists. The category list shows categorys(), the file list shows the
// contents() of currentCategory(); their models read the records in place and
// follow the signals below. One instance, owned by the hub; it lives on the UI
// thread, as does the table once it is put here.
class ResultList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 sortIndex READ sortIndex WRITE setSortIndex NOTIFY sortIndexChanged)
    Q_PROPERTY(bool isSelectAll READ isSelectAll WRITE setIsSelectAll NOTIFY isSelectAllChanged)

public:
    explicit ResultList(QObject *parent = nullptr);

    // Puts a finished scan's table in place. Its lists are in the orders
    // sortedBy names, one key per category, as the scan's worker left them
    // (ListOrder::arrangeTable), and every category takes its key as its
    // sort key, so the sort pop-up names the order its list is in. The
    // selected row stays; searches of an earlier table do not carry over.
    // bytesUnderRoots: the table's totalOnDisk() when the scan counted it
    // (ScanResult), so that no one walks the records for it.
    void setTable(std::shared_ptr<CategoryTable> table, const SortKey::PerCategory &sortedBy,
                  std::optional<qint64> bytesUnderRoots = std::nullopt);
    // Every list in the one order sortedBy.
    void setTable(std::shared_ptr<CategoryTable> table, qint64 sortedBy);
    const std::shared_ptr<CategoryTable> &table() const { return m_table; }
    // Row i of the category list is categorys()[i].
    const std::vector<CategoryPtr> &categories() const { return m_table->categories(); }

    // The category list's selected row, -1 when none is selected.
    qint64 selectedRow() const { return m_selectedRow; }
    // The selection of the category list moved (-1: none). The view then
    // shows the new category's keyWord in the search field.
    void selectCategory(qint64 row);
    // The selected category, the first when none is selected.
    Category &currentCategory() const;
    // The file list's rows; none while the lists are being arranged.
    const std::vector<FileRecordPtr> &contents() const
    {
        return m_arranging ? m_noContents : currentCategory().contents();
    }

    // The table just put in place is still in the order it was placed in,
    // and another thread reads its lists to arrange copies of them: until
    // finishArrangement() no list is shown, sorted, searched or changed
    // here. Searches and sort keys chosen meanwhile apply at the end.
    void beginArrangement();
    bool isArranging() const { return m_arranging; }
    // Puts arranged[i] in place of the list of category i (copies of the
    // table's own lists in the orders of setTable's sortedBy) and answers
    // the lists replaced, for the caller to free where it costs the window
    // nothing. Nothing happens for another table than the one shown.
    std::vector<std::vector<FileRecordPtr>> finishArrangement(const CategoryTable &table,
                                                              std::vector<std::vector<FileRecordPtr>> arranged);

    // Brings the file list, the sort key shown and the select-all box in line
    // with the current category; resort sorts its records by its key first.
    void updateContents(bool resort);
    // Called after a deletion or a move changed the lists.
    void reloadAfterChanged();
    // Takes records out of every list that holds them, listed or hidden by a
    // search, together with every record inside one of the folders given (by
    // path: they went with their folder). One pass over the lists whatever the
    // number of records, so a deletion can apply what it did in batches. The
    // lists keep their order; answers how many entries left them. Every
    // folder above what went loses its bytes, and one left empty on disk
    // joins Empty Folders; keptUnderRoots says the records moved somewhere
    // inside the scanned folders, whose total then keeps their bytes.
    std::size_t removeRecords(const std::vector<FileRecord *> &gone, const QSet<QByteArray> &goneFolders = {},
                              bool keptUnderRoots = false);
    // Bytes under the scanned folders, each byte once, as the results' header
    // names them: what the scan measured, less what clean-ups took away
    // since. Follows every removeRecords; categoriesChanged says when.
    qint64 totalOnDisk() { return m_folderSizes.total(*m_table); }
    // The search field's text changed: searches the current category only.
    void beginSearch(const QString &text);

    // The current category's sort key (SortKey: 0 Name to 4 Kind); a number
    // that names no key is Name.
    qint64 sortIndex() const { return m_sortIndex; }
    void setSortIndex(qint64 index);
    // Every category's sort key, in table order.
    SortKey::PerCategory sortKeys() const;
    // Sorts list by a SortKey, ties in natural name order and then in the
    // list's order, whatever ranks its records keep.
    static void sort(std::vector<FileRecordPtr> &list, qint64 by);

    bool isSelectAll() const { return m_isSelectAll; }
    // The select-all box: checks or unchecks every listed record of the
    // current category, never the ones its search hides.
    void setIsSelectAll(bool on);
    // A row's check box: the record takes the box's state, every list that
    // shows it follows, and ItemCheckStateChanged is emitted.
    void checkRecord(FileRecord &record, bool on);
    void itemCheckStateChangedByEvent(bool on);
    static void checkAll(const std::vector<FileRecordPtr> &items, bool flag);
    // True only for a list that is not empty and whose records are all checked.
    static bool areAllChecked(const std::vector<FileRecordPtr> &items);

    // Bytes of the listed records of the category in row type, as the
    // category list shows them; kept between the changes that move records
    // in or out, so a search, a sort or a switch adds them up no more.
    qint64 listedBytes(std::size_t type) const;

    // Heap bytes the name search keeps for this table.
    std::size_t searchBytes() const { return m_search.bytesUsed(); }

    // The content search that fills Duplicates after a scan. While it runs
    // the list is "checking" and empty; its progress is bytes read of bytes
    // to read (throttled by the caller). Each call emits categoriesChanged.
    void setDuplicateSearchProgress(quint64 bytesRead, quint64 bytesToRead);
    // The search ended with groups (null: none): kept to the records still
    // listed, since a clean-up may have taken some meanwhile, they fill
    // Duplicates in its sort, its search applied again.
    void setDuplicates(std::shared_ptr<DuplicateGroups> groups);
    // The search was stopped or failed: Duplicates stays empty.
    void endDuplicateSearch();
    bool isCheckingDuplicates() const { return m_checkingDuplicates; }
    std::pair<quint64, quint64> duplicateSearchProgress() const { return m_duplicateProgress; }
    // The groups Duplicates shows, null before any result.
    const DuplicateGroups *duplicates() const { return m_duplicates.get(); }
    // Checks every copy of each group but the one choice keeps, which is
    // unchecked: every copy, whether the search of Duplicates lists it or
    // hides it, so a group's check states do not depend on what the search
    // shows (an action on the list still takes only the listed ones).
    void keepOneInEachGroup(DuplicateGroups::Keep choice);

signals:
    // The category rows' sizes and counts may have changed.
    void categoriesChanged();
    // Another category is shown: the search field, the mask and the delete
    // button follow its browsing().
    void currentCategoryChanged();
    // The file list's rows are about to change, and have changed (order,
    // membership or the category shown). A model resets between the two; a
    // view that keeps its selection notes the selected record in the first.
    void contentsAboutToBeReset();
    void contentsReset();
    // Any listed record may have a new check state; the rows stay.
    void checkStatesChanged();
    void sortIndexChanged(qint64 sortIndex);
    // A category was given another sort key: sortKeys() is worth keeping.
    void sortKeysChanged();
    // Also emitted when the box was clicked on but stays off (an empty list),
    // so a box that toggled itself is set back.
    void isSelectAllChanged(bool isSelectAll);
    // A row's check box was clicked; on is true when the record is now checked.
    void ItemCheckStateChanged(bool on);

private:
    // Emits contentsAboutToBeReset on the outermost change and contentsReset
    // when it ends, however the operations nest.
    class ContentsChange;

    // Sorts a list of the table as sort() does, through the records' name
    // ranks, ranking the table first when one of them has none.
    void sortContents(std::vector<FileRecordPtr> &list, qint64 by);
    void setIsSelectAllValue(bool on);
    std::size_t currentType() const;
    // Duplicates' order: each group's copies together, groups in the groups'
    // order, the copies of a group by the key (dates newest first).
    // Takes the entries isGone names out of list, one of category's lists,
    // keeping the order of the rest; answers how many left.
    template <typename IsGone>
    std::size_t eraseFrom(const Category &category, std::vector<FileRecordPtr> &list, IsGone &&isGone);
    // movedFrom receives where each entry stood before.
    void sortDuplicates(std::vector<FileRecordPtr> &list, qint64 by, std::vector<quint32> &movedFrom);
    // Puts the groups into Duplicates, keeping its sort key and search.
    void fillDuplicates();
    // Records entered or left lists other than by a search: the bytes kept
    // and the search's places are of no use any more.
    void forgetListedBytes();

    std::shared_ptr<CategoryTable> m_table;
    ResultSearch m_search;
    FolderSizes m_folderSizes;
    // Per category: the SortKey its contents are known to be in order of, or
    // -1 when not known; saves sorting a list that is.
    std::array<qint64, CategoryTable::Count> m_orderOf{};
    // Per category: bytes of contents and of tempContents, -1 when not known.
    mutable std::array<qint64, CategoryTable::Count> m_listedBytes{};
    mutable std::array<qint64, CategoryTable::Count> m_hiddenBytes{};
    qint64 m_selectedRow = -1;
    qint64 m_sortIndex = 0;
    bool m_isSelectAll = false;
    int m_changeDepth = 0;
    bool m_arranging = false;
    const std::vector<FileRecordPtr> m_noContents;
    // Per category: the search text typed while the lists were arranged.
    std::array<std::optional<QString>, CategoryTable::Count> m_searchAfterArrangement{};
    std::shared_ptr<DuplicateGroups> m_duplicates;
    std::pair<quint64, quint64> m_duplicateProgress{0, 0};
    bool m_checkingDuplicates = false;
};

} // namespace tarnwick
