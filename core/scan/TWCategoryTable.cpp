#include "TWCategoryTable.h"

#include "FileTypes.h"
#include "TWItemMeasurements.h"
#include "TWMultilingualManager.h"
#include "TWStoreObject.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <string_view>
#include <thread>

namespace {

struct CategoryDef
{
    const char *title;
    const char *icon;
};

constexpr CategoryDef kCategories[TWCategoryTable::Count] = {
    {QT_TRANSLATE_NOOP("Tarnwick", "Images"), "pictures"},
    {QT_TRANSLATE_NOOP("Tarnwick", "Movies"), "movies"},
    {QT_TRANSLATE_NOOP("Tarnwick", "Music"), "audio"},
    {QT_TRANSLATE_NOOP("Tarnwick", "Archives"), "archive"},
    {QT_TRANSLATE_NOOP("Tarnwick", "Folders"), "folders"},
    {QT_TRANSLATE_NOOP("Tarnwick", "PDF Documents"), "pdf"},
    {QT_TRANSLATE_NOOP("Tarnwick", "Other"), "other"},
    {QT_TRANSLATE_NOOP("Tarnwick", "Recent"), "recent"},
    {QT_TRANSLATE_NOOP("Tarnwick", "Old Files"), "older"},
    {QT_TRANSLATE_NOOP("Tarnwick", "Large Files"), "large"},
    {QT_TRANSLATE_NOOP("Tarnwick", "Empty Folders"), "emptyf"},
    {QT_TRANSLATE_NOOP("Tarnwick", "Small Files"), "tiny"},
};

// A record's name as the sort after a scan compares it.
struct NamedRecord
{
    // The name's first sixteen bytes, zero-padded: names hold no NUL byte, so
    // equal keys mean equal names up to there, and only names alike that far
    // need the record again.
    quint64 head = 0;
    quint64 next = 0;
    quint32 position = 0; // ties keep the order of the lists
    KTFileobj *record = nullptr;

    static quint64 bytesAt(QByteArrayView name, qsizetype from)
    {
        quint64 key = 0;
        for (qsizetype b = from; b < from + 8; ++b)
            key = (key << 8) | (b < name.size() ? static_cast<unsigned char>(name[b]) : 0u);
        return key;
    }

    static NamedRecord of(KTFileobj *record, quint32 position)
    {
        const QByteArrayView name = record->fileName();
        return {bytesAt(name, 0), bytesAt(name, 8), position, record};
    }

    std::string_view rest() const
    {
        const QByteArrayView name = record->fileName();
        const qsizetype skip = std::min<qsizetype>(16, name.size());
        return std::string_view(name.data() + skip, static_cast<std::size_t>(name.size() - skip));
    }

    static bool before(const NamedRecord &a, const NamedRecord &b)
    {
        if (a.head != b.head)
            return a.head < b.head;
        if (a.next != b.next)
            return a.next < b.next;
        // A zero last byte means a name shorter than sixteen: nothing past the key.
        if ((a.next & 0xff) != 0)
            if (const int order = a.rest().compare(b.rest()))
                return order < 0;
        return a.position < b.position;
    }
};

// Runs work(0) and work(1), at the same time when shared.
template <typename Work>
void onTwoThreads(bool shared, Work &&work)
{
    if (!shared) {
        work(0);
        work(1);
        return;
    }
    std::jthread helper([&work] { work(1); });
    work(0);
}

} // namespace

const char *TWCategoryTable::titleKey(qint64 type)
{
    return kCategories[type].title;
}

const char *TWCategoryTable::iconName(qint64 type)
{
    return kCategories[type].icon;
}

void TWCategoryTable::init_categroys()
{
    _categorys.clear();
    for (qint64 type = 0; type < Count; ++type) {
        auto category = std::make_shared<KTCategoryObj>(
            TWMultilingualManager::LocalizedString(kCategories[type].title), QString::fromLatin1(kCategories[type].icon));
        category->setCotentType(type);
        _categorys.push_back(std::move(category));
    }
}

qint64 TWCategoryTable::apeendFile(const KTFileobjPtr &f, const QDateTime &now, std::optional<bool> emptyFolderHint)
{
    if (f->fileName() == ".DS_Store")
        return -1;

    const QByteArray type = f->fileType();
    qint64 fileTypeCategory = Other;
    if (FileTypes::conformsTo(type, FileTypes::Family::Image)) {
        fileTypeCategory = Images;
    } else if (FileTypes::conformsTo(type, FileTypes::Family::Movie)) {
        fileTypeCategory = Movies;
    } else if (FileTypes::conformsTo(type, FileTypes::Family::Audio)) {
        fileTypeCategory = Music;
    } else if (FileTypes::conformsTo(type, FileTypes::Family::Archive)) {
        fileTypeCategory = Archives;
    } else if (FileTypes::isFolderType(type)) {
        if (std::find(_scanFolders.begin(), _scanFolders.end(), f->filePath()) != _scanFolders.end())
            return -1;
        fileTypeCategory = Folders;
    } else if (FileTypes::isPdfType(type)) {
        fileTypeCategory = PDFDocuments;
    }
    at(fileTypeCategory).contents().push_back(f);
    const bool isFolder = fileTypeCategory == Folders;
    if (isFolder) {
        const bool empty = emptyFolderHint ? *emptyFolderHint : TWItemMeasurements::isEmptyFolderAtPath(f->filePath());
        if (empty)
            at(EmptyFolders).contents().push_back(f);
    }

    const auto settings = TWStoreObject::store();
    const bool hidden = f->fileName().startsWith('.');
    if (!hidden && TWItemMeasurements::daysOf(f->lassAccessTime(), now) < settings->inDays())
        at(Recent).contents().push_back(f);
    if (!hidden && TWItemMeasurements::daysOf(f->createTime(), now) > settings->outDays())
        at(OldFiles).contents().push_back(f);
    if (!isFolder) {
        if (f->fileSize() > settings->miniSize())
            at(LargeFiles).contents().push_back(f);
        if (f->fileSize() < settings->smallerSize())
            at(SmallFiles).contents().push_back(f);
    }
    return fileTypeCategory;
}

