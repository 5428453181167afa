#include "results/NameRanks.h"

#include "support/NameCollator.h"
#include "support/TwoThreads.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace tarnwick {

namespace {

// A name's key as the sort compares it: its first sixteen bytes in two
// numbers (zero-padded; keys hold no zero byte), the whole where its maker
// keeps it. Names alike at the start ("IMG_2025...") are common, and their
// keys too: sixteen bytes tell most apart without a look at the whole.
struct NameKey
{
    quint64 head = 0;
    quint64 next = 0;
    std::size_t offset = 0; // in the buffer of the thread that made it
    std::size_t length = 0;
    const quint8 *bytes = nullptr; // the whole, once every key is made
    // The name itself, in its record's path node, for keys alike: equal
    // names are common (copies in several folders), and reaching the bytes
    // through the record would cost three loads from far apart in memory.
    const char *name = nullptr;
    std::size_t nameLength = 0;
    quint32 position = 0; // the record, and the order of equal names
};

// Key order; keys alike go by the names' bytes, equal names by position.
struct KeyOrder
{
    bool operator()(const NameKey &a, const NameKey &b) const
    {
        if (a.head != b.head)
            return a.head < b.head;
        if (a.next != b.next)
            return a.next < b.next;
        const std::size_t common = std::min(a.length, b.length);
        if (common > 16)
            if (const int order = std::memcmp(a.bytes + 16, b.bytes + 16, common - 16))
                return order < 0;
        if (a.length != b.length)
            return a.length < b.length;
        if (const int order = std::string_view(a.name, a.nameLength).compare(std::string_view(b.name, b.nameLength)))
            return order < 0;
        return a.position < b.position;
    }
};

// made[i], when given and not null, is the key of records[i] made already
// (while the scan placed it), in madeBytes.
template <typename Records>
std::vector<quint32> orderByName(const Records &records, const QLocale &locale,
                                 std::span<const PlacedNameKeys::Key *const> made = {},
                                 const quint8 *madeBytes = nullptr)
{
    const std::size_t count = records.size();
    const QByteArray localeName = NameRanks::collationLocale(locale).name().toLatin1();
    // The keys take most of the time (ICU reads every character), and the
    // scan has just ended, so a large table shares them out between two
    // threads, each with its collator and its buffer; the halves merge.
    const bool shared = count >= CategoryTable::kSharedSortRecords;
    const std::size_t mid = shared ? count / 2 : count;
    std::array<std::vector<quint8>, 2> keys;
    std::vector<NameKey> all(count);
    const KeyOrder before;
    TwoThreads::run(shared, [&](int half) {
        const std::size_t from = half == 0 ? 0 : mid;
        const std::size_t to = half == 0 ? mid : count;
        if (from == to)
            return;
        std::vector<quint8> &buffer = keys[std::size_t(half)];
        std::optional<NameCollator> collator;
        // Names repeat (README, index.html, copies of a download in several
        // folders): each name's key is made once, the collator being the
        // costly part.
        std::unordered_map<std::string_view, std::size_t> firstWithName;
        for (std::size_t i = from; i < to; ++i) {
            NameKey &key = all[i];
            const QByteArrayView name = records[i]->fileName();
            if (const PlacedNameKeys::Key *given = i < made.size() ? made[i] : nullptr) {
                key.head = given->head;
                key.next = given->next;
                key.length = given->length;
                key.bytes = madeBytes + given->offset;
            } else {
                if (!collator) {
                    collator.emplace(localeName);
                    buffer.reserve((to - from) * 32);
                    firstWithName.reserve(to - from);
                }
                const auto [seen, isNew] =
                    firstWithName.try_emplace(std::string_view(name.data(), std::size_t(name.size())), i);
                if (isNew) {
                    key.offset = buffer.size();
                    key.length = collator->appendKey(name, buffer);
                    key.head = NameCollator::bytesAt(buffer.data() + key.offset, key.length, 0);
                    key.next = NameCollator::bytesAt(buffer.data() + key.offset, key.length, 8);
                } else {
                    key = all[seen->second];
                }
            }
            key.name = name.data();
            key.nameLength = std::size_t(name.size());
            key.position = static_cast<quint32>(i);
        }
        // The buffer has stopped growing: the keys made here may point into it.
        for (std::size_t i = from; i < to; ++i)
            if (!all[i].bytes)
                all[i].bytes = buffer.data() + all[i].offset;
        std::sort(all.begin() + std::ptrdiff_t(from), all.begin() + std::ptrdiff_t(to), before);
    });
    std::vector<quint32> order;
    order.reserve(count);
    // On a tie the first half's position is lower, so it goes first.
    for (std::size_t i = 0, j = mid; i < mid || j < count;) {
        const bool takeFirst = j == count || (i < mid && !before(all[j], all[i]));
        order.push_back((takeFirst ? all[i++] : all[j++]).position);
    }
    return order;
}

template <typename Visit>
void forEachListed(const CategoryTable &table, Visit &&visit)
{
    for (const CategoryPtr &category : table.categories())
        for (const auto *list : {&category->contents(), &category->tempContents()})
            for (const FileRecordPtr &record : *list)
                visit(record);
}

} // namespace

QLocale NameRanks::collationLocale(const QLocale &locale)
{
    return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

std::vector<quint32> NameRanks::naturalOrder(std::span<const FileRecordPtr> records, const QLocale &locale)
{
    return orderByName(records, locale);
}

void NameRanks::rankTable(const CategoryTable &table, const QLocale &locale, const PlacedNameKeys *placed)
{
    // Each record once, though several lists may hold it, in table order:
    // the scan's order, where equal names go by it.
    constexpr quint32 kUnseen = std::numeric_limits<quint32>::max();
    forEachListed(table, [](const FileRecordPtr &record) { record->setSortRank(kUnseen); });
    std::vector<FileRecord *> all;
    forEachListed(table, [&all](const FileRecordPtr &record) {
        if (record->sortRank() == kUnseen) {
            record->setSortRank(0);
            all.push_back(record.get());
        }
    });
    // The file-type lists come first and hold each record once: where they
    // are still as the scan placed them, their keys are made.
    std::vector<const PlacedNameKeys::Key *> made;
    if (placed && placed->localeName() == collationLocale(locale).name().toLatin1()) {
        made.resize(all.size());
        std::size_t position = 0;
        for (qint64 type = CategoryTable::Images; type <= CategoryTable::Other; ++type) {
            const std::vector<FileRecordPtr> &list = table.at(type).contents();
            for (std::size_t index = 0; index < list.size() && position < all.size(); ++index, ++position)
                if (all[position] == list[index].get())
                    made[position] = placed->keyOf(type, index, list[index].get());
        }
    }
    const std::vector<quint32> order = orderByName(all, locale, made, placed ? placed->bytes().data() : nullptr);
    for (std::size_t i = 0; i < order.size(); ++i)
        all[order[i]]->setSortRank(static_cast<quint32>(i + 1));
}

bool NameRanks::isRanked(const std::vector<FileRecordPtr> &list)
{
    return std::all_of(list.begin(), list.end(), [](const FileRecordPtr &record) { return record->sortRank() != 0; });
}

} // namespace tarnwick
