/*
 * Restores the default sort, no deletion, zero progress and empty search text.
 */
#include "model/CategoryBrowsing.h"

namespace tarnwick {

void CategoryBrowsing::reset()
{
    m_sort = 0;
    m_isDeleting = false;
    m_progress = 0.0f;
    m_keyWord = QStringLiteral("");
}

} // namespace tarnwick
