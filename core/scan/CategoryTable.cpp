#include "scan/CategoryTable.h"

#include "desktop/FileTypes.h"
#include "model/FileTypeTable.h"
#include "scan/ItemMeasurements.h"
#include "support/TwoThreads.h"
#include "support/Translations.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <string_view>

namespace tarnwick {

namespace {

// The records of the seven file-type lists, numbered one after the other in
// table order. Each number names one record, so the sort after a scan keeps
// numbers instead of pointers beside its keys.
class PlacedRecords
{
public:
    explicit PlacedRecords(const std::vector<CategoryPtr> &categories)
    {
        for (qint64 type = CategoryTable::Images; type <= CategoryTable::Other; ++type) {
            m_lists[static_cast<std::size_t>(type)] = &categories[static_cast<std::size_t>(type)]->contents();
            m_starts[static_cast<std::size_t>(type)] = m_count;
            m_count += categories[static_cast<std::size_t>(type)]->contents().size();
        }
    }

    std::size_t size() const { return m_count; }

    FileRecord *at(std::size_t position) const
    {
        std::size_t list = kLists - 1;
        while (m_starts[list] > position)
            --list;
        return (*m_lists[list])[position - m_starts[list]].get();
    }

    // Calls visit(record, position) for positions from to to - 1, in order.
    template <typename Visit>
    void forRange(std::size_t from, std::size_t to, Visit &&visit) const
    {
        for (std::size_t list = 0; list < kLists; ++list) {
            const std::size_t start = m_starts[list];
            const std::size_t end = start + m_lists[list]->size();
            for (std::size_t position = std::max(from, start); position < std::min(to, end); ++position)
                visit((*m_lists[list])[position - start].get(), position);
        }
    }

private:
    static constexpr std::size_t kLists = CategoryTable::Other + 1;
    std::array<const std::vector<FileRecordPtr> *, kLists> m_lists{};
    std::array<std::size_t, kLists> m_starts{};
    std::size_t m_count = 0;
};

// A record's name as the sort after a scan compares it: the first sixteen
// bytes, zero-padded. Names hold no NUL byte, so equal keys mean equal names
// up to there, and only names alike that far need the record again.
struct NamedRecord
{
    quint64 head = 0;
    quint64 next = 0;
    quint32 position = 0; // the record, and the order of ties

    static quint64 bytesAt(QByteArrayView name, qsizetype from)
    {
        quint64 key = 0;
        for (qsizetype b = from; b < from + 8; ++b)
            key = (key << 8) | (b < name.size() ? static_cast<unsigned char>(name[b]) : 0u);
        return key;
    }

    static NamedRecord of(const FileRecord &record, std::size_t position)
    {
        const QByteArrayView name = record.fileName();
        return {bytesAt(name, 0), bytesAt(name, 8), static_cast<quint32>(position)};
    }
};

// Byte order of the names, ties in position order.
struct NameOrder
{
    const PlacedRecords &records;

    std::string_view restOf(const NamedRecord &n) const
    {
        const QByteArrayView name = records.at(n.position)->fileName();
        const qsizetype skip = std::min<qsizetype>(16, name.size());
        return std::string_view(name.data() + skip, static_cast<std::size_t>(name.size() - skip));
    }

