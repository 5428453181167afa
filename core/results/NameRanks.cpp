#include "results/NameRanks.h"

#include "results/ResultSearch.h"
#include "support/TwoThreads.h"

#include <QFile>

#include <unicode/ucol.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace tarnwick {

namespace {

// Collation keys of names for one thread: an ICU collator is not to be used
// by two threads at once. Numbers compare by value, case is ignored (the
// secondary strength), accents are not, and a name and its decomposed
// spelling compare the same.
class NameCollator
{
public:
    explicit NameCollator(const QByteArray &localeName)
    {
        UErrorCode status = U_ZERO_ERROR;
        m_collator = ucol_open(localeName.constData(), &status);
        if (U_FAILURE(status)) {
            if (m_collator)
                ucol_close(m_collator);
            m_collator = nullptr;
            qWarning("Tarnwick: no collation for %s (%s); names sort by their bytes", localeName.constData(),
                     u_errorName(status));
            return;
        }
        ucol_setAttribute(m_collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(m_collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(m_collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    }
    ~NameCollator()
    {
        if (m_collator)
            ucol_close(m_collator);
    }
    NameCollator(const NameCollator &) = delete;
    NameCollator &operator=(const NameCollator &) = delete;

    // Appends the key of name to keys, without ICU's closing NUL (a key holds
    // no other); answers its length.
    std::size_t appendKey(QByteArrayView name, std::vector<quint8> &keys)
    {
        const std::size_t at = keys.size();
        if (!m_collator) {
            keys.insert(keys.end(), name.begin(), name.end());
            return keys.size() - at;
        }
        const char16_t *text = nullptr;
        qsizetype length = 0;
        if (ResultSearch::isAscii(name)) {
            m_wide.assign(name.begin(), name.end());
            text = m_wide.data();
            length = qsizetype(m_wide.size());
        } else {
            // As the file system names it: bytes that are not UTF-8 become
            // replacement characters, and the bytes themselves break the tie.
            m_decoded = QFile::decodeName(QByteArray::fromRawData(name.data(), name.size()));
            text = reinterpret_cast<const char16_t *>(m_decoded.utf16());
            length = m_decoded.size();
        }
        const auto source = reinterpret_cast<const UChar *>(text);
        const auto sourceLength = static_cast<int32_t>(std::min<qsizetype>(length, std::numeric_limits<int32_t>::max()));
        std::size_t room = std::size_t(sourceLength) * 3 + 16;
        keys.resize(at + room);
        int32_t size = ucol_getSortKey(m_collator, source, sourceLength, keys.data() + at, int32_t(room));
        if (size > int32_t(room)) {
            room = std::size_t(size);
            keys.resize(at + room);
            size = ucol_getSortKey(m_collator, source, sourceLength, keys.data() + at, int32_t(room));
        }
        keys.resize(at + (size > 0 ? std::size_t(size) - 1 : 0));
        return keys.size() - at;
    }

private:
    UCollator *m_collator = nullptr;
    std::u16string m_wide;
    QString m_decoded;
};

// A name's key as the sort compares it: its first sixteen bytes in two
// numbers (zero-padded; keys hold no zero byte), the whole in its thread's
// buffer. Names alike at the start ("IMG_2025...") are common, and their keys
// too: sixteen bytes tell most apart without a look into the buffer.
struct NameKey
{
    quint64 head = 0;
    quint64 next = 0;
    std::size_t offset = 0;
    std::size_t length = 0;
    // The name itself, in its record's path node, for keys alike: equal
    // names are common (copies in several folders), and reaching the bytes
    // through the record would cost three loads from far apart in memory.
    const char *name = nullptr;
    std::size_t nameLength = 0;
    quint32 position = 0; // the record, and the order of equal names

    static quint64 bytesAt(const quint8 *bytes, std::size_t length, std::size_t from)
    {
        quint64 value = 0;
        for (std::size_t b = from; b < from + 8; ++b)
            value = (value << 8) | (b < length ? bytes[b] : 0u);
        return value;
    }
};

// Key order; keys alike go by the names' bytes, equal names by position.
struct KeyOrder
{
    const std::array<std::vector<quint8>, 2> &keys;
    std::size_t mid; // positions from here on have their keys in keys[1]

    const quint8 *bytesOf(const NameKey &k) const { return keys[k.position >= mid ? 1 : 0].data() + k.offset; }

    bool operator()(const NameKey &a, const NameKey &b) const
    {
        if (a.head != b.head)
            return a.head < b.head;
        if (a.next != b.next)
            return a.next < b.next;
        const std::size_t common = std::min(a.length, b.length);
        if (common > 16)
            if (const int order = std::memcmp(bytesOf(a) + 16, bytesOf(b) + 16, common - 16))
                return order < 0;
        if (a.length != b.length)
            return a.length < b.length;
        if (const int order = std::string_view(a.name, a.nameLength).compare(std::string_view(b.name, b.nameLength)))
            return order < 0;
        return a.position < b.position;
    }
};

template <typename Records>
std::vector<quint32> orderByName(const Records &records, const QLocale &locale)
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
    const KeyOrder before{keys, mid};
    TwoThreads::run(shared, [&](int half) {
        const std::size_t from = half == 0 ? 0 : mid;
        const std::size_t to = half == 0 ? mid : count;
        if (from == to)
            return;
        std::vector<quint8> &buffer = keys[std::size_t(half)];
        buffer.reserve((to - from) * 32);
        NameCollator collator(localeName);
        // Names repeat (README, index.html, copies of a download in several
        // folders): each name's key is made once, the collator being the
        // costly part.
        std::unordered_map<std::string_view, std::size_t> firstWithName;
        firstWithName.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) {
            NameKey &key = all[i];
            const QByteArrayView name = records[i]->fileName();
            const auto [seen, isNew] = firstWithName.try_emplace(std::string_view(name.data(), std::size_t(name.size())), i);
            if (isNew) {
                key.offset = buffer.size();
                key.length = collator.appendKey(name, buffer);
                key.head = NameKey::bytesAt(buffer.data() + key.offset, key.length, 0);
                key.next = NameKey::bytesAt(buffer.data() + key.offset, key.length, 8);
            } else {
                key = all[seen->second];
            }
            key.name = name.data();
            key.nameLength = std::size_t(name.size());
            key.position = static_cast<quint32>(i);
        }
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
    for (const CategoryPtr &category : table.categories()) {
        // Read as const: taking a list to change it forgets its counted
        // size, which another thread may be reading.
        const Category &lists = *category;
        for (const auto *list : {&lists.contents(), &lists.tempContents()})
            for (const FileRecordPtr &record : *list)
                visit(record);
    }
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

void NameRanks::rankTable(const CategoryTable &table, const QLocale &locale)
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
    const std::vector<quint32> order = orderByName(all, locale);
    for (std::size_t i = 0; i < order.size(); ++i)
        all[order[i]]->setSortRank(static_cast<quint32>(i + 1));
}

bool NameRanks::isRanked(const std::vector<FileRecordPtr> &list)
{
    return std::all_of(list.begin(), list.end(), [](const FileRecordPtr &record) { return record->sortRank() != 0; });
}

} // namespace tarnwick
