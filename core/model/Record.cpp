/*
 * Constructs a record with its labels block allocated up front.
 */
#include "model/Record.h"

namespace tarnwick {

Record::Record(const QString &title, const QString &attachImage)
    : m_labels(std::make_unique<Labels>(Labels{title, attachImage}))
{
}

} // namespace tarnwick
