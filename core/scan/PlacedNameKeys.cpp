/*
 * Makes each record's collation key only the first time its name is seen, appending the key bytes
 * to one shared buffer, and records per file-type list which record got which key; finish drops
 * the name map.
 */
#include "scan/PlacedNameKeys.h"

namespace tarnwick {

void PlacedNameKeys::add(const FileRecord *record, qint64 fileType)
{
    const QByteArrayView name = record->fileName();
    const auto [known, isNew] = m_keyOfName.try_emplace(std::string_view(name.data(), std::size_t(name.size())));
    Key &key = known->second;
    if (isNew) {
        key.offset = m_bytes.size();
        key.length = m_collator.appendKey(name, m_bytes);
        key.head = NameCollator::bytesAt(m_bytes.data() + key.offset, key.length, 0);
        key.next = NameCollator::bytesAt(m_bytes.data() + key.offset, key.length, 8);
    }
    m_placed[std::size_t(fileType)].push_back({record, key});
}

void PlacedNameKeys::finish()
{
    // Swapping with an empty map frees its buckets, which clear() may keep allocated.
    std::unordered_map<std::string_view, Key>().swap(m_keyOfName);
}

} // namespace tarnwick
