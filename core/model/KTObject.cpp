#include "model/KTObject.h"

KTObject::KTObject(const QString &title, const QString &attachImage)
    : m_title(title)
    , m_attachImage(attachImage)
{
}
