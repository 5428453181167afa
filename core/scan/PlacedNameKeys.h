#pragma once

#include "model/FileRecord.h"
#include "model/FileTypeTable.h"
#include "support/NameCollator.h"

#include <QByteArray>

#include <array>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnwick {

// The natural-order collation keys of the names a scan places, made as each
// record is placed, so that the ranking after the walk (NameRanks) finds them
// made: the placing keeps pace with the walk with time to spare, and the keys
// are most of what a ranking costs. Kept per file-type list, in the order the
// records went into it, beside the record each is of, so that a list changed
// since is seen and its keys are not used. Made and filled by the scan job on
// its thread, read there after the walk.
class PlacedNameKeys
{
public:
    struct Key
    {
        quint64 head = 0; // the key's first sixteen bytes (NameCollator::bytesAt)
        quint64 next = 0;
        std::size_t offset = 0; // in bytes()
        std::size_t length = 0;
    };

    // localeName: the collation's locale (NameRanks::collationLocale).
    explicit PlacedNameKeys(const QByteArray &localeName)
        : m_localeName(localeName)
        , m_collator(localeName)
    {
    }

    const QByteArray &localeName() const { return m_localeName; }

    // Makes the key of a record just appended to the file-type list fileType.
    void add(const FileRecord *record, qint64 fileType);
    // The walk has ended: what only the making needed goes.
    void finish();

    // The key of entry index of fileType's list when record is the one
    // placed there, else null.
    const Key *keyOf(qint64 fileType, std::size_t index, const FileRecord *record) const
    {
        const auto &placed = m_placed[std::size_t(fileType)];
        return index < placed.size() && placed[index].record == record ? &placed[index].key : nullptr;
    }
    const std::vector<quint8> &bytes() const { return m_bytes; }

private:
    struct Placed
    {
        const FileRecord *record;
        Key key;
    };

    QByteArray m_localeName;
    NameCollator m_collator;
    std::vector<quint8> m_bytes;
    std::array<std::vector<Placed>, FileTypeTable::kFileTypeCount> m_placed;
    // Names repeat (README, index.html, copies in several folders): each
    // name's key is made once. The names are the records' own bytes, which
    // the table keeps while the scan runs.
    std::unordered_map<std::string_view, Key> m_keyOfName;
};

} // namespace tarnwick
