#pragma once

#include "model/Category.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <span>
#include <unordered_map>
#include <vector>

namespace tarnwick {

// Search of a category's records by file name, with what keeps a keystroke
// fast over a large list. Names and search texts are compared folded: decoded
// as the file system names them, canonically composed (NFC) and case folded,
// so case does not matter, accents do, and a decomposed name matches a
// composed search and the other way round. Most names need no copy for that:
// an ASCII name, or one whose bytes are already in folded form apart from
// ASCII capitals, is searched in place. Only the other names keep a folded copy
// here, made the first time a search looks at them; each record remembers in
// its searchSlot which case it is. A searched category also keeps the folded
// names of all its records in one run of bytes, and beside each of its two
// lists, entry by entry, which name each entry has: a search is then one pass
// over contiguous bytes and never reads a record. They are made on the
// category's first search, carried along by searches, sorts and removals, and
// made anew whenever a list turns out to be other than they were kept for.
// Owned by ResultList, one per category table; UI thread only.
class ResultSearch
{
public:
    // The form in which names and search texts are compared, as UTF-8.
    static QByteArray fold(const QString &text);
    // Whether every byte of a name is ASCII: such a name needs no decoding.
    static bool isAscii(QByteArrayView bytes);

    // Moves the category's records between contents and tempContents so that
    // contents lists exactly those whose name contains text; the category's
    // keyWord becomes text lower-cased. An empty text brings every hidden
    // record back. Both lists keep the order the whole list had when its
    // search began, as long as nothing reordered them since (see
    // forgetPlaces); records that came back then take their old places.
    // Answers whether contents may have left its sort order: records came
    // back and their places were not known. listedBytesGained, when given,
    // receives the bytes of the records that came back less those that were
    // hidden, unless every hidden record came back (nothing then: they were
    // not read).
    bool beginSearch(Category &category, const QString &text, qint64 *listedBytesGained = nullptr);
    // The category's lists were reordered or lost records other than through
    // beginSearch: where its records stood in the whole list is not known any
    // more, and its next search looks at every record.
    void forgetPlaces(const Category &category);
    // Whether the category's search lists record rather than hiding it:
    // always when it has no search text.
    bool shows(const Category &category, FileRecord &record);

    // Whether the folded names kept beside list, one of the category's two
    // lists, are those of its entries as they stand.
    bool namesInStep(const Category &category, const std::vector<FileRecordPtr> &list) const;
    // The category's contents were sorted, entry i from movedFrom[i]; the
    // names follow when they were in step before the sort.
    void contentsSorted(const Category &category, std::span<const quint32> movedFrom, bool namesWereInStep);
    // Entries left list, one of the category's lists, where gone[i] was set
    // (its entries before); the names follow when they were in step, with
    // keptSizes, the sizes of the entries left, as folders lose bytes when
    // what they held goes.
    void entriesLeft(const Category &category, const std::vector<FileRecordPtr> &list, std::span<const char> gone,
                     bool namesWereInStep, std::span<const qint64> keptSizes);

    // Heap bytes held for the folded copies.
    std::size_t bytesUsed() const;
    // Forgets every folded copy (a new table's records start afresh).
    void clear();

private:
    // Whether the record's name contains key, a result of fold().
    bool matches(FileRecord &record, QByteArrayView key);

    // Where each record of a searched category stood in the whole list
    // (contents and tempContents together, in the order they had when the
    // search began), entry by entry of each list, and the folded text that
    // made the split: a longer text that contains it can only hide more, a
    // shorter one contained in it only show more. Valid while the lists still
    // are what the last search left (their sizes and keyWord tell a change
    // through another result list).
    struct Places
    {
        std::vector<quint32> shownAt;
        std::vector<quint32> hiddenAt;
        QByteArray key;
        QString keyWord;
    };
    const Places *placesOf(const Category &category) const;

    // Which of a category's names each entry of one of its lists has, and a
    // fingerprint of the records the list held, in that order, when the two
    // were last in step.
    struct NameIds
    {
        std::vector<quint32> ids;
        quint64 fingerprint = 0;
    };
    // The folded names of a category's records, each followed by a NUL (no
    // file name holds one), their sizes by name (kLargeSize: ask the record),
    // and the names of its two lists' entries. A sort or a search moves ids
    // only; names of records that left stay unused.
    struct FoldedNames
    {
        static constexpr quint32 kLargeSize = 0xffffffffU;

        std::vector<char> bytes;
        std::vector<quint32> sizes;
        NameIds shown;
        NameIds hidden;

        qint64 size(quint32 id, const FileRecord &record) const
        {
            return sizes[id] == kLargeSize ? record.fileSize() : qint64(sizes[id]);
        }
        static quint32 sizeEntry(qint64 bytes)
        {
            return bytes >= 0 && bytes < qint64(kLargeSize) ? quint32(bytes) : kLargeSize;
        }
        // Adds a name: the folded form of a file's name, and its size.
        quint32 appendFolded(QByteArrayView fileName, qint64 size);
        // Name by name, whether it contains key (not empty).
        std::vector<char> hits(QByteArrayView key) const;
        std::size_t bytesUsed() const
        {
            return bytes.capacity()
                + (sizes.capacity() + shown.ids.capacity() + hidden.ids.capacity()) * sizeof(quint32);
        }
    };
    // The category's names, made anew when either list is not in step.
    FoldedNames &namesFor(const Category &category);
    NameIds *keptIds(const Category &category, const std::vector<FileRecordPtr> &list);
    const NameIds *keptIds(const Category &category, const std::vector<FileRecordPtr> &list) const;

    std::unordered_map<const Category *, FoldedNames> m_listNames;

    std::unordered_map<const Category *, Places> m_places;
    // Entry i is the folded copy of one name, m_names from m_ends[i - 1] (0
    // for the first) to m_ends[i], made for the record m_owners[i]: a record
    // whose slot points here but is another one asks again.
    std::vector<const Record *> m_owners;
    std::vector<quint32> m_ends;
    std::vector<char> m_names;
};

} // namespace tarnwick
