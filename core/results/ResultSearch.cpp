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

void ResultSearch::FoldedNames::reserve(std::size_t entries, std::size_t nameBytes)
{
    ends.reserve(entries);
    sizes.reserve(entries);
    bytes.reserve(nameBytes);
}

void ResultSearch::FoldedNames::append(QByteArrayView name, quint32 size)
{
    bytes.insert(bytes.end(), name.begin(), name.end());
    ends.push_back(static_cast<quint32>(bytes.size()));
    sizes.push_back(size);
}

void ResultSearch::FoldedNames::appendFolded(QByteArrayView fileName, qint64 size)
{
    if (!isAscii(fileName)) {
        // As matches() folds a name it has no copy of.
        const QString decoded = QFile::decodeName(QByteArray::fromRawData(fileName.data(), fileName.size()));
        const QString form = folded(decoded);
        const bool inPlace = sameIgnoringAsciiCase(decoded, form) && utf8Size(decoded) == fileName.size()
            && !decoded.contains(QChar::ReplacementCharacter);
        if (!inPlace) {
            append(QByteArrayView(form.toUtf8()), sizeEntry(size));
            return;
        }
    }
    for (const char c : fileName)
        bytes.push_back(static_cast<char>(lowered(c)));
    ends.push_back(static_cast<quint32>(bytes.size()));
    sizes.push_back(sizeEntry(size));
}

std::vector<char> ResultSearch::FoldedNames::hits(QByteArrayView key) const
{
    // One pass of memmem over the bytes of every name; a find that runs over
    // the end of its name is no match, and the next one starts a byte later.
    std::vector<char> found(ends.size(), 0);
    const std::size_t total = bytes.size();
    const std::size_t length = std::size_t(key.size());
    std::size_t entry = 0;
    std::size_t from = 0;
    while (from < total && entry < ends.size()) {
        const void *at = memmem(bytes.data() + from, total - from, key.data(), length);
        if (!at)
            break;
        const std::size_t where = std::size_t(static_cast<const char *>(at) - bytes.data());
        while (ends[entry] <= where)
            ++entry;
        if (where + length <= ends[entry]) {
            found[entry] = 1;
            from = ends[entry];
        } else {
            from = where + 1;
        }
    }
    return found;
}

ResultSearch::FoldedNames *ResultSearch::keptNames(const Category &category, const std::vector<FileRecordPtr> &list)
{
    const auto found = m_listNames.find(&category);
    if (found == m_listNames.end())
        return nullptr;
    return &list == &category.contents() ? &found->second.shown : &found->second.hidden;
}

const ResultSearch::FoldedNames *ResultSearch::keptNames(const Category &category,
                                                         const std::vector<FileRecordPtr> &list) const
{
    return const_cast<ResultSearch *>(this)->keptNames(category, list);
}

bool ResultSearch::namesInStep(const Category &category, const std::vector<FileRecordPtr> &list) const
{
    const FoldedNames *names = keptNames(category, list);
    return names && names->ends.size() == list.size() && names->fingerprint == fingerprintOf(list);
}

ResultSearch::FoldedNames &ResultSearch::namesFor(const Category &category, const std::vector<FileRecordPtr> &list)
{
    if (!namesInStep(category, list)) {
        m_listNames.try_emplace(&category);
        FoldedNames made;
        made.ends.reserve(list.size());
        made.sizes.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i + kFarAhead < list.size())
                prefetch(list[i + kFarAhead].get());
            if (i + kNearAhead < list.size())
                prefetch(list[i + kNearAhead]->pathNode());
            made.appendFolded(list[i]->fileName(), list[i]->fileSize());
        }
        made.bytes.shrink_to_fit();
        made.fingerprint = fingerprintOf(list);
        *keptNames(category, list) = std::move(made);
    }
    return *keptNames(category, list);
}

void ResultSearch::contentsSorted(const Category &category, std::span<const quint32> movedFrom, bool namesWereInStep)
{
    FoldedNames *names = keptNames(category, category.contents());
    if (!names)
        return;
    if (!namesWereInStep || movedFrom.size() != names->ends.size()) {
        *names = FoldedNames();
        return;
    }
    FoldedNames sorted;
    sorted.reserve(names->ends.size(), names->bytes.size());
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < movedFrom.size(); ++i) {
        if (i + kAhead < movedFrom.size()) {
            const quint32 ahead = movedFrom[i + kAhead];
            prefetch(names->bytes.data() + (ahead == 0 ? 0 : names->ends[ahead - 1]));
        }
        sorted.append(names->name(movedFrom[i]), names->sizes[movedFrom[i]]);
    }
    sorted.fingerprint = fingerprintOf(category.contents());
    *names = std::move(sorted);
}

