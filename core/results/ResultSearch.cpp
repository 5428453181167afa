#include "results/ResultSearch.h"

#include <QFile>

#include <array>
#include <limits>
#include <utility>

namespace tarnwick {

namespace {

// searchSlot values: nothing known yet; the name's own bytes, ASCII capitals
// aside, are its folded form; from kFirstEntry on, an entry of the cache.
constexpr quint32 kUnknown = 0;
constexpr quint32 kInPlace = 1;
constexpr quint32 kFirstEntry = 2;

// How far ahead a pass over a list asks for records, and for their names.
constexpr std::size_t kFarAhead = 16;
constexpr std::size_t kNearAhead = 8;

void prefetch(const void *address)
{
    __builtin_prefetch(address);
}

constexpr std::array<unsigned char, 256> kAsciiLower = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    return table;
}();

unsigned char lowered(char c)
{
    return kAsciiLower[static_cast<unsigned char>(c)];
}

// Whether folding changed nothing but ASCII capitals.
bool sameIgnoringAsciiCase(QStringView decoded, QStringView folded)
{
    if (decoded.size() != folded.size())
        return false;
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const char16_t c = decoded[i].unicode();
        if ((c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c) != folded[i].unicode())
            return false;
    }
    return true;
}

// Bytes of text in UTF-8.
qsizetype utf8Size(QStringView text)
{
    qsizetype bytes = 0;
    for (const QChar c : text)
        bytes += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : c.isSurrogate() ? 2 : 3;
    return bytes;
}

QString folded(const QString &text)
{
    // Case folding is defined on decomposed text; composing afterwards gives
    // one form whichever way the name or the search was stored.
    return text.normalized(QString::NormalizationForm_D)
        .toCaseFolded()
        .normalized(QString::NormalizationForm_C);
}

