/*
 * Turns names into ICU sort keys appended to one shared byte vector, or copies the raw bytes when
 * the locale has no collation. The constructor opens and configures the collator once. appendKey
 * writes each name's UTF-16 text into one of two member buffers, overwriting what the previous
 * call left there.
 */
#include "support/NameCollator.h"

#include <QFile>

#include <unicode/ucol.h>

#include <algorithm>
#include <limits>

namespace tarnwick {

namespace {

bool isAscii(QByteArrayView bytes)
{
    unsigned char any = 0;
    for (const char c : bytes)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

} // namespace

NameCollator::NameCollator(const QByteArray &localeName)
{
    UErrorCode status = U_ZERO_ERROR;
    m_collator = ucol_open(localeName.constData(), &status);
    // On failure, any half-opened collator is closed and m_collator stays null, so appendKey
    // copies bytes instead.
    if (U_FAILURE(status)) {
        if (m_collator)
            ucol_close(m_collator);
        m_collator = nullptr;
        qWarning("Tarnwick: no collation for %s (%s); names sort by their bytes", localeName.constData(),
                 u_errorName(status));
        return;
    }
    // ICU skips a call when status already holds a failure, so one failed attribute leaves the
    // later ones unset.
    ucol_setAttribute(m_collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(m_collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(m_collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
}

NameCollator::~NameCollator()
{
    if (m_collator)
        ucol_close(m_collator);
}

std::size_t NameCollator::appendKey(QByteArrayView name, std::vector<quint8> &keys)
{
    const std::size_t at = keys.size();
    if (!m_collator) {
        keys.insert(keys.end(), name.begin(), name.end());
        return keys.size() - at;
    }
    const char16_t *text = nullptr;
    qsizetype length = 0;
    // An OR of all bytes below 0x80 means every byte is ASCII, so widening each byte gives its
    // UTF-16 text without decoding.
    if (isAscii(name)) {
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
    // This is a first guess at the size. ucol_getSortKey answers the length it needs, NUL
    // included, and the second call fills exactly that much. For "a10", room is 3 * 3 + 16 = 25.
    std::size_t room = std::size_t(sourceLength) * 3 + 16;
    keys.resize(at + room);
    int32_t size = ucol_getSortKey(m_collator, source, sourceLength, keys.data() + at, int32_t(room));
    if (size > int32_t(room)) {
        room = std::size_t(size);
        keys.resize(at + room);
        size = ucol_getSortKey(m_collator, source, sourceLength, keys.data() + at, int32_t(room));
    }
    // Drops the trailing NUL; a size of 0 leaves an empty key.
    keys.resize(at + (size > 0 ? std::size_t(size) - 1 : 0));
    return keys.size() - at;
}

} // namespace tarnwick