    bool operator()(const NamedRecord &a, const NamedRecord &b) const
    {
        if (a.head != b.head)
            return a.head < b.head;
        if (a.next != b.next)
            return a.next < b.next;
        // A zero last byte means a name shorter than sixteen: nothing past the key.
        if ((a.next & 0xff) != 0)
            if (const int order = restOf(a).compare(restOf(b)))
                return order < 0;
        return a.position < b.position;
    }
};

// Reorders list in place so that its entry i is the one that was at order[i].
// order is used up: every index ends up pointing at itself.
void applyOrder(std::vector<FileRecordPtr> &list, std::vector<quint32> &order)
{
    for (std::size_t start = 0; start < list.size(); ++start) {
        if (order[start] == start)
            continue;
        // Follow the cycle through start, moving each entry into its place.
        FileRecordPtr first = std::move(list[start]);
        std::size_t at = start;
        for (;;) {
            const std::size_t from = order[at];
            order[at] = static_cast<quint32>(at);
            if (from == start) {
                list[at] = std::move(first);
                break;
            }
            list[at] = std::move(list[from]);
            at = from;
        }
    }
}

} // namespace

const char *CategoryTable::titleKey(qint64 type)
{
    return FileTypeTable::kRows[static_cast<std::size_t>(type)].key;
}

const char *CategoryTable::iconName(qint64 type)
{
    return FileTypeTable::kRows[static_cast<std::size_t>(type)].iconName;
}

void CategoryTable::initCategories()
{
    m_categories.clear();
    m_placedBytesUnderScanFolders = 0;
    m_placed = {};
    m_lastPlaced = {};
    for (const FileTypeTable::Row &row : FileTypeTable::kRows) {
        auto category = std::make_shared<Category>(Translations::localized(row.key),
                                                   QString::fromLatin1(row.iconName));
        category->setContentType(row.contentType);
        m_categories.push_back(std::move(category));
    }
}

qint64 CategoryTable::fileTypeCategoryOf(const QByteArray &type)
{
    if (FileTypes::conformsTo(type, FileTypes::Family::Image))
        return Images;
    if (FileTypes::conformsTo(type, FileTypes::Family::Movie))
        return Movies;
    if (FileTypes::conformsTo(type, FileTypes::Family::Audio))
        return Music;
    if (FileTypes::conformsTo(type, FileTypes::Family::Archive))
        return Archives;
    if (FileTypes::isFolderType(type))
        return Folders;
    if (FileTypes::isPdfType(type))
        return PDFDocuments;
    return Other;
}

qint64 CategoryTable::appendFile(const FileRecordPtr &f, const QDateTime &now, std::optional<bool> emptyFolderHint)
{
    if (f->fileName() == ".DS_Store")
        return -1;

    const QByteArray type = f->fileType();
    const qint64 fileTypeCategory = fileTypeCategoryOf(type);
    // Compared through the path node: a folder deep in a tree is told from a
    // root in at most the root's length, without making its path.
    if (fileTypeCategory == Folders && f->pathNode() && f->pathNode()->hasOneOfPaths(m_scanFolders))
        return -1;
    place(fileTypeCategory, f);
    if (const PathNode *node = f->pathNode(); node && node->folder()) {
        if (!m_lastPlaced || m_lastPlaced->folder() != node->folder()) {
            m_lastPlaced = f->pathNodeRef();
            m_lastPlacedInScanFolder = node->folder()->hasOneOfPaths(m_scanFolders);
        }
        if (m_lastPlacedInScanFolder)
            m_placedBytesUnderScanFolders += f->fileSize();
    }
    const bool isFolder = fileTypeCategory == Folders;
    if (isFolder) {
        const bool empty = emptyFolderHint ? *emptyFolderHint : ItemMeasurements::isEmptyFolderAtPath(f->filePath());
        if (empty)
            place(EmptyFolders, f);
    }

    const bool hidden = f->fileName().startsWith('.');
    if (!hidden && ItemMeasurements::daysOf(f->lastAccessTime(), now) < m_thresholds.inDays)
        place(Recent, f);
    if (!hidden && ItemMeasurements::daysOf(f->createTime(), now) > m_thresholds.outDays)
        place(OldFiles, f);
    if (!isFolder) {
        if (f->fileSize() > m_thresholds.miniSize)
            place(LargeFiles, f);
        if (f->fileSize() < m_thresholds.smallerSize)
            place(SmallFiles, f);
    }
    return fileTypeCategory;
}

bool CategoryTable::isEmptyInEveryCategory() const
{
    return std::all_of(m_categories.begin(), m_categories.end(),
                       [](const CategoryPtr &c) { return c->contents().empty(); });
}

void CategoryTable::place(qint64 type, const FileRecordPtr &f)
{
    at(type).contents().push_back(f);
    Tally &placed = m_placed[static_cast<std::size_t>(type)];
    ++placed.count;
    placed.bytes += f->fileSize();
}

void CategoryTable::countSizesAsPlaced()
{
    for (std::size_t type = 0; type < m_categories.size(); ++type) {
        Category &category = *m_categories[type];
        const Category &lists = category;
        const Tally &placed = m_placed[type];
        if (lists.contents().size() == placed.count && lists.tempContents().empty())
            category.setCountedSize(placed.bytes);
        else
            category.countSize();
    }
}

void CategoryTable::sortBy(std::vector<FileRecordPtr> &list, qint64 sortKey)
{
    // Sorting a copy of the keys next to each position keeps the comparisons in
    // cache: a list can hold every record of a large scan, and chasing each
    // record for its name costs more than the sort itself.
    struct Entry
    {
        quint64 key;   // the name's first eight bytes, or the size
        quint32 index; // position in list: ties keep their order
    };
    std::vector<Entry> entries(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        quint64 key = 0;
        if (sortKey == 0) {
            key = NamedRecord::bytesAt(list[i]->fileName(), 0);
        } else {
            key = static_cast<quint64>(list[i]->fileSize()) ^ (quint64(1) << 63); // signed order as unsigned
        }
        entries[i] = {key, static_cast<quint32>(i)};
    }
    const auto nameOf = [&list](const Entry &e) {
        const QByteArrayView name = list[e.index]->fileName();
        return std::string_view(name.data(), static_cast<std::size_t>(name.size()));
    };
    if (sortKey == 0) {
        std::sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
            if (a.key != b.key)
                return a.key < b.key;
            const int order = nameOf(a).compare(nameOf(b)); // byte order: capitals first
            return order != 0 ? order < 0 : a.index < b.index;
        });
    } else {
        std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            return a.key != b.key ? a.key > b.key : a.index < b.index; // largest first
        });
    }
    std::vector<FileRecordPtr> sorted;
    sorted.reserve(list.size());
    for (const Entry &e : entries)
        sorted.push_back(std::move(list[e.index]));
    list = std::move(sorted);
}

