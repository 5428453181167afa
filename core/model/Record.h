#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

namespace tarnwick {

// Base record of everything the lists show: a title, the name of its icon and a
// check state. Records are shared by std::shared_ptr between the lists that show
// them; they are filled on the scan thread and read on the UI thread only once
// the scan has handed them over.
class Record
{
public:
    Record() = default;
    Record(const QString &title, const QString &attachImage);
    virtual ~Record() = default;

    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;

    qint64 isChecked() const { return m_isChecked; }
    void setIsChecked(qint64 state) { m_isChecked = state; }

    // A scratch mark for one pass over the lists (the result list sets it on
    // the records it is taking out); UI thread.
    bool isMarked() const { return m_marked; }
    void setMarked(bool on) { m_marked = on; }

    // Taken out of the result lists for good (a clean-up removed it; the
    // result list sets it, UI thread): a content search that read the record
    // before leaves it out of its groups without a look at every list.
    bool hasLeftTheResults() const { return m_leftTheResults; }
    void setLeftTheResults() { m_leftTheResults = true; }

    // What the name search of the results learnt about this record's name
    // (ResultSearch reads and writes it, on the UI thread). 0: nothing yet.
    quint32 searchSlot() const { return m_searchSlot; }
    void setSearchSlot(quint32 slot) { m_searchSlot = slot; }

    const QString &title() const { return m_labels ? m_labels->title : noText(); }
    void setTitle(const QString &title) { labels().title = title; }

    // The UI resolves this name to a picture; images never live in core records.
    const QString &attachImage() const { return m_labels ? m_labels->attachImage : noText(); }

private:
    qint64 m_isChecked = 0;
    bool m_marked = false;
    bool m_leftTheResults = false;
    // These sit in the padding after the marks: a record pays nothing for them.
    quint32 m_searchSlot = 0;
    // Categories have a title and an icon name; a scan's file records, of
    // which there may be millions, have neither and pay one pointer for them.
    struct Labels
    {
        QString title;
        QString attachImage;
    };
    Labels &labels()
    {
        if (!m_labels)
            m_labels = std::make_unique<Labels>();
        return *m_labels;
    }
    static const QString &noText()
    {
        static const QString empty;
        return empty;
    }
    std::unique_ptr<Labels> m_labels;
};

} // namespace tarnwick
