#pragma once

#include "model/PathNode.h"
#include "model/Record.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <cstring>
#include <limits>
#include <memory>
#include <optional>

namespace tarnwick {

class FileRecord;
using FileRecordPtr = std::shared_ptr<FileRecord>;

// One item found by a scan: a file, a folder or a symbolic link. The same
// instance is listed by its file-type category and by every smart group that
// takes it, so a change made through one list shows in all of them. Made and
// filled on the scan thread; read on the UI thread after the scan hands over.
// Paths and names stay raw bytes so names that are not UTF-8 survive untouched;
// the path is kept as a path node shared with the other items of its folder,
// so the records of a deep tree take memory in proportion to its size.
class FileRecord : public Record
{
public:
    static FileRecordPtr create() { return std::make_shared<FileRecord>(); }

    // The last component of filePath, extension included. A view into the
    // record's path node rather than a copy: a scan holds one record per item.
    QByteArrayView fileName() const { return m_path ? m_path->lastName() : QByteArrayView(); }
    // The whole path, put together from the path nodes on each call: keep it
    // for an item in hand, and ask pathNode() where many records are looked at.
    QByteArray filePath() const { return m_path ? m_path->path() : QByteArray(); }
    void setFilePath(const QByteArray &path) { m_path = PathNode::ofPath(path); }
    // The record's place in its scan's tree: the records of one folder share
    // the folder's node.
    const PathNode *pathNode() const { return m_path.get(); }
    // A reference of the caller's to that node: immutable, so another thread
    // may read the path through it while the record changes.
    PathNode::Ref pathNodeRef() const { return m_path; }
    void setPathNode(PathNode::Ref node) { m_path = std::move(node); }
    // For display only: the bytes decoded the way the file system names them.
    QString displayName() const;
    QString displayPath() const;

    const QDateTime &createTime() const { return m_createTime; }
    void setCreateTime(const QDateTime &when) { m_createTime = when; }
    const QDateTime &lastAccessTime() const { return m_lastAccessTime; }
    void setLastAccessTime(const QDateTime &when) { m_lastAccessTime = when; }

    // Place of the record in the natural name order of its scan's records,
    // from 1 (0: not ranked), set by NameRanks, so that every list sorts by
    // numbers.
    quint32 sortRank() const { return m_sortRank; }
    void setSortRank(quint32 rank) { m_sortRank = rank; }

    // A symbolic link, listed as itself: its size is the link's own, and
    // removing it never touches what it points to.
    bool isLink() const { return m_isLink; }
    void setIsLink(bool on) { m_isLink = on; }

    qint64 fileSize() const { return m_fileSize; }
    void setFileSize(qint64 bytes) { m_fileSize = bytes; }

    // The item's identity as the scan saw it: removal and move act only on
    // an item that still has this device and inode.
    quint64 device() const { return m_device; }
    void setDevice(quint64 device) { m_device = device; }
    quint64 inode() const { return m_inode; }
    void setInode(quint64 inode) { m_inode = inode; }
    // With device and inode, what tells the scanned item from a newer one
    // that got its inode number: its birth time where the file system keeps
    // one, else its change time (ns since the epoch).
    std::optional<qint64> birthTimeNs() const
    {
        return m_birthTimeNs == kNoBirthTime ? std::nullopt : std::optional<qint64>(m_birthTimeNs);
    }
    // A birth time held at the lowest qint64 reads as none: then the change
    // time alone tells the items apart.
    void setBirthTimeNs(std::optional<qint64> ns) { m_birthTimeNs = ns.value_or(kNoBirthTime); }
    qint64 changeTimeNs() const { return m_changeTimeNs; }
    void setChangeTimeNs(qint64 ns) { m_changeTimeNs = ns; }

    // MIME type name ("image/jpeg", "inode/directory").
    QByteArray fileType() const { return QByteArray::fromRawData(m_fileType, qsizetype(std::strlen(m_fileType))); }
    // Takes a name that lives as long as the process and is kept, not copied:
    // FileTypes::internType() gives one. A string of the caller's would not
    // outlive the record, so none is taken.
    void setFileType(const char *internedType) { m_fileType = internedType ? internedType : ""; }
    void setFileType(const QByteArray &) = delete;
    void setFileType(QByteArrayView) = delete;

private:
    PathNode::Ref m_path;
    quint32 m_sortRank = 0;
    // In the padding after the rank: a record pays nothing for it.
    bool m_isLink = false;
    QDateTime m_createTime;
    QDateTime m_lastAccessTime;
    qint64 m_fileSize = 0;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    // No flag beside it: a scan holds one record per item.
    static constexpr qint64 kNoBirthTime = std::numeric_limits<qint64>::min();
    qint64 m_birthTimeNs = kNoBirthTime;
    qint64 m_changeTimeNs = 0;
    // Shared, process-long type name: a record pays a pointer, not a string.
    const char *m_fileType = "";
};

} // namespace tarnwick
