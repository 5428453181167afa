/*
 * Decodes the object's raw name and path bytes into text for display.
 */
#include "model/KTFileobj.h"

#include <QFile>

QString KTFileobj::displayName() const
{
    return QFile::decodeName(fileName().toByteArray());
}

QString KTFileobj::displayPath() const
{
    return QFile::decodeName(filePath());
}