void ResultSearch::entriesLeft(const Category &category, const std::vector<FileRecordPtr> &list,
                               std::span<const char> gone, bool namesWereInStep, std::span<const qint64> keptSizes)
{
    FoldedNames *names = keptNames(category, list);
    if (!names)
        return;
    if (!namesWereInStep || gone.size() != names->ends.size() || keptSizes.size() != list.size()) {
        *names = FoldedNames();
        return;
    }
    FoldedNames kept;
    kept.reserve(list.size(), names->bytes.size());
    for (std::size_t i = 0, k = 0; i < gone.size(); ++i)
        if (!gone[i])
            kept.append(names->name(i), FoldedNames::sizeEntry(keptSizes[k++]));
    kept.bytes.shrink_to_fit();
    kept.fingerprint = fingerprintOf(list);
    *names = std::move(kept);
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
    FoldedNames *shownNames = nullptr;
    FoldedNames *hiddenNames = nullptr;
    if (!key.isEmpty()) {
        shownNames = &namesFor(category, shown);
        hiddenNames = &namesFor(category, hidden);
    } else if (namesInStep(category, shown) && namesInStep(category, hidden)) {
        shownNames = keptNames(category, shown);
        hiddenNames = keptNames(category, hidden);
    } else {
        m_listNames.erase(&category);
    }
    const bool readsShown = !key.isEmpty() && !onlyShows;
    const bool readsHidden = !key.isEmpty() && !onlyHides;
    const std::vector<char> shownHits = readsShown ? shownNames->hits(key) : std::vector<char>();
    const std::vector<char> hiddenHits = readsHidden ? hiddenNames->hits(key) : std::vector<char>();
    const auto showsShown = [&](std::size_t i) { return key.isEmpty() || onlyShows || shownHits[i]; };
    const auto showsHidden = [&](std::size_t i) { return key.isEmpty() || (!onlyHides && hiddenHits[i]); };
    FoldedNames nowShownNames;
    FoldedNames nowHiddenNames;
    if (shownNames) {
        // Exact room: a list's names stay near their own size.
        std::size_t shownBytes = 0;
        std::size_t shownEntries = 0;
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (showsShown(i)) {
                shownBytes += std::size_t(shownNames->name(i).size());
                ++shownEntries;
            }
        for (std::size_t i = 0; i < hidden.size(); ++i)
            if (showsHidden(i)) {
                shownBytes += std::size_t(hiddenNames->name(i).size());
                ++shownEntries;
            }
        nowShownNames.reserve(shownEntries, shownBytes);
        nowHiddenNames.reserve(whole - shownEntries, shownNames->bytes.size() + hiddenNames->bytes.size() - shownBytes);
        nowShownNames.fingerprint = nowHiddenNames.fingerprint = kFingerprintSeed;
    }
    bool cameBack = false;
    qint64 gained = 0;
    const auto place = [&](FileRecordPtr &&record, quint32 at, bool wasShown, bool show, const FoldedNames *names,
                           std::size_t i) {
        if (show != wasShown) {
            // A cleared search moves records it never read; the others
            // take the sizes kept beside the names.
            if (!key.isEmpty())
                gained += (show ? 1 : -1) * names->size(i, *record);
            cameBack = cameBack || show;
        }
        if (names) {
            FoldedNames &now = show ? nowShownNames : nowHiddenNames;
            now.append(names->name(i), names->sizes[i]);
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
            const bool show = showsShown(s);
            place(std::move(shown[s]), at, true, show, shownNames, s);
            ++s;
        } else {
            const quint32 at = hiddenPlace(h);
            const bool show = showsHidden(h);
            place(std::move(hidden[h]), at, false, show, hiddenNames, h);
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
    if (shownNames) {
        ListNames &names = m_listNames[&category];
        names.shown = std::move(nowShownNames);
        names.hidden = std::move(nowHiddenNames);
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
        places += entry.second.shown.bytesUsed() + entry.second.hidden.bytesUsed();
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
