/*
 * Sums the sizes of a category's listed records, and empties its lists and browsing state.
 */
#include "model/KTCategoryObj.h"

KTCategoryObj::KTCategoryObj(const QString &title, const QString &attachImage)
    : KTObject(title, attachImage)
{
}

qint64 KTCategoryObj::size() const
{
    // Summed on each call; an empty list gives 0.
    qint64 total = 0;
    for (const auto &record : m_contents)
        total += record->fileSize();
    return total;
}

void KTCategoryObj::reSet()
{
    m_contents.clear();
    m_tempContents.clear();
    m_conf.reset();
}
