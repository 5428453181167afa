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

bool ResultSearch::beginSearch(Category &category, const QString &text)
{
    const QString keyWord = text.toLower();
    category.browsing().setKeyWord(keyWord);
    std::vector<FileRecordPtr> &shown = category.contents();
    std::vector<FileRecordPtr> &hidden = category.tempContents();
    if (keyWord.isEmpty()) {
        const bool cameBack = !hidden.empty();
        shown.insert(shown.end(), std::make_move_iterator(hidden.begin()), std::make_move_iterator(hidden.end()));
        std::vector<FileRecordPtr>().swap(hidden);
        return cameBack;
    }

    const QByteArray key = fold(keyWord);
    // Every record is looked at once, before anything moves, so that each
    // list is sized once: the working list is contents followed by
    // tempContents.
    const std::size_t listed = shown.size();
    std::vector<bool> hit(listed + hidden.size());
    std::size_t hits = 0;
    for (std::size_t i = 0; i < hit.size(); ++i) {
        hit[i] = matches(i < listed ? *shown[i] : *hidden[i - listed], key);
        hits += hit[i] ? 1 : 0;
    }

    std::vector<FileRecordPtr> stillHidden;
    stillHidden.reserve(hit.size() - hits);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < listed; ++i) {
        if (!hit[i])
            stillHidden.push_back(std::move(shown[i]));
        else if (kept++ != i)
            shown[kept - 1] = std::move(shown[i]);
    }
    shown.resize(kept);
    shown.reserve(hits);
    const bool cameBack = hits > kept;
    for (std::size_t i = 0; i < hidden.size(); ++i) {
        if (hit[listed + i])
            shown.push_back(std::move(hidden[i]));
        else
            stillHidden.push_back(std::move(hidden[i]));
    }
    hidden = std::move(stillHidden);
    // A narrow search must not keep the room of the whole list: both lists
    // together stay near one entry per record.
    if (shown.capacity() > 2 * shown.size())
        shown.shrink_to_fit();
    return cameBack;
}

bool ResultSearch::shows(const Category &category, FileRecord &record)
{
    const QString &keyWord = category.browsing().keyWord();
    return keyWord.isEmpty() || matches(record, fold(keyWord));
}

std::size_t ResultSearch::bytesUsed() const
{
    return m_owners.capacity() * sizeof(const Record *) + m_ends.capacity() * sizeof(quint32) + m_names.capacity();
}

void ResultSearch::clear()
{
    std::vector<const Record *>().swap(m_owners);
    std::vector<quint32>().swap(m_ends);
    std::vector<char>().swap(m_names);
}

} // namespace tarnwick
