/*
 * Answers a category's size from the count held since hand-over, or else by summing its listed
 * records on each call; reSet drops that count along with every record and the browsing state.
 */
#include "model/Category.h"

namespace tarnwick {

Category::Category(const QString &title, const QString &attachImage)
    : Record(title, attachImage)
{
}

qint64 Category::size() const
{
    return m_countedSize ? *m_countedSize : sizeOfContents();
}

qint64 Category::sizeOfContents() const
{
    qint64 total = 0;
    for (const auto &record : m_contents)
        total += record->fileSize();
    return total;
}

void Category::reSet()
{
    m_countedSize.reset();
    m_contents.clear();
    m_tempContents.clear();
    m_browsing.reset();
}

} // namespace tarnwick
