#include "results/ResultList.h"

#include "results/EnclosingFolders.h"
#include "results/ListOrder.h"
#include "results/NameRanks.h"

#include <algorithm>
#include <limits>
#include <optional>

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
    m_listedBytes.fill(-1);
    m_hiddenBytes.fill(-1);
}

void ResultList::setTable(std::shared_ptr<CategoryTable> table, qint64 sortedBy)
{
    SortKey::PerCategory keys;
    keys.fill(SortKey::of(sortedBy));
    setTable(std::move(table), keys);
}

void ResultList::setTable(std::shared_ptr<CategoryTable> table, const SortKey::PerCategory &sortedBy,
                          std::optional<qint64> bytesUnderRoots)
{
    const ContentsChange change(*this);
    m_table = table ? std::move(table) : std::make_shared<CategoryTable>();
    // The records of an earlier table may live on elsewhere; their folded
    // names are of no use to this one.
    m_search.clear();
    forgetListedBytes();
    m_folderSizes.clear();
    if (bytesUnderRoots)
        m_folderSizes.startTotal(*bytesUnderRoots);
    // Groups of an earlier table name records this one does not list.
    m_duplicates.reset();
    m_duplicateProgress = {0, 0};
    m_checkingDuplicates = false;
    m_arranging = false;
    m_searchAfterArrangement.fill(std::nullopt);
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
    forgetListedBytes();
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
    // The lists may hold the last references to what went: those are kept
    // until the marks are taken off again.
    std::vector<FileRecordPtr> heldUntilUnmarked;
    const auto isGone = [&](const FileRecordPtr &record) {
        const bool marked = record->isMarked();
        if (!marked && !(!inside.isEmpty() && record->pathNode() && inside.contains(record->pathNode()->folder())))
            return false;
        if (marked)
            heldUntilUnmarked.push_back(record);
        record->setLeftTheResults();
        return true;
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
    // Copies that go leave their groups; a copy left alone in its group has
    // no duplicate any more and leaves Duplicates, but no other list.
    std::unordered_set<const FileRecord *> goneCopies;
    Category &duplicates = m_table->at(CategoryTable::Duplicates);
    if (m_duplicates)
        for (const auto *list : {&duplicates.contents(), &duplicates.tempContents()})
            for (const FileRecordPtr &record : *list)
                if (isGone(record))
                    goneCopies.insert(record.get());
    std::size_t removed = 0;
    for (const CategoryPtr &category : m_table->categories()) {
        removed += eraseFrom(*category, category->contents(), isGone);
        removed += eraseFrom(*category, category->tempContents(), isGone);
    }
    // Before the groups let go: theirs may be the last hold on a copy that went.
    for (FileRecord *record : gone)
        record->setMarked(false);
    if (!goneCopies.empty() && m_duplicates->forget(goneCopies)) {
        const auto alone = [this](const FileRecordPtr &record) { return !m_duplicates->groupOf(record.get()); };
        removed += eraseFrom(duplicates, duplicates.contents(), alone);
        removed += eraseFrom(duplicates, duplicates.tempContents(), alone);
    }
    forgetListedBytes();
    emit categoriesChanged();
    updateContents(false);
    return removed;
}

void ResultList::beginArrangement()
{
    const ContentsChange change(*this);
    m_arranging = true;
    updateContents(false);
}

std::vector<std::vector<FileRecordPtr>> ResultList::finishArrangement(const CategoryTable &table,
                                                                      std::vector<std::vector<FileRecordPtr>> arranged)
{
    if (!m_arranging || &table != m_table.get() || arranged.size() != m_table->categories().size())
        return arranged;
    const ContentsChange change(*this);
    for (std::size_t type = 0; type < arranged.size(); ++type) {
        Category &category = *m_table->categories()[type];
        // The same records in another order: the size counted as placed
        // still holds, and no one walks a million records for it again.
        const qint64 bytes = category.size();
        category.contents().swap(arranged[type]);
        category.setCountedSize(bytes);
    }
    m_arranging = false;
    forgetListedBytes();
    // Typed while the lists were arranged: searched now, each in its own
    // category, as if typed now.
    const qint64 shownRow = m_selectedRow;
    for (std::size_t type = 0; type < m_searchAfterArrangement.size(); ++type)
        if (const std::optional<QString> text = std::exchange(m_searchAfterArrangement[type], std::nullopt)) {
            m_selectedRow = qint64(type);
            beginSearch(*text);
        }
    m_selectedRow = shownRow;
    if (m_duplicates)
        fillDuplicates();
    emit categoriesChanged();
    updateContents(true);
    return arranged;
}

template <typename IsGone>
std::size_t ResultList::eraseFrom(const Category &category, std::vector<FileRecordPtr> &list, IsGone &&isGone)
{
    // The search's names kept beside the list lose the same entries, and
    // take the sizes of the rest anew: folders above what went lost bytes.
    const bool namesInStep = m_search.namesInStep(category, list);
    std::vector<char> goneAt(list.size(), 0);
    std::vector<qint64> keptSizes;
    if (namesInStep)
        keptSizes.reserve(list.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        goneAt[i] = isGone(list[i]) ? 1 : 0;
        if (!goneAt[i]) {
            if (namesInStep)
                keptSizes.push_back(list[i]->fileSize());
            if (kept != i)
                list[kept] = std::move(list[i]);
            ++kept;
        }
    }
    const std::size_t removed = list.size() - kept;
    list.erase(list.begin() + std::ptrdiff_t(kept), list.end());
    m_search.entriesLeft(category, list, goneAt, namesInStep, keptSizes);
    return removed;
}

void ResultList::beginSearch(const QString &text)
{
    if (m_arranging) {
        m_searchAfterArrangement[currentType()] = text;
        // The search field shows it again when the category is chosen again.
        currentCategory().browsing().setKeyWord(text.toLower());
        return;
    }
    const ContentsChange change(*this);
    const std::size_t type = currentType();
    qint64 gained = 0;
    if (m_search.beginSearch(currentCategory(), text, &gained))
        m_orderOf[type] = -1;
    qint64 &listed = m_listedBytes[type];
    qint64 &hidden = m_hiddenBytes[type];
    if (listed < 0 || hidden < 0) {
        listed = hidden = -1;
    } else if (currentCategory().tempContents().empty()) {
        listed += std::exchange(hidden, 0);
    } else {
        listed += gained;
        hidden -= gained;
    }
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
    // Sorted once arranged, when shown.
    if (m_arranging) {
        if (chosen)
            emit sortKeysChanged();
        return;
    }
    // A list already in this order would come out of the sort unchanged,
    // ties included.
    qint64 &order = m_orderOf[currentType()];
    if (order != key) {
        sortContents(category.contents(), key);
        order = key;
        // The hidden records keep the old order: they come back sorted anew.
        if (!category.tempContents().empty())
            m_search.forgetPlaces(category);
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
    const Category *owner = nullptr;
    for (const CategoryPtr &category : m_table->categories())
        if (&category->contents() == &list)
            owner = category.get();
    // The search's names kept beside the list follow its new order.
    const bool namesInStep = owner && m_search.namesInStep(*owner, list);
    std::vector<quint32> movedFrom;
    if (m_duplicates && &list == &m_table->at(CategoryTable::Duplicates).contents()) {
        sortDuplicates(list, by, movedFrom);
    } else if (!ListOrder::sortIfRanked(list, by, &movedFrom)) {
        // A record that came into the lists after the ranking has no rank:
        // the whole table is ranked again, so ranks compare across its lists.
        NameRanks::rankTable(*m_table);
        ListOrder::sortRanked(list, by, &movedFrom);
    }
    if (owner)
        m_search.contentsSorted(*owner, movedFrom, namesInStep);
}

void ResultList::sort(std::vector<FileRecordPtr> &list, qint64 by)
{
    const std::vector<quint32> order = NameRanks::naturalOrder(list);
    std::vector<quint32> ranks(list.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        ranks[order[i]] = static_cast<quint32>(i + 1);
    ListOrder::sortByRanks(list, by, ranks);
}

qint64 ResultList::listedBytes(std::size_t type) const
{
    if (type >= m_table->categories().size())
        return 0;
    const Category &category = *m_table->categories()[type];
    if (m_listedBytes[type] < 0 || m_hiddenBytes[type] < 0) {
        m_listedBytes[type] = category.size();
        qint64 hidden = 0;
        for (const FileRecordPtr &record : category.tempContents())
            hidden += record->fileSize();
        m_hiddenBytes[type] = hidden;
    }
    return m_listedBytes[type];
}

void ResultList::forgetListedBytes()
{
    m_listedBytes.fill(-1);
    m_hiddenBytes.fill(-1);
    for (const CategoryPtr &category : m_table->categories())
        m_search.forgetPlaces(*category);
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

void ResultList::sortDuplicates(std::vector<FileRecordPtr> &list, qint64 by, std::vector<quint32> &movedFrom)
{
    const SortKey::Key key = SortKey::of(by);
    const bool newestFirst = key == SortKey::DateAdded || key == SortKey::LastUsed;
    if (!NameRanks::isRanked(list))
        NameRanks::rankTable(*m_table);
    // By the key (by name for the dates, which come next), then group by
    // group: the stable sort keeps the key's order inside each group.
    std::vector<quint32> firstFrom;
    ListOrder::sortRanked(list, newestFirst ? SortKey::Name : key, &firstFrom);
    struct Entry
    {
        quint64 group; // a record in no group after every group
        qint64 newest; // minus the date, for newest first; undated last
        std::size_t position;
    };
    std::vector<Entry> entries(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const FileRecord &record = *list[i];
        qint64 newest = 0;
        if (newestFirst) {
            const QDateTime &when = key == SortKey::DateAdded ? record.createTime() : record.lastAccessTime();
            newest = when.isValid() ? -when.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
        }
        entries[i] = {quint64(m_duplicates->groupIndexOf(&record)), newest, i};
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.group != b.group ? a.group < b.group : a.newest < b.newest;
    });
    std::vector<FileRecordPtr> sorted;
    sorted.reserve(list.size());
    movedFrom.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        sorted.push_back(std::move(list[entries[i].position]));
        movedFrom[i] = firstFrom[entries[i].position];
    }
    list = std::move(sorted);
}

void ResultList::setDuplicateSearchProgress(quint64 bytesRead, quint64 bytesToRead)
{
    m_checkingDuplicates = true;
    m_duplicateProgress = {bytesRead, bytesToRead};
    emit categoriesChanged();
}

void ResultList::setDuplicates(std::shared_ptr<DuplicateGroups> groups)
{
    m_checkingDuplicates = false;
    m_duplicateProgress = {0, 0};
    m_duplicates = groups ? std::move(groups) : std::make_shared<DuplicateGroups>();
    m_duplicates->keepStillListed();
    // Duplicates is filled once its list is in place.
    if (!m_arranging)
        fillDuplicates();
}

void ResultList::endDuplicateSearch()
{
    m_checkingDuplicates = false;
    m_duplicateProgress = {0, 0};
    m_duplicates.reset();
    if (!m_arranging)
        fillDuplicates();
}

void ResultList::fillDuplicates()
{
    std::optional<ContentsChange> change;
    if (currentType() == CategoryTable::Duplicates)
        change.emplace(*this);
    Category &duplicates = m_table->at(CategoryTable::Duplicates);
    // Filling the list starts its browsing afresh; the user's sort and
    // search of the list stay.
    const qint32 sortKey = duplicates.browsing().sort();
    const QString keyWord = duplicates.browsing().keyWord();
    if (m_duplicates)
        m_duplicates->fillCategory(*m_table);
    else
        duplicates.reSet();
    m_search.forgetPlaces(duplicates);
    m_listedBytes[CategoryTable::Duplicates] = m_hiddenBytes[CategoryTable::Duplicates] = -1;
    duplicates.browsing().setSort(sortKey);
    qint64 &order = m_orderOf[CategoryTable::Duplicates];
    order = SortKey::of(sortKey);
    sortContents(duplicates.contents(), order);
    if (!keyWord.isEmpty())
        m_search.beginSearch(duplicates, keyWord);
    emit categoriesChanged();
    if (change)
        updateContents(false);
}

void ResultList::keepOneInEachGroup(DuplicateGroups::Keep choice)
{
    if (!m_duplicates)
        return;
    for (const DuplicateGroup &group : m_duplicates->groups()) {
        const std::size_t kept = DuplicateGroups::keptCopy(group, choice);
        for (std::size_t i = 0; i < group.copies.size(); ++i)
            group.copies[i].record->setIsChecked(i == kept ? 0 : 1);
    }
    // As the select-all box tells it: every list shows new states.
    emit checkStatesChanged();
    m_isSelectAll = areAllChecked(contents());
    emit isSelectAllChanged(m_isSelectAll);
}

} // namespace tarnwick
