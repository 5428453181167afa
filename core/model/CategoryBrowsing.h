#pragma once

#include "model/Record.h"

#include <QString>

namespace tarnwick {

// Browsing state of one category: its sort key, search text and the progress of
// a deletion running over it. Owned by its Category; UI thread only.
class CategoryBrowsing : public Record
{
public:
    CategoryBrowsing() { reset(); }

    void reset();

    qint32 sort() const { return m_sort; }
    void setSort(qint32 key) { m_sort = key; }
    bool isDeleting() const { return m_isDeleting; }
    void setIsDeleting(bool on) { m_isDeleting = on; }
    float progress() const { return m_progress; }
    void setProgress(float value) { m_progress = value; }
    const QString &keyWord() const { return m_keyWord; }
    void setKeyWord(const QString &text) { m_keyWord = text; }

private:
    qint32 m_sort = 0;
    bool m_isDeleting = false;
    float m_progress = 0.0f;
    QString m_keyWord;
};

} // namespace tarnwick
