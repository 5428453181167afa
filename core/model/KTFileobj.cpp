#include "model/KTFileobj.h"

#include "platform/FileTypes.h"

#include "support/TWTextFormat.h"

#include <QFile>

KTFileobj::KTFileobj()
{
    setIsNeedChangeGroupOrSuperState(true);
    setIsNeedChangeSubGroupsOrChirenState(true);
}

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

std::shared_ptr<KTFileobj> KTFileobj::superObj() const
{
    return m_tree ? m_tree->superObj.lock() : nullptr;
}

const std::vector<KTFileobjPtr> &KTFileobj::chilren() const
{
    static const std::vector<KTFileobjPtr> none;
    return m_tree ? m_tree->chilren : none;
}

void KTFileobj::addChilren(const KTFileobjPtr &child)
{
    if (!child)
        return;
    if (!m_tree)
        m_tree = std::make_unique<TreeLinks>();
    m_tree->chilren.push_back(child);
    if (!child->m_tree)
        child->m_tree = std::make_unique<TreeLinks>();
    child->m_tree->superObj = weak_from_this();
}

void KTFileobj::addChilrens(const std::vector<KTFileobjPtr> &children)
{
    for (const auto &child : children)
        addChilren(child);
}

void KTFileobj::setIsChecked(qint64 state)
{
    KTObject::setIsChecked(state);
    if (isNeedChangeSubGroupsOrChirenState())
        for (const auto &child : chilren())
            child->setIsChecked(state != 0 ? 1 : 0);
    if (!isNeedChangeGroupOrSuperState())
        return;
    // This application makes no group records, so only a parent recomputes.
    const KTFileobjPtr parent = superObj();
    if (!parent || parent->chilren().empty())
        return;
    qint64 checked = 0;
    qint64 unchecked = 0;
    bool mixed = false;
    for (const auto &child : parent->chilren()) {
        if (child->isChecked() == 1) {
            ++checked;
        } else if (child->isChecked() == 0) {
            ++unchecked;
        } else {
            mixed = true;
            break;
        }
        if (checked > 0 && unchecked > 0)
            break;
    }
    // The parent's new state must not flow back down over its children's own.
    const bool down = parent->isNeedChangeSubGroupsOrChirenState();
    parent->setIsNeedChangeSubGroupsOrChirenState(false);
    parent->setIsChecked(mixed || (checked > 0 && unchecked > 0) ? -1 : checked > 0 ? 1 : 0);
    parent->setIsNeedChangeSubGroupsOrChirenState(down);
}
