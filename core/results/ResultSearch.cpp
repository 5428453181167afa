#include "results/ResultSearch.h"

#include <QFile>

#include <array>
#include <cstring>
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

// An order-sensitive fingerprint of a list's records: names kept beside a
// list are used only while the list still holds the records they were made
// for, in the same order, whoever changed it meanwhile.
constexpr quint64 kFingerprintSeed = 0x6a09e667f3bcc908ULL;

quint64 fingerprintStep(quint64 fingerprint, const void *record)
{
    quint64 x = quint64(reinterpret_cast<quintptr>(record)) + 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return ((fingerprint << 7) | (fingerprint >> 57)) ^ x;
}

quint64 fingerprintOf(const std::vector<FileRecordPtr> &list)
{
    quint64 fingerprint = kFingerprintSeed;
    for (const FileRecordPtr &record : list)
        fingerprint = fingerprintStep(fingerprint, record.get());
    return fingerprint;
}

} // namespace

quint32 ResultSearch::FoldedNames::appendFolded(QByteArrayView fileName, qint64 size)
{
    bool inPlace = true;
    if (!isAscii(fileName)) {
        // As matches() folds a name it has no copy of.
        const QString decoded = QFile::decodeName(QByteArray::fromRawData(fileName.data(), fileName.size()));
        const QString form = folded(decoded);
        inPlace = sameIgnoringAsciiCase(decoded, form) && utf8Size(decoded) == fileName.size()
            && !decoded.contains(QChar::ReplacementCharacter);
        if (!inPlace) {
            const QByteArray bytesOfForm = form.toUtf8();
            bytes.insert(bytes.end(), bytesOfForm.begin(), bytesOfForm.end());
        }
    }
    if (inPlace)
        for (const char c : fileName)
            bytes.push_back(static_cast<char>(lowered(c)));
    bytes.push_back('\0');
    sizes.push_back(sizeEntry(size));
    return static_cast<quint32>(sizes.size() - 1);
}

std::vector<char> ResultSearch::FoldedNames::hits(QByteArrayView key) const
{
    // One pass of memmem over every name; a find lies inside one name, as
    // the key holds no NUL, and the names passed over are counted by their
    // NULs.
    std::vector<char> found(sizes.size(), 0);
    if (key.isEmpty() || memchr(key.data(), 0, std::size_t(key.size())))
        return found;
    const char *from = bytes.data();
    const char *const end = bytes.data() + bytes.size();
    std::size_t id = 0;
    while (from < end) {
        const char *at
            = static_cast<const char *>(memmem(from, std::size_t(end - from), key.data(), std::size_t(key.size())));
        if (!at)
            break;
        const char *stop = nullptr;
        while ((stop = static_cast<const char *>(memchr(from, 0, std::size_t(at - from))))) {
            from = stop + 1;
            ++id;
        }
        found[id++] = 1;
        from = static_cast<const char *>(memchr(at, 0, std::size_t(end - at))) + 1;
    }
    return found;
}

ResultSearch::NameIds *ResultSearch::keptIds(const Category &category, const std::vector<FileRecordPtr> &list)
{
    const auto found = m_listNames.find(&category);
    if (found == m_listNames.end())
        return nullptr;
    return &list == &category.contents() ? &found->second.shown : &found->second.hidden;
}

const ResultSearch::NameIds *ResultSearch::keptIds(const Category &category,
                                                   const std::vector<FileRecordPtr> &list) const
{
    return const_cast<ResultSearch *>(this)->keptIds(category, list);
}

bool ResultSearch::namesInStep(const Category &category, const std::vector<FileRecordPtr> &list) const
{
    const NameIds *ids = keptIds(category, list);
    return ids && ids->ids.size() == list.size() && ids->fingerprint == fingerprintOf(list);
}

ResultSearch::FoldedNames &ResultSearch::namesFor(const Category &category)
{
    if (!namesInStep(category, category.contents()) || !namesInStep(category, category.tempContents())) {
        FoldedNames made;
        const std::size_t whole = category.contents().size() + category.tempContents().size();
        made.sizes.reserve(whole);
        for (auto [list, ids] : {std::pair(&category.contents(), &made.shown),
                                 std::pair(&category.tempContents(), &made.hidden)}) {
            ids->ids.reserve(list->size());
            for (std::size_t i = 0; i < list->size(); ++i) {
                if (i + kFarAhead < list->size())
                    prefetch((*list)[i + kFarAhead].get());
                if (i + kNearAhead < list->size())
                    prefetch((*list)[i + kNearAhead]->pathNode());
                ids->ids.push_back(made.appendFolded((*list)[i]->fileName(), (*list)[i]->fileSize()));
            }
            ids->fingerprint = fingerprintOf(*list);
        }
        made.bytes.shrink_to_fit();
        m_listNames[&category] = std::move(made);
    }
    return m_listNames[&category];
}

