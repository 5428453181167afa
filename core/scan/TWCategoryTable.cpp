#include "TWCategoryTable.h"

#include "FileTypes.h"
#include "TWItemMeasurements.h"
#include "TWMultilingualManager.h"
#include "TWStoreObject.h"

#include <QtGlobal>

#include <algorithm>
#include <string_view>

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
    struct Named
    {
        quint64 prefix; // first eight bytes of the name, for most comparisons
        std::string_view rest; // the name past those bytes
        quint32 position;      // ties keep the order of the lists
        KTFileobj *record;
    };
    std::vector<Named> all;
    std::size_t placed = 0;
    for (qint64 type = Images; type <= Other; ++type)
        placed += at(type).contents().size();
    all.reserve(placed);
    for (qint64 type = Images; type <= Other; ++type)
        for (const KTFileobjPtr &f : at(type).contents()) {
            const QByteArrayView name = f->fileName();
            quint64 prefix = 0;
            for (qsizetype b = 0; b < 8; ++b)
                prefix = (prefix << 8) | (b < name.size() ? static_cast<unsigned char>(name[b]) : 0u);
            // Names hold no NUL byte, so equal prefixes mean equal first eight bytes.
            const std::size_t skip = std::min<std::size_t>(8, static_cast<std::size_t>(name.size()));
            all.push_back({prefix,
                           std::string_view(name.data() + skip, static_cast<std::size_t>(name.size()) - skip),
                           static_cast<quint32>(all.size()), f.get()});
        }
    std::sort(all.begin(), all.end(), [](const Named &a, const Named &b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        if (const int order = a.rest.compare(b.rest))
            return order < 0;
        return a.position < b.position;
    });
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i].record->setSortRank(static_cast<quint32>(i));
    const std::size_t recordCount = all.size();
    std::vector<Named>().swap(all); // gone before the next buffer: a large scan's peak memory counts

    // Ranks are distinct and below the record count: each list drops its records
    // into their rank's slot and picks them up in order, with no comparisons.
    std::vector<KTFileobjPtr> byRank(recordCount);
    for (const auto &category : _categorys) {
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
}
