#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <string>
#include <vector>

struct UCollator;

namespace tarnwick {

// Collation keys of names in natural order, for one thread: an ICU collator
// is not to be used by two threads at once. Numbers compare by value, case
// is ignored (the secondary strength), accents are not, and a name and its
// decomposed spelling compare the same. Made by whoever ranks names
// (NameRanks, or a scan's placing as items come), on that thread.
class NameCollator
{
public:
    explicit NameCollator(const QByteArray &localeName);
    ~NameCollator();
    NameCollator(const NameCollator &) = delete;
    NameCollator &operator=(const NameCollator &) = delete;

    // Appends the key of name to keys, without ICU's closing NUL (a key holds
    // no other); answers its length. Without a collation for the locale, the
    // key is the name's bytes.
    std::size_t appendKey(QByteArrayView name, std::vector<quint8> &keys);

    // The first eight bytes of a key from from, zero-padded, as one number:
    // keys hold no zero byte, so these numbers order as the keys do.
    static quint64 bytesAt(const quint8 *bytes, std::size_t length, std::size_t from)
    {
        quint64 value = 0;
        for (std::size_t b = from; b < from + 8; ++b)
            value = (value << 8) | (b < length ? bytes[b] : 0u);
        return value;
    }

private:
    UCollator *m_collator = nullptr;
    std::u16string m_wide;
    QString m_decoded;
};

} // namespace tarnwick
