#include "results/ListOrder.h"

#include "results/NameRanks.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>

namespace tarnwick {

namespace {

constexpr quint64 kSignBit = quint64(1) << 63;

// Oldest first; a record without a date after every dated one.
quint64 dateKey(const QDateTime &when)
{
    return when.isValid() ? quint64(when.toMSecsSinceEpoch()) ^ kSignBit : std::numeric_limits<quint64>::max();
}

// The places of a list's MIME type names in byte order, by the interned
// name a record points to; the same text under two pointers shares a place.
class KindPlaces
{
public:
    explicit KindPlaces(const std::vector<FileRecordPtr> &list)
    {
        for (const FileRecordPtr &record : list)
            m_places.emplace(record->fileType().constData(), 0);
        std::vector<const char *> names;
        names.reserve(m_places.size());
        for (const auto &entry : m_places)
            names.push_back(entry.first);
        const auto textOrder = [](const char *a, const char *b) { return std::strcmp(a, b) < 0; };
        std::sort(names.begin(), names.end(), textOrder);
        quint64 place = 0;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i > 0 && textOrder(names[i - 1], names[i]))
                ++place;
            m_places[names[i]] = place;
        }
    }

    quint64 of(const FileRecord &record) const { return m_places.at(record.fileType().constData()); }

private:
    std::unordered_map<const char *, quint64> m_places;
};

} // namespace

void ListOrder::arrangeTable(CategoryTable &table, const SortKey::PerCategory &keys, const QLocale &locale)
{
    NameRanks::rankTable(table, locale);
    for (std::size_t type = 0; type < table.categories().size() && type < keys.size(); ++type)
        sortRanked(table.categories()[type]->contents(), keys[type]);
}

void ListOrder::sortRanked(std::vector<FileRecordPtr> &list, qint64 key)
{
    std::vector<quint32> ranks(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        ranks[i] = list[i]->sortRank();
    sortByRanks(list, key, ranks);
}

void ListOrder::sortByRanks(std::vector<FileRecordPtr> &list, qint64 key, std::span<const quint32> nameRanks)
{
    // The keys sit beside the positions, so the sort never reads a record:
    // a list can hold every record of a large scan, and chasing each one for
    // its key costs more than the sort itself.
    struct Entry
    {
        quint64 primary; // the key's value; 0 for Name
        quint64 tie;     // name rank above, position below
    };
    const SortKey::Key order = SortKey::of(key);
    const std::optional<KindPlaces> kinds = order == SortKey::Kind ? std::optional<KindPlaces>(list) : std::nullopt;
    std::vector<Entry> entries(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const FileRecord &record = *list[i];
        quint64 primary = 0;
        switch (order) {
        case SortKey::Size:
            primary = ~(quint64(record.fileSize()) ^ kSignBit); // largest first
            break;
        case SortKey::DateAdded:
            primary = dateKey(record.createTime());
            break;
        case SortKey::LastUsed:
            primary = dateKey(record.lastAccessTime());
            break;
        case SortKey::Kind:
            primary = kinds->of(record);
            break;
        case SortKey::Name:
            break;
        }
        entries[i] = {primary, (quint64(nameRanks[i]) << 32) | i};
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.primary != b.primary ? a.primary < b.primary : a.tie < b.tie;
    });
    std::vector<FileRecordPtr> sorted;
    sorted.reserve(list.size());
    for (const Entry &e : entries)
        sorted.push_back(std::move(list[static_cast<std::size_t>(e.tie & 0xffffffffu)]));
    list = std::move(sorted);
}

} // namespace tarnwick
