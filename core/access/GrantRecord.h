#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QtGlobal>

#include <optional>

namespace tarnwick {

// The stored form of one folder grant: the granted item's real path with the
// device and inode it had when the grant was given. Kept in the user defaults
// as a JSON object
//   {"url": "file:///home/u/Downloads/", "device": "2049", "inode": "131074",
//    "folder": true}
// with the numbers as decimal strings (a JSON number cannot hold every 64-bit
// value) and the path as a percent-encoded file URL (raw bytes survive).
// A plain value; any thread.
class GrantRecord
{
public:
    // The grant of the item at path, which must already be normalised (no
    // links anywhere in it); nothing when no such item exists.
    static std::optional<GrantRecord> create(const QByteArray &path);
    static std::optional<GrantRecord> fromJson(const QJsonValue &value);
    QJsonValue toJson() const;

    // The granted path when it still names a real item of the same kind, with
    // isStale set when that item is no longer the one granted (another item
    // with the same path). Nothing when the path is missing, now runs through
    // a symbolic link, or holds a folder where a file was granted or back.
    std::optional<QByteArray> resolve(bool *isStale) const;

    QByteArray path() const { return m_path; }
    quint64 device() const { return m_device; }
    quint64 inode() const { return m_inode; }
    bool isFolder() const { return m_folder; }

    bool operator==(const GrantRecord &other) const = default;

private:
    QByteArray m_path;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    bool m_folder = false;
};

} // namespace tarnwick