void CategoryTable::sortAllCategoriesAfterScan(qint64 sortIndex)
{
    if (sortIndex != 0) {
        for (const auto &category : m_categories)
            sortBy(category->contents(), sortIndex);
        return;
    }
    // By name: every placed record sits in exactly one file-type category, so
    // the names are compared once, for all records together, and each list then
    // sorts by the rank that gives. A record is in up to five lists at a time.
    // A large scan's records are shared out between two threads: reading the
    // names is mostly waiting on memory, and the scan has just ended, so the
    // second core is free.
    const PlacedRecords placed(m_categories);
    const std::size_t recordCount = placed.size();
    const bool shared = recordCount >= kSharedSortRecords;
    const std::size_t mid = shared ? recordCount / 2 : recordCount;
    const NameOrder before{placed};

    std::vector<NamedRecord> all(recordCount);
    TwoThreads::run(shared, [&placed, &all, &before, mid](int half) {
        const std::size_t from = half == 0 ? 0 : mid;
        const std::size_t to = half == 0 ? mid : all.size();
        placed.forRange(from, to, [&all](const FileRecord *f, std::size_t position) {
            all[position] = NamedRecord::of(*f, position);
        });
        std::sort(all.begin() + static_cast<std::ptrdiff_t>(from), all.begin() + static_cast<std::ptrdiff_t>(to),
                  before);
    });
    // The halves merge into ranks directly; on a tie the first half's position
    // is lower, so it goes first and ties keep their order.
    quint32 rank = 0;
    for (std::size_t i = 0, j = mid; i < mid || j < recordCount;) {
        const bool takeFirst = j == recordCount || (i < mid && !before(all[j], all[i]));
        placed.at((takeFirst ? all[i++] : all[j++]).position)->setSortRank(rank++);
    }
    std::vector<NamedRecord>().swap(all); // gone before the next buffers: a large scan's peak memory counts

    // Ranks are distinct and below the record count: each list notes where each
    // rank sits, reads its new order off in rank order and moves its entries
    // into place, with no comparisons and no second copy of the list. The
    // lists are split so both threads move about as many entries.
    std::vector<std::size_t> lengths;
    for (const auto &category : m_categories)
        lengths.push_back(category->contents().size());
    const std::array<std::vector<std::size_t>, 2> halves = TwoThreads::halvesByWeight(lengths);
    TwoThreads::run(shared, [this, &halves, recordCount](int half) {
        if (halves[static_cast<std::size_t>(half)].empty())
            return;
        std::vector<quint32> slotOfRank(recordCount); // 1 + index in the list, 0 when absent
        std::vector<quint32> order;                   // new index -> old index
        for (const std::size_t index : halves[static_cast<std::size_t>(half)]) {
            std::vector<FileRecordPtr> &list = m_categories[index]->contents();
            for (std::size_t i = 0; i < list.size(); ++i)
                slotOfRank[list[i]->sortRank()] = static_cast<quint32>(i + 1);
            order.clear();
            for (quint32 &slot : slotOfRank)
                if (slot != 0) {
                    order.push_back(slot - 1);
                    slot = 0;
                }
            applyOrder(list, order);
        }
    });
    // The ranks were of byte order: no one may take them for the natural
    // order the results view ranks names in.
    placed.forRange(0, recordCount, [](FileRecord *f, std::size_t) { f->setSortRank(0); });
}

} // namespace tarnwick
