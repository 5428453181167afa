#include "model/KTFileobj.h"

#include "platform/FileTypes.h"

#include "support/TWTextFormat.h"

#include <QFile>

QString KTFileobj::displayName() const
{
    return QFile::decodeName(fileName().toByteArray());
}

QString KTFileobj::displayPath() const
{
    return QFile::decodeName(filePath());
}

QString KTFileobj::info() const
{
    return TWTextFormat::fileInfoLine(m_fileSize, m_createTime);
}

QString KTFileobj::info(const QString &languageFlag) const
{
    return TWTextFormat::fileInfoLine(m_fileSize, m_createTime, languageFlag);
}

QString KTFileobj::infoSpecail() const
{
    return TWTextFormat::fileInfoLine(m_fileSize, m_lassAccessTime);
}

QString KTFileobj::infoSpecail(const QString &languageFlag) const
{
    return TWTextFormat::fileInfoLine(m_fileSize, m_lassAccessTime, languageFlag);
}

void KTFileobj::setFileType(QByteArrayView type)
{
    m_fileType = FileTypes::internType(type);
}
