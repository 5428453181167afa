#include "TWCategoryTable.h"

#include "FileTypes.h"
#include "TWItemMeasurements.h"
#include "TWMultilingualManager.h"
#include "TWStoreObject.h"

#include <QtGlobal>

#include <algorithm>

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

bool TWCategoryTable::apeendFile(const KTFileobjPtr &f, const QDateTime &now, std::optional<bool> emptyFolderHint)
{
    if (f->fileName() == ".DS_Store")
        return false;

    const QByteArray &type = f->fileType();
    bool isFolder = false;
    if (FileTypes::conformsTo(type, FileTypes::Family::Image)) {
        at(Images).contents().push_back(f);
    } else if (FileTypes::conformsTo(type, FileTypes::Family::Movie)) {
        at(Movies).contents().push_back(f);
    } else if (FileTypes::conformsTo(type, FileTypes::Family::Audio)) {
        at(Music).contents().push_back(f);
    } else if (FileTypes::conformsTo(type, FileTypes::Family::Archive)) {
        at(Archives).contents().push_back(f);
    } else if (FileTypes::isFolderType(type)) {
        if (std::find(_scanFolders.begin(), _scanFolders.end(), f->filePath()) != _scanFolders.end())
            return false;
        at(Folders).contents().push_back(f);
        const bool empty = emptyFolderHint ? *emptyFolderHint : TWItemMeasurements::isEmptyFolderAtPath(f->filePath());
        if (empty)
            at(EmptyFolders).contents().push_back(f);
        isFolder = true;
    } else if (FileTypes::isPdfType(type)) {
        at(PDFDocuments).contents().push_back(f);
    } else {
        at(Other).contents().push_back(f);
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
    return true;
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
    if (sortKey == 0) {
        std::stable_sort(list.begin(), list.end(),
                         [](const KTFileobjPtr &a, const KTFileobjPtr &b) { return a->fileName() < b->fileName(); });
    } else {
        std::stable_sort(list.begin(), list.end(),
                         [](const KTFileobjPtr &a, const KTFileobjPtr &b) { return a->fileSize() > b->fileSize(); });
    }
}

void TWCategoryTable::sortAllCategoriesAfterScan(qint64 sortIndex)
{
    for (const auto &category : _categorys)
        sortBy(category->contents(), sortIndex);
}
