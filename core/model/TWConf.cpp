/*
 * Returns the sort, deletion flag, progress and keyword to their starting values.
 */
#include "model/TWConf.h"

void TWConf::reset()
{
    m_sort = 0;
    m_isDeleting = false;
    m_progress = 0.0f;
    m_keyWord = QStringLiteral("");
}