void ResultSearch::contentsSorted(const Category &category, std::span<const quint32> movedFrom, bool namesWereInStep)
{
    NameIds *ids = keptIds(category, category.contents());
    if (!ids)
        return;
    if (!namesWereInStep || movedFrom.size() != ids->ids.size()) {
        m_listNames.erase(&category);
        return;
    }
    std::vector<quint32> sorted(movedFrom.size());
    for (std::size_t i = 0; i < movedFrom.size(); ++i)
        sorted[i] = ids->ids[movedFrom[i]];
    ids->ids = std::move(sorted);
    ids->fingerprint = fingerprintOf(category.contents());
}

void ResultSearch::entriesLeft(const Category &category, const std::vector<FileRecordPtr> &list,
                               std::span<const char> gone, bool namesWereInStep, std::span<const qint64> keptSizes)
{
    NameIds *ids = keptIds(category, list);
    if (!ids)
        return;
    if (!namesWereInStep || gone.size() != ids->ids.size() || keptSizes.size() != list.size()) {
        m_listNames.erase(&category);
        return;
    }
    std::vector<quint32> &sizes = m_listNames[&category].sizes;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < gone.size(); ++i)
        if (!gone[i]) {
            const quint32 id = ids->ids[i];
            sizes[id] = FoldedNames::sizeEntry(keptSizes[kept]);
            ids->ids[kept++] = id;
        }
    ids->ids.resize(kept);
    if (ids->ids.capacity() > 2 * kept)
        ids->ids.shrink_to_fit();
    ids->fingerprint = fingerprintOf(list);
}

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
    // The names kept beside both lists are read instead of the records; a
    // cleared search carries them along when it has them, and a search with
    // text makes them the first time.
    FoldedNames *names = nullptr;
    if (!key.isEmpty())
        names = &namesFor(category);
    else if (namesInStep(category, shown) && namesInStep(category, hidden))
        names = &m_listNames[&category];
    else
        m_listNames.erase(&category);
    const bool readsShown = !key.isEmpty() && !onlyShows;
    const bool readsHidden = !key.isEmpty() && !onlyHides;
    const std::vector<char> hits = readsShown || readsHidden ? names->hits(key) : std::vector<char>();
    const auto showsShown = [&](std::size_t i) { return key.isEmpty() || onlyShows || hits[names->shown.ids[i]]; };
    const auto showsHidden = [&](std::size_t i) {
        return key.isEmpty() || (!onlyHides && hits[names->hidden.ids[i]]);
    };
    NameIds nowShownIds;
    NameIds nowHiddenIds;
    if (names) {
        nowShownIds.ids.reserve(nowShown.capacity());
        nowHiddenIds.ids.reserve(nowHidden.capacity());
        nowShownIds.fingerprint = nowHiddenIds.fingerprint = kFingerprintSeed;
    }
    bool cameBack = false;
    qint64 gained = 0;
    const auto place = [&](FileRecordPtr &&record, quint32 at, bool wasShown, bool show, quint32 id) {
        if (show != wasShown) {
            // A cleared search moves records it never read; the others
            // take the sizes kept beside the names.
            if (!key.isEmpty())
                gained += (show ? 1 : -1) * names->size(id, *record);
            cameBack = cameBack || show;
        }
        if (names) {
            NameIds &now = show ? nowShownIds : nowHiddenIds;
            now.ids.push_back(id);
            now.fingerprint = fingerprintStep(now.fingerprint, record.get());
        }
        (show ? nowShown : nowHidden).push_back(std::move(record));
        if (!key.isEmpty())
            (show ? next.shownAt : next.hiddenAt).push_back(at);
    };
    // The two lists merged back into the whole list's order, each record
    // placed once, and not one of them read.
    std::size_t s = 0;
    std::size_t h = 0;
    while (s < shown.size() || h < hidden.size()) {
        const bool fromShown = h == hidden.size() || (s < shown.size() && shownPlace(s) < hiddenPlace(h));
        if (fromShown) {
            const quint32 at = shownPlace(s);
            place(std::move(shown[s]), at, true, showsShown(s), names ? names->shown.ids[s] : 0);
            ++s;
        } else {
            const quint32 at = hiddenPlace(h);
            place(std::move(hidden[h]), at, false, showsHidden(h), names ? names->hidden.ids[h] : 0);
            ++h;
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
    if (names) {
        names->shown = std::move(nowShownIds);
        names->hidden = std::move(nowHiddenIds);
        if (names->shown.ids.capacity() > 2 * names->shown.ids.size())
            names->shown.ids.shrink_to_fit();
        if (names->hidden.ids.capacity() > 2 * names->hidden.ids.size())
            names->hidden.ids.shrink_to_fit();
    }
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
    for (const auto &entry : m_listNames)
        places += entry.second.bytesUsed();
    return m_owners.capacity() * sizeof(const Record *) + m_ends.capacity() * sizeof(quint32) + m_names.capacity()
        + places;
}

void ResultSearch::clear()
{
    m_places.clear();
    m_listNames.clear();
    std::vector<const Record *>().swap(m_owners);
    std::vector<quint32>().swap(m_ends);
    std::vector<char>().swap(m_names);
}

} // namespace tarnwick
