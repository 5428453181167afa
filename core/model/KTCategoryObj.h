#pragma once

#include "model/KTFileobj.h"
#include "model/KTObject.h"
#include "model/TWConf.h"

#include <memory>
#include <vector>

class KTCategoryObj;
using KTCategoryObjPtr = std::shared_ptr<KTCategoryObj>;

// One entry of the category table: the records it lists, the records its search
// hides and its browsing state. The table owns its twelve categories for the
// whole run; the scan thread fills the lists, the UI thread reads them after the
// scan hands them over.
class KTCategoryObj : public KTObject
{
public:
    KTCategoryObj(const QString &title, const QString &attachImage);

    TWConf &conf() { return m_conf; }
    const TWConf &conf() const { return m_conf; }

    std::vector<KTFileobjPtr> &contents() { return m_contents; }
    const std::vector<KTFileobjPtr> &contents() const { return m_contents; }
    std::vector<KTFileobjPtr> &tempContents() { return m_tempContents; }
    const std::vector<KTFileobjPtr> &tempContents() const { return m_tempContents; }

    qint64 cotentType() const { return m_cotentType; }
    void setCotentType(qint64 type) { m_cotentType = type; }

    // Bytes of the listed records; what a search hides does not count.
    qint64 size() const;
    // Drops every record, listed or hidden, and clears the browsing state, so
    // nothing of an earlier scan can come back through a later search.
    void reSet();

private:
    TWConf m_conf;
    std::vector<KTFileobjPtr> m_contents;
    std::vector<KTFileobjPtr> m_tempContents;
    qint64 m_cotentType = 0;
};
