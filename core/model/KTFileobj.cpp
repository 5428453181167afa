#include "KTFileobj.h"

#include "TWTextFormat.h"

#include <QFile>

KTFileobj::KTFileobj()
{
    setIsNeedChangeGroupOrSuperState(true);
    setIsNeedChangeSubGroupsOrChirenState(true);
}

QString KTFileobj::displayName() const
{
    return QFile::decodeName(m_fileName);
}

QString KTFileobj::displayPath() const
{
    return QFile::decodeName(m_filePath);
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

void KTFileobj::addChilren(const KTFileobjPtr &child)
{
    if (!child)
        return;
    m_chilren.push_back(child);
    child->m_superObj = weak_from_this();
}

void KTFileobj::addChilrens(const std::vector<KTFileobjPtr> &children)
{
    for (const auto &child : children)
        addChilren(child);
}
