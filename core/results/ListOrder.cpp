#include "results/ListOrder.h"

#include "results/NameRanks.h"
#include "support/TwoThreads.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>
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

struct Entry
{
    quint64 primary; // the key's value; 0 for Name
    quint32 rank;    // the name rank
    quint32 position;
};

// Entries in order of primary, then rank, then position. A least significant
// digit first radix sort: each pass keeps the order of the one before, the
// entries start in position order, and a digit every entry shares costs no
// pass (the high bytes of sizes and dates, all of a name order's primary). A
// long list sorts in a few linear passes where comparing would take twenty.
void sortEntries(std::vector<Entry> &entries)
{
    constexpr std::size_t kSmall = 1024;
    if (entries.size() < kSmall) {
        std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            if (a.primary != b.primary)
                return a.primary < b.primary;
            return a.rank != b.rank ? a.rank < b.rank : a.position < b.position;
        });
        return;
    }
    constexpr unsigned kBits = 11;
    constexpr std::size_t kBuckets = std::size_t(1) << kBits;
    constexpr std::size_t kRankDigits = 3;    // 32 bits
    constexpr std::size_t kPrimaryDigits = 6; // 64 bits
    constexpr std::size_t kDigits = kRankDigits + kPrimaryDigits;
    const auto digit = [](const Entry &entry, std::size_t d) {
        return std::size_t(d < kRankDigits ? entry.rank >> (kBits * d) : entry.primary >> (kBits * (d - kRankDigits)))
            & (kBuckets - 1);
    };
    // The digits that differ between entries, from the bits any two differ
    // in: only those are counted and passed over.
    Entry any{0, 0, 0};
    Entry all{~quint64(0), ~quint32(0), 0};
    for (const Entry &entry : entries) {
        any.primary |= entry.primary;
        any.rank |= entry.rank;
        all.primary &= entry.primary;
        all.rank &= entry.rank;
    }
    const Entry differ{any.primary ^ all.primary, any.rank ^ all.rank, 0};
    std::array<std::size_t, kDigits> varying{};
    std::size_t passes = 0;
    for (std::size_t d = 0; d < kDigits; ++d)
        if (digit(differ, d) != 0)
            varying[passes++] = d;
    // Counts fit 32 bits (positions do): smaller tables stay in the cache.
    std::vector<std::array<quint32, kBuckets>> counts(passes);
    for (auto &count : counts)
        count.fill(0);
    for (const Entry &entry : entries)
        for (std::size_t p = 0; p < passes; ++p)
            ++counts[p][digit(entry, varying[p])];
    std::vector<Entry> other(entries.size());
    for (std::size_t p = 0; p < passes; ++p) {
        std::array<quint32, kBuckets> &count = counts[p];
        quint32 next = 0;
        for (quint32 &bucket : count)
            next += std::exchange(bucket, next);
        const std::size_t d = varying[p];
        for (const Entry &entry : entries)
            other[count[digit(entry, d)]++] = entry;
        entries.swap(other);
    }
}

// Sorts list by order, with rankOf(i, record) the name rank of list[i]. The
// keys sit beside the positions, gathered in one pass over the records, so
// the sort itself never reads a record: a list can hold every record of a
// large scan, and chasing each one costs more than the sort. With
// ranksNeeded, a record without a rank leaves the list as it is and the
// answer is false.
template <typename RankOf>
bool sortList(std::vector<FileRecordPtr> &list, SortKey::Key order, bool ranksNeeded, RankOf &&rankOf,
              std::vector<quint32> *movedFrom = nullptr)
{
    KindPlaces kinds;
    std::vector<Entry> entries(list.size());
    // The records lie anywhere in memory: asking for the ones a few steps
    // ahead early lets their reads overlap.
    constexpr std::size_t kAhead = 12;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i + kAhead < list.size())
            __builtin_prefetch(list[i + kAhead].get());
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
        const quint32 rank = rankOf(i, record);
        if (ranksNeeded && rank == 0)
            return false;
        entries[i] = {primary, rank, quint32(i)};
    }
    if (order == SortKey::Kind) {
        kinds.settle();
        for (Entry &entry : entries)
            entry.primary = kinds.placeOf(entry.primary);
    }
    sortEntries(entries);
    std::vector<FileRecordPtr> sorted;
    sorted.reserve(list.size());
    for (const Entry &entry : entries)
        sorted.push_back(std::move(list[entry.position]));
    list = std::move(sorted);
    if (movedFrom) {
        movedFrom->resize(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i)
            (*movedFrom)[i] = entries[i].position;
    }
    return true;
}

} // namespace

namespace {

// Sorts lists[type] by keys[type] for every list a key is given for. The
// lists are independent, and the scan has just ended: a large table's lists
// are shared out so that two threads sort about as many entries.
void sortEachRanked(const std::vector<std::vector<FileRecordPtr> *> &lists, const SortKey::PerCategory &keys)
{
    const std::size_t count = std::min(lists.size(), keys.size());
    std::vector<std::size_t> lengths(count);
    std::size_t entries = 0;
    for (std::size_t type = 0; type < count; ++type)
        entries += lengths[type] = lists[type]->size();
    const std::array<std::vector<std::size_t>, 2> halves = TwoThreads::halvesByWeight(lengths);
    TwoThreads::run(entries >= CategoryTable::kSharedSortRecords, [&](int half) {
        for (const std::size_t type : halves[std::size_t(half)])
            ListOrder::sortRanked(*lists[type], keys[type]);
    });
}

} // namespace

void ListOrder::arrangeTable(CategoryTable &table, const SortKey::PerCategory &keys, const QLocale &locale)
{
    NameRanks::rankTable(table, locale);
    std::vector<std::vector<FileRecordPtr> *> lists;
    for (const CategoryPtr &category : table.categories())
        lists.push_back(&category->contents());
    sortEachRanked(lists, keys);
}

std::vector<std::vector<FileRecordPtr>> ListOrder::arrangedCopies(const CategoryTable &table,
                                                                  const SortKey::PerCategory &keys,
                                                                  const QLocale &locale)
{
    NameRanks::rankTable(table, locale);
    std::vector<std::vector<FileRecordPtr>> copies;
    copies.reserve(table.categories().size());
    // Read as const: taking a list to change it forgets its counted size,
    // which the UI thread reads meanwhile.
    for (const CategoryPtr &category : table.categories())
        copies.push_back(std::as_const(*category).contents());
    std::vector<std::vector<FileRecordPtr> *> lists;
    for (std::vector<FileRecordPtr> &copy : copies)
        lists.push_back(&copy);
    sortEachRanked(lists, keys);
    return copies;
}

void ListOrder::sortRanked(std::vector<FileRecordPtr> &list, qint64 key, std::vector<quint32> *movedFrom)
{
    sortList(
        list, SortKey::of(key), false, [](std::size_t, const FileRecord &record) { return record.sortRank(); },
        movedFrom);
}

bool ListOrder::sortIfRanked(std::vector<FileRecordPtr> &list, qint64 key, std::vector<quint32> *movedFrom)
{
    return sortList(
        list, SortKey::of(key), true, [](std::size_t, const FileRecord &record) { return record.sortRank(); },
        movedFrom);
}

void ListOrder::sortByRanks(std::vector<FileRecordPtr> &list, qint64 key, std::span<const quint32> nameRanks)
{
    sortList(list, SortKey::of(key), false, [nameRanks](std::size_t i, const FileRecord &) { return nameRanks[i]; });
}

} // namespace tarnwick