bool TWCategoryTable::isEmptyConentForALLFeatures() const
{
    return std::all_of(_categorys.begin(), _categorys.end(),
                       [](const KTCategoryObjPtr &c) { return c->contents().empty(); });
}

void TWCategoryTable::reSetAll()
{
    for (const auto &category : _categorys)
        category->reSet();
}

void TWCategoryTable::sortBy(std::vector<KTFileobjPtr> &list, qint64 sortKey)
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
            const QByteArrayView name = list[i]->fileName();
            for (qsizetype b = 0; b < 8; ++b)
                key = (key << 8) | (b < name.size() ? static_cast<unsigned char>(name[b]) : 0u);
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
    std::vector<KTFileobjPtr> sorted;
    sorted.reserve(list.size());
    for (const Entry &e : entries)
        sorted.push_back(std::move(list[e.index]));
    list = std::move(sorted);
}

void TWCategoryTable::sortAllCategoriesAfterScan(qint64 sortIndex)
{
    if (sortIndex != 0) {
        for (const auto &category : _categorys)
            sortBy(category->contents(), sortIndex);
        return;
    }
    // By name: every placed record sits in exactly one file-type category, so
    // the names are compared once, for all records together, and each list then
    // sorts by the rank that gives. A record is in up to five lists at a time.
    // A large scan's records are shared out between two threads: reading the
    // names is mostly waiting on memory, and the scan has just ended, so the
    // second core is free.
    std::size_t recordCount = 0;
    for (qint64 type = Images; type <= Other; ++type)
        recordCount += at(type).contents().size();
    const bool shared = recordCount >= kSharedSortRecords;
    const std::size_t mid = shared ? recordCount / 2 : recordCount;

    std::vector<NamedRecord> all(recordCount);
    onTwoThreads(shared, [this, &all, mid](int half) {
        const std::size_t from = half == 0 ? 0 : mid;
        const std::size_t to = half == 0 ? mid : all.size();
        std::size_t index = 0;
        for (qint64 type = Images; type <= Other && index < to; ++type) {
            const std::vector<KTFileobjPtr> &list = at(type).contents();
            if (index + list.size() <= from) {
                index += list.size();
                continue;
            }
            for (std::size_t i = from > index ? from - index : 0; i < list.size() && index + i < to; ++i)
                all[index + i] = NamedRecord::of(list[i].get(), static_cast<quint32>(index + i));
            index += list.size();
        }
        std::sort(all.begin() + static_cast<std::ptrdiff_t>(from), all.begin() + static_cast<std::ptrdiff_t>(to),
                  NamedRecord::before);
    });
    // The halves merge into ranks directly; on a tie the first half's position
    // is lower, so it goes first and ties keep their order.
    quint32 rank = 0;
    for (std::size_t i = 0, j = mid; i < mid || j < recordCount;) {
        const bool takeFirst = j == recordCount || (i < mid && !NamedRecord::before(all[j], all[i]));
        (takeFirst ? all[i++] : all[j++]).record->setSortRank(rank++);
    }
    std::vector<NamedRecord>().swap(all); // gone before the next buffers: a large scan's peak memory counts

    // Ranks are distinct and below the record count: each list drops its records
    // into their rank's slot and picks them up in order, with no comparisons.
    // The lists are split so both threads move about as many entries.
    std::size_t entries = 0;
    for (const auto &category : _categorys)
        entries += category->contents().size();
    std::array<std::vector<KTCategoryObj *>, 2> halves;
    std::size_t firstHalfEntries = 0;
    for (const auto &category : _categorys) {
        const bool first = !shared || firstHalfEntries < entries / 2;
        if (first)
            firstHalfEntries += category->contents().size();
        halves[first ? 0 : 1].push_back(category.get());
    }
    onTwoThreads(shared, [&halves, recordCount](int half) {
        if (halves[static_cast<std::size_t>(half)].empty())
            return;
        std::vector<KTFileobjPtr> byRank(recordCount);
        for (KTCategoryObj *category : halves[static_cast<std::size_t>(half)]) {
            std::vector<KTFileobjPtr> &list = category->contents();
            for (KTFileobjPtr &f : list) {
                const quint32 rank = f->sortRank();
                byRank[rank] = std::move(f);
            }
            std::size_t next = 0;
            for (KTFileobjPtr &slot : byRank)
                if (slot)
                    list[next++] = std::move(slot);
        }
    });
}
