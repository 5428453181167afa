#include "results/ListOrder.h"

#include "results/NameRanks.h"
#include "support/TwoThreads.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace tarnwick {

namespace {

constexpr quint64 kSignBit = quint64(1) << 63;

// Oldest first; a record without a date after every dated one.
quint64 dateKey(const QDateTime &when)
{
    return when.isValid() ? quint64(when.toMSecsSinceEpoch()) ^ kSignBit : std::numeric_limits<quint64>::max();
}

// The places of MIME type names in byte order, learnt from the interned
// names records point to; the same text under two pointers shares a place.
// A list holds few types: they are looked up by pointer, compared as text
// once each.
class KindPlaces
{
public:
    // The number that stands for record's type until places() are known.
    quint64 learn(const FileRecord &record)
    {
        const char *type = record.fileType().constData();
        m_places.try_emplace(type, 0);
        return quint64(reinterpret_cast<quintptr>(type));
    }

    // Gives every learnt type its place.
    void settle()
    {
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

    // The place of a type by the number learn() gave it.
    quint64 placeOf(quint64 learnt) const
    {
        return m_places.at(reinterpret_cast<const char *>(quintptr(learnt)));
    }

private:
    std::unordered_map<const char *, quint64> m_places;
};

// Sorts list by order, with rankOf(i, record) the name rank of list[i]. The
// keys sit beside the positions, gathered in one pass over the records, so
// the sort itself never reads a record: a list can hold every record of a
// large scan, and chasing each one costs more than the sort.
template <typename RankOf>
void sortList(std::vector<FileRecordPtr> &list, SortKey::Key order, RankOf &&rankOf)
{
    const auto takeInOrder = [&list](const auto &keys, const auto &positionOf) {
        std::vector<FileRecordPtr> sorted;
        sorted.reserve(list.size());
        for (const auto &key : keys)
            sorted.push_back(std::move(list[positionOf(key)]));
        list = std::move(sorted);
    };
    if (order == SortKey::Name) {
        // Rank above, position below: one number per entry orders both.
        std::vector<quint64> keys(list.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            keys[i] = (quint64(rankOf(i, *list[i])) << 32) | i;
        std::sort(keys.begin(), keys.end());
        takeInOrder(keys, [](quint64 key) { return std::size_t(key & 0xffffffffu); });
        return;
    }
    struct Entry
    {
        quint64 primary; // the key's value
        quint64 tie;     // name rank above, position below
    };
    KindPlaces kinds;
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
            primary = kinds.learn(record);
            break;
        case SortKey::Name:
            break;
        }
        entries[i] = {primary, (quint64(rankOf(i, record)) << 32) | i};
    }
    if (order == SortKey::Kind) {
        kinds.settle();
        for (Entry &entry : entries)
            entry.primary = kinds.placeOf(entry.primary);
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.primary != b.primary ? a.primary < b.primary : a.tie < b.tie;
    });
    takeInOrder(entries, [](const Entry &e) { return std::size_t(e.tie & 0xffffffffu); });
}

} // namespace

void ListOrder::arrangeTable(CategoryTable &table, const SortKey::PerCategory &keys, const QLocale &locale)
{
    NameRanks::rankTable(table, locale);
    // The lists are independent, and the scan has just ended: a large table's
    // lists are shared out so that two threads sort about as many entries.
    const std::size_t lists = std::min(table.categories().size(), keys.size());
    std::vector<std::size_t> lengths(lists);
    std::size_t entries = 0;
    for (std::size_t type = 0; type < lists; ++type)
        entries += lengths[type] = table.categories()[type]->contents().size();
    const std::array<std::vector<std::size_t>, 2> halves = TwoThreads::halvesByWeight(lengths);
    TwoThreads::run(entries >= CategoryTable::kSharedSortRecords, [&](int half) {
        for (const std::size_t type : halves[std::size_t(half)])
            sortRanked(table.categories()[type]->contents(), keys[type]);
    });
}

void ListOrder::sortRanked(std::vector<FileRecordPtr> &list, qint64 key)
{
    sortList(list, SortKey::of(key), [](std::size_t, const FileRecord &record) { return record.sortRank(); });
}

void ListOrder::sortByRanks(std::vector<FileRecordPtr> &list, qint64 key, std::span<const quint32> nameRanks)
{
    sortList(list, SortKey::of(key), [nameRanks](std::size_t i, const FileRecord &) { return nameRanks[i]; });
}

} // namespace tarnwick
