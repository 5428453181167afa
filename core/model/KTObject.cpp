/*
 * Keeps the title and image name together in one heap-held Labels value.
 */
#include "model/KTObject.h"

KTObject::KTObject(const QString &title, const QString &attachImage)
    : m_labels(std::make_unique<Labels>(Labels{title, attachImage}))
{
}
