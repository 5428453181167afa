/*
 * Builds, stores and checks the record of one granted item. create takes the item's device, inode
 * and kind at grant time. toJson and fromJson move that record to and from the defaults. resolve
 * later compares the same item status against the record to decide whether the grant still applies
 * and whether it is stale.
 */
#include "access/GrantRecord.h"

#include "access/PathUrl.h"
#include "fileops/ItemStatus.h"
#include "fileops/PathNames.h"

#include <QJsonObject>

namespace tarnwick {

namespace {

// A path that realpath gives back unchanged has no link in any component.
bool isRealPath(const QByteArray &path)
{
    const std::optional<QByteArray> real = PathNames::resolved(path);
    return real && *real == path;
}

} // namespace

std::optional<GrantRecord> GrantRecord::create(const QByteArray &path)
{
    // A relative path is refused before any lookup, so a record always holds an absolute path.
    if (!path.startsWith('/') || !isRealPath(path))
        return std::nullopt;
    const ItemStatus status = ItemStatus::ofPath(path);
    // A failed status or a link at the final component gives no record, even though the path
    // itself resolved.
    if (!status.ok() || status.isSymlink())
        return std::nullopt;
    GrantRecord bookmark;
    bookmark.m_path = path;
    bookmark.m_device = status.device;
    bookmark.m_inode = status.inode;
    bookmark.m_folder = status.isFolder();
    return bookmark;
}

std::optional<GrantRecord> GrantRecord::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    bool deviceOk = false;
    bool inodeOk = false;
    GrantRecord bookmark;
    // StrictMode plus pathOf turn a malformed, non-file or host-bearing URL into an empty path,
    // which is rejected below.
    bookmark.m_path = PathUrl::pathOf(QUrl(object.value(QLatin1String("url")).toString(), QUrl::StrictMode));
    // A missing or non-numeric string fails toULongLong, so a record lacking device or inode is
    // rejected.
    bookmark.m_device = object.value(QLatin1String("device")).toString().toULongLong(&deviceOk);
    bookmark.m_inode = object.value(QLatin1String("inode")).toString().toULongLong(&inodeOk);
    // A missing "folder" reads as false, so such a record is treated as a file.
    bookmark.m_folder = object.value(QLatin1String("folder")).toBool();
    if (bookmark.m_path.isEmpty() || !deviceOk || !inodeOk)
        return std::nullopt;
    return bookmark;
}

QJsonValue GrantRecord::toJson() const
{
    QJsonObject object;
    // The folder flag decides the trailing slash, so the stored URL matches the store's key form.
    object.insert(QLatin1String("url"), PathUrl::fromPath(m_path, m_folder).toString(QUrl::FullyEncoded));
    object.insert(QLatin1String("device"), QString::number(m_device));
    object.insert(QLatin1String("inode"), QString::number(m_inode));
    object.insert(QLatin1String("folder"), m_folder);
    return object;
}

std::optional<QByteArray> GrantRecord::resolve(bool *isStale) const
{
    if (isStale)
        *isStale = false;
    // A link swapped in anywhere along the path would lead somewhere the user
    // never chose, so it does not resolve at all rather than resolve stale.
    if (!isRealPath(m_path))
        return std::nullopt;
    const ItemStatus status = ItemStatus::ofPath(m_path);
    if (!status.ok() || status.isSymlink() || status.isFolder() != m_folder)
        return std::nullopt;
    if (isStale)
        *isStale = status.device != m_device || status.inode != m_inode;
    return m_path;
}

} // namespace tarnwick
