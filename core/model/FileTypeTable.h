#pragma once

#include "model/ChartNode.h"

#include <QtGlobal>

#include <array>
#include <span>

namespace tarnwick {

// The one table of the thirteen categories: the seven file types, into which
// every scanned item falls once, then the six smart groups. The category
// table, the tally counters, the chart nodes, the icons, the tools' reports
// and every view derive from it. Constant data; any thread.
namespace FileTypeTable
{

struct Row {
    qint64 contentType; // the category's place in the table
    const char *key; // English title, also its translation key
    const char *chartKey; // shorter title of the charts, also a translation key
    const char *counter; // key of the tally of deleted bytes, null for a smart group
    ChartNodeKind nodeType; // chart node and colour role; unkwon for a smart group
    const char *iconName; // bundled icon
    int chartRow; // row of the saved-space chart, 0 lowest; -1 for none
};

// The file types first (0 to 6), then the smart groups (7 to 12). Duplicates
// comes last: it is filled after the scan, by a content search of its own.
inline constexpr std::array<Row, 13> kRows { {
    { 0, QT_TRANSLATE_NOOP("Tarnwick", "Images"), QT_TRANSLATE_NOOP("Tarnwick", "Images"), "pictrue", ChartNodeKind::photo,
        "pictures", 6 },
    { 1, QT_TRANSLATE_NOOP("Tarnwick", "Movies"), QT_TRANSLATE_NOOP("Tarnwick", "Movies"), "movie", ChartNodeKind::video,
        "movies", 5 },
    { 2, QT_TRANSLATE_NOOP("Tarnwick", "Music"), QT_TRANSLATE_NOOP("Tarnwick", "Music"), "audio", ChartNodeKind::audio,
        "audio", 4 },
    { 3, QT_TRANSLATE_NOOP("Tarnwick", "Archives"), QT_TRANSLATE_NOOP("Tarnwick", "Archives"), "arhive",
        ChartNodeKind::zipfile, "archive", 1 },
    { 4, QT_TRANSLATE_NOOP("Tarnwick", "Folders"), QT_TRANSLATE_NOOP("Tarnwick", "Folders"), "folder",
        ChartNodeKind::folder, "folders", 2 },
    { 5, QT_TRANSLATE_NOOP("Tarnwick", "PDF Documents"), QT_TRANSLATE_NOOP("Tarnwick", "PDF"), "pdf", ChartNodeKind::doc,
        "pdf", 3 },
    { 6, QT_TRANSLATE_NOOP("Tarnwick", "Other"), QT_TRANSLATE_NOOP("Tarnwick", "Other"), "others", ChartNodeKind::others,
        "other", 0 },
    { 7, QT_TRANSLATE_NOOP("Tarnwick", "Recent"), nullptr, nullptr, ChartNodeKind::unknown, "recent", -1 },
    { 8, QT_TRANSLATE_NOOP("Tarnwick", "Old Files"), nullptr, nullptr, ChartNodeKind::unknown, "older", -1 },
    { 9, QT_TRANSLATE_NOOP("Tarnwick", "Large Files"), nullptr, nullptr, ChartNodeKind::unknown, "large", -1 },
    { 10, QT_TRANSLATE_NOOP("Tarnwick", "Empty Folders"), nullptr, nullptr, ChartNodeKind::unknown, "emptyf", -1 },
    { 11, QT_TRANSLATE_NOOP("Tarnwick", "Small Files"), nullptr, nullptr, ChartNodeKind::unknown, "tiny", -1 },
    { 12, QT_TRANSLATE_NOOP("Tarnwick", "Duplicates"), nullptr, nullptr, ChartNodeKind::unknown, "duplicates", -1 },
} };

inline constexpr qint64 kFileTypeCount = 7;

// The seven file-type rows.
inline constexpr std::span<const Row, kFileTypeCount> fileTypes()
{
    return std::span<const Row, kFileTypeCount>(kRows.data(), kFileTypeCount);
}

// The row of a category type, or null when the number names none.
inline constexpr const Row *rowOf(qint64 contentType)
{
    return contentType >= 0 && contentType < qint64(kRows.size()) ? &kRows[std::size_t(contentType)] : nullptr;
}

// The file-type row drawn as a chart node, or null (unkwon has none).
inline constexpr const Row *rowOfNode(ChartNodeKind type)
{
    for (const Row &row : fileTypes())
        if (row.nodeType == type)
            return &row;
    return nullptr;
}

// The file types in saved-space chart order, lowest row first.
inline constexpr std::array<ChartNodeKind, kFileTypeCount> chartOrder()
{
    std::array<ChartNodeKind, kFileTypeCount> order {};
    for (const Row &row : fileTypes())
        order[std::size_t(row.chartRow)] = row.nodeType;
    return order;
}

// A row out of place or a chart row given twice would mislabel a chart or a
// tally without any test noticing; the build refuses such a table instead.
inline constexpr bool isWellFormed()
{
    bool chartRowTaken[kFileTypeCount] = {};
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        const Row &row = kRows[i];
        const bool fileType = qint64(i) < kFileTypeCount;
        if (row.contentType != qint64(i) || !row.key || !row.iconName)
            return false;
        if (fileType != (row.counter != nullptr) || fileType != (row.nodeType != ChartNodeKind::unknown)
            || fileType != (row.chartKey != nullptr) || fileType != (row.chartRow >= 0))
            return false;
        if (fileType) {
            if (row.chartRow >= kFileTypeCount || chartRowTaken[row.chartRow])
                return false;
            chartRowTaken[row.chartRow] = true;
        }
    }
    return true;
}
static_assert(isWellFormed());

} // namespace FileTypeTable

} // namespace tarnwick
