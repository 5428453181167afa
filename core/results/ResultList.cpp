#include "results/ResultList.h"

#include "results/EnclosingFolders.h"
#include "results/ListOrder.h"
#include "results/NameRanks.h"

#include <algorithm>

namespace tarnwick {

class ResultList::ContentsChange
{
public:
    explicit ContentsChange(ResultList &list)
        : m_list(list)
    {
        if (m_list.m_changeDepth++ == 0)
            emit m_list.contentsAboutToBeReset();
    }
    ~ContentsChange()
    {
        if (--m_list.m_changeDepth == 0)
            emit m_list.contentsReset();
    }
    ContentsChange(const ContentsChange &) = delete;
    ContentsChange &operator=(const ContentsChange &) = delete;

private:
    ResultList &m_list;
};

namespace {

} // namespace

ResultList::ResultList(QObject *parent)
    : QObject(parent)
    , m_table(std::make_shared<CategoryTable>())
{
    m_orderOf.fill(0);
}

void ResultList::setTable(std::shared_ptr<CategoryTable> table, qint64 sortedBy)
{
    SortKey::PerCategory keys;
    keys.fill(SortKey::of(sortedBy));
    setTable(std::move(table), keys);
}

void ResultList::setTable(std::shared_ptr<CategoryTable> table, const SortKey::PerCategory &sortedBy)
{
    const ContentsChange change(*this);
    m_table = table ? std::move(table) : std::make_shared<CategoryTable>();
    // The records of an earlier table may live on elsewhere; their folded
    // names are of no use to this one.
    m_search.clear();
    m_folderSizes.clear();
    for (std::size_t type = 0; type < m_table->categories().size(); ++type) {
        const SortKey::Key key = SortKey::of(type < sortedBy.size() ? sortedBy[type] : SortKey::Name);
        m_table->categories()[type]->browsing().setSort(key);
        m_orderOf[type] = key;
    }
    emit categoriesChanged();
    emit currentCategoryChanged();
    updateContents(false);
}

std::size_t ResultList::currentType() const
{
    const auto rows = static_cast<qint64>(m_table->categories().size());
    return static_cast<std::size_t>(m_selectedRow >= 0 && m_selectedRow < rows ? m_selectedRow : 0);
}

Category &ResultList::currentCategory() const
{
    return *m_table->categories()[currentType()];
}

void ResultList::selectCategory(qint64 row)
{
    const ContentsChange change(*this);
    const std::size_t before = currentType();
    m_selectedRow = row >= 0 && row < static_cast<qint64>(m_table->categories().size()) ? row : -1;
    if (m_selectedRow >= 0 || currentType() != before)
        emit currentCategoryChanged();
    updateContents(false);
}

void ResultList::updateContents(bool resort)
{
    const ContentsChange change(*this);
    const Category &category = currentCategory();
    if (resort) {
        setSortIndex(category.browsing().sort());
    } else if (m_sortIndex != category.browsing().sort()) {
        m_sortIndex = category.browsing().sort();
        emit sortIndexChanged(m_sortIndex);
    }
    setIsSelectAllValue(areAllChecked(category.contents()));
}

void ResultList::reloadAfterChanged()
{
    const ContentsChange change(*this);
    // Whoever changed the lists may have changed their order too.
    m_orderOf.fill(-1);
    emit categoriesChanged();
    updateContents(false);
}

std::size_t ResultList::removeRecords(const std::vector<FileRecord *> &gone, const QSet<QByteArray> &goneFolders,
                                     bool keptUnderRoots)
{
    if (!m_table || (gone.empty() && goneFolders.isEmpty()))
        return 0;
    EnclosingFolders inside(goneFolders);
    // Marked rather than looked up: the pass over every list costs a byte
    // read per entry, however many records go.
    for (FileRecord *record : gone)
        record->setMarked(true);
    // Inside a folder that went: found through the records' path nodes, each
    // folder's answer kept, so no path is made and a deep tree is climbed once.
    const auto isGone = [&](const FileRecordPtr &record) {
        return record->isMarked()
            || (!inside.isEmpty() && record->pathNode() && inside.contains(record->pathNode()->folder()));
    };
    const ContentsChange change(*this);
    // A folder left empty joined its list at the end; it takes its place in
    // the list's order before anyone sees it.
    if (m_folderSizes.recordsLeaving(*m_table, gone, inside, m_search, keptUnderRoots)) {
        Category &emptyFolders = m_table->at(CategoryTable::EmptyFolders);
        sortContents(emptyFolders.contents(), emptyFolders.browsing().sort());
    }
    // Folders above what left are smaller now: a list by size keeps its rows
    // where they are, under the user's eyes, but is no longer known to be in
    // order, so choosing Size again sorts it.
    for (std::size_t type = 0; type < m_orderOf.size(); ++type)
        if (m_orderOf[type] == SortKey::Size)
            m_orderOf[type] = -1;
    std::size_t removed = 0;
    for (const CategoryPtr &category : m_table->categories()) {
        removed += std::size_t(std::erase_if(category->contents(), isGone));
        removed += std::size_t(std::erase_if(category->tempContents(), isGone));
    }
    for (FileRecord *record : gone)
        record->setMarked(false);
    emit categoriesChanged();
    updateContents(false);
    return removed;
}

void ResultList::beginSearch(const QString &text)
{
    const ContentsChange change(*this);
    if (m_search.beginSearch(currentCategory(), text))
        m_orderOf[currentType()] = -1;
    emit categoriesChanged();
    updateContents(true);
}

void ResultList::setSortIndex(qint64 index)
{
    const ContentsChange change(*this);
    const SortKey::Key key = SortKey::of(index);
    if (m_sortIndex != key) {
        m_sortIndex = key;
        emit sortIndexChanged(m_sortIndex);
    }
    Category &category = currentCategory();
    const bool chosen = category.browsing().sort() != key;
    category.browsing().setSort(key);
    // A list already in this order would come out of the sort unchanged,
    // ties included.
    qint64 &order = m_orderOf[currentType()];
    if (order != key) {
        sortContents(category.contents(), key);
        order = key;
    }
    if (chosen)
        emit sortKeysChanged();
}

SortKey::PerCategory ResultList::sortKeys() const
{
    SortKey::PerCategory keys{};
    for (std::size_t type = 0; type < keys.size() && type < m_table->categories().size(); ++type)
        keys[type] = SortKey::of(m_table->categories()[type]->browsing().sort());
    return keys;
}

void ResultList::sortContents(std::vector<FileRecordPtr> &list, qint64 by)
{
    // A record that came into the lists after the ranking has no rank: the
    // whole table is ranked again, so ranks compare across its lists.
    if (!NameRanks::isRanked(list))
        NameRanks::rankTable(*m_table);
    ListOrder::sortRanked(list, by);
}

void ResultList::sort(std::vector<FileRecordPtr> &list, qint64 by)
{
    const std::vector<quint32> order = NameRanks::naturalOrder(list);
    std::vector<quint32> ranks(list.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        ranks[order[i]] = static_cast<quint32>(i + 1);
    ListOrder::sortByRanks(list, by, ranks);
}

void ResultList::setIsSelectAll(bool on)
{
    checkAll(contents(), on);
    emit checkStatesChanged();
    m_isSelectAll = on && areAllChecked(contents());
    emit isSelectAllChanged(m_isSelectAll);
}

void ResultList::checkRecord(FileRecord &record, bool on)
{
    record.setIsChecked(on ? 1 : 0);
    emit ItemCheckStateChanged(on);
    itemCheckStateChangedByEvent(on);
}

void ResultList::itemCheckStateChangedByEvent(bool on)
{
    // Unchecking one row is enough to know that not all are checked.
    setIsSelectAllValue(on && areAllChecked(contents()));
}

void ResultList::checkAll(const std::vector<FileRecordPtr> &items, bool flag)
{
    for (const FileRecordPtr &record : items)
        record->setIsChecked(flag ? 1 : 0);
}

bool ResultList::areAllChecked(const std::vector<FileRecordPtr> &items)
{
    return !items.empty()
        && std::all_of(items.begin(), items.end(), [](const FileRecordPtr &record) { return record->isChecked() == 1; });
}

void ResultList::setIsSelectAllValue(bool on)
{
    if (m_isSelectAll == on)
        return;
    m_isSelectAll = on;
    emit isSelectAllChanged(m_isSelectAll);
}

} // namespace tarnwick