// key is folded, so its letters are small; only the name's ASCII capitals
// need lowering, and every other byte compares as it is.
bool containsIgnoringAsciiCase(QByteArrayView name, QByteArrayView key)
{
    const qsizetype m = key.size();
    if (m == 0)
        return true;
    const unsigned char first = static_cast<unsigned char>(key[0]);
    for (qsizetype i = 0, last = name.size() - m; i <= last; ++i) {
        if (lowered(name[i]) != first)
            continue;
        qsizetype j = 1;
        while (j < m && lowered(name[i + j]) == static_cast<unsigned char>(key[j]))
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

} // namespace

bool ResultSearch::isAscii(QByteArrayView bytes)
{
    unsigned char any = 0;
    for (const char c : bytes)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

QByteArray ResultSearch::fold(const QString &text)
{
    return folded(text).toUtf8();
}

bool ResultSearch::matches(FileRecord &record, QByteArrayView key)
{
    const QByteArrayView name = record.fileName();
    quint32 slot = record.searchSlot();
    if (slot >= kFirstEntry) {
        const std::size_t at = slot - kFirstEntry;
        if (at < m_owners.size() && m_owners[at] == &record) {
            const quint32 begin = at == 0 ? 0 : m_ends[at - 1];
            return QByteArrayView(m_names.data() + begin, m_ends[at] - begin).contains(key);
        }
        slot = kUnknown;
    }
    if (slot == kUnknown) {
        if (!isAscii(name)) {
            // Bytes that are not UTF-8 decode to replacement characters, so
            // the decodable rest of such a name still matches.
            const QString decoded = QFile::decodeName(QByteArray::fromRawData(name.data(), name.size()));
            const QString form = folded(decoded);
            // The name's own bytes serve when they are what the folded form
            // encodes: same characters but ASCII capitals, every byte decoded.
            const bool inPlace = sameIgnoringAsciiCase(decoded, form) && utf8Size(decoded) == name.size()
                && !decoded.contains(QChar::ReplacementCharacter);
            if (!inPlace) {
                const QByteArray bytes = form.toUtf8();
                const bool room = m_owners.size() < std::numeric_limits<quint32>::max() - kFirstEntry
                    && m_names.size() + std::size_t(bytes.size()) <= std::numeric_limits<quint32>::max();
                if (room) {
                    m_names.insert(m_names.end(), bytes.begin(), bytes.end());
                    m_owners.push_back(&record);
                    m_ends.push_back(static_cast<quint32>(m_names.size()));
                    record.setSearchSlot(static_cast<quint32>(m_owners.size() - 1 + kFirstEntry));
                }
                return QByteArrayView(bytes).contains(key);
            }
        }
        record.setSearchSlot(kInPlace);
    }
    return containsIgnoringAsciiCase(name, key);
}

const ResultSearch::Places *ResultSearch::placesOf(const Category &category) const
{
    const auto found = m_places.find(&category);
    if (found == m_places.end())
        return nullptr;
    const Places &places = found->second;
    const bool current = places.shownAt.size() == category.contents().size()
        && places.hiddenAt.size() == category.tempContents().size() && places.keyWord == category.browsing().keyWord();
    return current ? &places : nullptr;
}

void ResultSearch::forgetPlaces(const Category &category)
{
    m_places.erase(&category);
}

bool ResultSearch::beginSearch(Category &category, const QString &text, qint64 *listedBytesGained)
{
    if (listedBytesGained)
        *listedBytesGained = 0;
    const Places *known = placesOf(category);
    const QString keyWord = text.toLower();
    category.browsing().setKeyWord(keyWord);
    std::vector<FileRecordPtr> &shown = category.contents();
    std::vector<FileRecordPtr> &hidden = category.tempContents();
    const std::size_t whole = shown.size() + hidden.size();
    if (hidden.empty()) {
        // The whole list as it stands is the order to come back to.
        m_places.erase(&category);
        known = nullptr;
    }
    const QByteArray key = keyWord.isEmpty() ? QByteArray() : fold(keyWord);
    // Without known places (a search over a list reordered meanwhile) the
    // whole list is contents followed by tempContents, as it comes back.
    const bool placesKnown = known || hidden.empty();
    const auto shownPlace = [&](std::size_t i) { return known ? known->shownAt[i] : quint32(i); };
    const auto hiddenPlace = [&](std::size_t i) { return known ? known->hiddenAt[i] : quint32(shown.size() + i); };
    // A longer text containing the last one only hides; one the last
    // contains only shows: the other list's records need no look.
    const bool onlyHides = known && !key.isEmpty() && key.contains(known->key);
    const bool onlyShows = known && (key.isEmpty() || known->key.contains(key));

    // All room is made before the first record moves.
    Places next;
    next.key = key;
    next.keyWord = keyWord;
    std::vector<FileRecordPtr> nowShown;
    std::vector<FileRecordPtr> nowHidden;
    nowShown.reserve(onlyHides ? shown.size() : whole);
    if (!key.isEmpty()) {
        nowHidden.reserve(onlyShows ? hidden.size() : whole);
        next.shownAt.reserve(nowShown.capacity());
        next.hiddenAt.reserve(nowHidden.capacity());
    }
    bool cameBack = false;
    qint64 gained = 0;
    const auto place = [&](FileRecordPtr &&record, quint32 at, bool wasShown, bool show) {
        if (show != wasShown) {
            // A cleared search moves records it never read.
            if (!key.isEmpty())
                gained += (show ? 1 : -1) * record->fileSize();
            cameBack = cameBack || show;
        }
        (show ? nowShown : nowHidden).push_back(std::move(record));
        if (!key.isEmpty())
            (show ? next.shownAt : next.hiddenAt).push_back(at);
    };
    // The two lists merged back into the whole list's order, each record
    // placed once. The records lie anywhere in memory: the ones a few steps
    // ahead are asked for early, and their names next, so that the reads
    // overlap instead of each waiting for the one before.
    const auto fetchAhead = [&](std::size_t s, std::size_t h) {
        if (s + kFarAhead < shown.size())
            prefetch(shown[s + kFarAhead].get());
        if (s + kNearAhead < shown.size())
            prefetch(shown[s + kNearAhead]->pathNode());
        if (h + kFarAhead < hidden.size())
            prefetch(hidden[h + kFarAhead].get());
        if (h + kNearAhead < hidden.size())
            prefetch(hidden[h + kNearAhead]->pathNode());
    };
    const bool readsShown = !key.isEmpty() && !onlyShows;
    const bool readsHidden = !key.isEmpty() && !onlyHides;
    std::size_t s = 0;
    std::size_t h = 0;
    while (s < shown.size() || h < hidden.size()) {
        fetchAhead(readsShown ? s : shown.size(), readsHidden ? h : hidden.size());
        const bool fromShown = h == hidden.size() || (s < shown.size() && shownPlace(s) < hiddenPlace(h));
        if (fromShown) {
            const quint32 at = shownPlace(s);
            FileRecordPtr &record = shown[s++];
            place(std::move(record), at, true, key.isEmpty() || onlyShows || matches(*record, key));
        } else {
            const quint32 at = hiddenPlace(h);
            FileRecordPtr &record = hidden[h++];
            place(std::move(record), at, false, key.isEmpty() || (!onlyHides && matches(*record, key)));
        }
    }
    shown = std::move(nowShown);
    hidden = std::move(nowHidden);
    // A narrow search must not keep the room of the whole list: both lists
    // together stay near one entry per record.
    if (shown.capacity() > 2 * shown.size())
        shown.shrink_to_fit();
    if (hidden.capacity() > 2 * hidden.size())
        hidden.shrink_to_fit();
    if (key.isEmpty() || !placesKnown) {
        m_places.erase(&category);
    } else {
        next.shownAt.shrink_to_fit();
        next.hiddenAt.shrink_to_fit();
        m_places[&category] = std::move(next);
    }
    if (listedBytesGained)
        *listedBytesGained = key.isEmpty() ? 0 : gained;
    return cameBack && !placesKnown;
}

bool ResultSearch::shows(const Category &category, FileRecord &record)
{
    const QString &keyWord = category.browsing().keyWord();
    return keyWord.isEmpty() || matches(record, fold(keyWord));
}

std::size_t ResultSearch::bytesUsed() const
{
    std::size_t places = 0;
    for (const auto &entry : m_places)
        places += (entry.second.shownAt.capacity() + entry.second.hiddenAt.capacity()) * sizeof(quint32);
    return m_owners.capacity() * sizeof(const Record *) + m_ends.capacity() * sizeof(quint32) + m_names.capacity()
        + places;
}

void ResultSearch::clear()
{
    m_places.clear();
    std::vector<const Record *>().swap(m_owners);
    std::vector<quint32>().swap(m_ends);
    std::vector<char>().swap(m_names);
}

} // namespace tarnwick
