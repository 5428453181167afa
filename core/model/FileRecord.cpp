/*
 * Decodes a record's raw name and path bytes into text, for display only.
 */
#include "model/FileRecord.h"

#include <QFile>

namespace tarnwick {

QString FileRecord::displayName() const
{
    return QFile::decodeName(fileName().toByteArray());
}

QString FileRecord::displayPath() const
{
    return QFile::decodeName(filePath());
}

} // namespace tarnwick
