#include "results/TWResultList.h"

#include "results/EnclosingFolders.h"
#include "results/TWNameRanks.h"

#include <algorithm>
#include <limits>

class TWResultList::ContentsChange
{
public:
    explicit ContentsChange(TWResultList &list)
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
    TWResultList &m_list;
};

namespace {

// Only two orders exist: 0 by name, every other key by size.
qint64 orderOfKey(qint64 key)
{
    return key == 0 ? 0 : 1;
}

// The sort pop-up's index as a category keeps it; an index beyond the stored
// range still sorts by size.
qint32 confSortOf(qint64 index)
{
    return static_cast<qint32>(
        std::clamp<qint64>(index, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

} // namespace

TWResultList::TWResultList(QObject *parent)
    : QObject(parent)
    , m_table(std::make_shared<TWCategoryTable>())
{
    m_orderOf.fill(0);
}

void TWResultList::setTable(std::shared_ptr<TWCategoryTable> table, qint64 sortedBy)
{
    const ContentsChange change(*this);
    m_table = table ? std::move(table) : std::make_shared<TWCategoryTable>();
    // The records of an earlier table may live on elsewhere; their folded
    // names are of no use to this one.
    m_search.clear();
    for (const auto &category : m_table->categorys())
        category->conf().setSort(confSortOf(sortedBy));
    m_orderOf.fill(orderOfKey(sortedBy));
    emit categoriesChanged();
    emit currentCategoryChanged();
    updateContents(false);
}

std::size_t TWResultList::currentType() const
{
    const auto rows = static_cast<qint64>(m_table->categorys().size());
    return static_cast<std::size_t>(m_selectedRow >= 0 && m_selectedRow < rows ? m_selectedRow : 0);
}

KTCategoryObj &TWResultList::currentCategory() const
{
    return *m_table->categorys()[currentType()];
}

void TWResultList::selectCategory(qint64 row)
{
    const ContentsChange change(*this);
    const std::size_t before = currentType();
    m_selectedRow = row >= 0 && row < static_cast<qint64>(m_table->categorys().size()) ? row : -1;
    if (m_selectedRow >= 0 || currentType() != before)
        emit currentCategoryChanged();
    updateContents(false);
}

void TWResultList::updateContents(bool resort)
{
    const ContentsChange change(*this);
    const KTCategoryObj &category = currentCategory();
    if (resort) {
        setSortIndex(category.conf().sort());
    } else if (m_sortIndex != category.conf().sort()) {
        m_sortIndex = category.conf().sort();
        emit sortIndexChanged(m_sortIndex);
    }
    setIsSelectAllValue(isSeletedAllWithItems(category.contents()));
}

void TWResultList::reloadAfterChanged()
{
    const ContentsChange change(*this);
    // Whoever changed the lists may have changed their order too.
    m_orderOf.fill(-1);
    emit categoriesChanged();
    updateContents(false);
}

std::size_t TWResultList::removeRecords(const std::vector<KTFileobj *> &gone, const QSet<QByteArray> &goneFolders)
{
    if (!m_table || (gone.empty() && goneFolders.isEmpty()))
        return 0;
    EnclosingFolders inside(goneFolders);
    // Marked rather than looked up: the pass over every list costs a byte
    // read per entry, however many records go.
    for (KTFileobj *record : gone)
        record->setMarked(true);
    // Inside a folder that went: found through the records' path nodes, each
    // folder's answer kept, so no path is made and a deep tree is climbed once.
    const auto isGone = [&](const KTFileobjPtr &record) {
        return record->isMarked()
            || (!inside.isEmpty() && record->pathNode() && inside.contains(record->pathNode()->folder()));
    };
    const ContentsChange change(*this);
    std::size_t removed = 0;
    for (const KTCategoryObjPtr &category : m_table->categorys()) {
        removed += std::size_t(std::erase_if(category->contents(), isGone));
        removed += std::size_t(std::erase_if(category->tempContents(), isGone));
    }
    for (KTFileobj *record : gone)
        record->setMarked(false);
    emit categoriesChanged();
    updateContents(false);
    return removed;
}

void TWResultList::beginSearch(const QString &text)
{
    const ContentsChange change(*this);
    if (m_search.beginSearch(currentCategory(), text))
        m_orderOf[currentType()] = -1;
    emit categoriesChanged();
    updateContents(true);
}

void TWResultList::setSortIndex(qint64 index)
{
    const ContentsChange change(*this);
    if (m_sortIndex != index) {
        m_sortIndex = index;
        emit sortIndexChanged(m_sortIndex);
    }
    KTCategoryObj &category = currentCategory();
    category.conf().setSort(confSortOf(index));
    // A list already in this order would come out of the sort unchanged,
    // ties included.
    qint64 &order = m_orderOf[currentType()];
    if (order != orderOfKey(index)) {
        sortContents(category.contents(), index);
        order = orderOfKey(index);
    }
}

void TWResultList::sortContents(std::vector<KTFileobjPtr> &list, qint64 by)
{
    if (by == 0) {
        if (TWNameRanks::sortByName(list))
            return;
        TWNameRanks::rankTable(*m_table);
        if (TWNameRanks::sortByName(list))
            return;
    }
    sort(list, by);
}

void TWResultList::sort(std::vector<KTFileobjPtr> &list, qint64 by)
{
    TWCategoryTable::sortBy(list, by);
}

void TWResultList::setIsSelectAll(bool on)
{
    selectWithItems(contents(), on);
    emit checkStatesChanged();
    m_isSelectAll = on && isSeletedAllWithItems(contents());
    emit isSelectAllChanged(m_isSelectAll);
}

void TWResultList::checkRecord(KTFileobj &record, bool on)
{
    record.setIsChecked(on ? 1 : 0);
    emit TWItemCheckStateChanged(on);
    itemCheckStateChangedByEvent(on);
}

void TWResultList::itemCheckStateChangedByEvent(bool on)
{
    // Unchecking one row is enough to know that not all are checked.
    setIsSelectAllValue(on && isSeletedAllWithItems(contents()));
}

void TWResultList::selectWithItems(const std::vector<KTFileobjPtr> &items, bool flag)
{
    for (const KTFileobjPtr &record : items)
        record->setIsChecked(flag ? 1 : 0);
}

bool TWResultList::isSeletedAllWithItems(const std::vector<KTFileobjPtr> &items)
{
    return !items.empty()
        && std::all_of(items.begin(), items.end(), [](const KTFileobjPtr &record) { return record->isChecked() == 1; });
}

void TWResultList::setIsSelectAllValue(bool on)
{
    if (m_isSelectAll == on)
        return;
    m_isSelectAll = on;
    emit isSelectAllChanged(m_isSelectAll);
}
