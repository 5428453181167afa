#pragma once

#include <QtGlobal>

#include <cstddef>
#include <functional>

namespace tarnwick {

// Kind of a home-chart node; the order is part of the contract (values 0 to 7).
enum class ChartNodeKind : int { photo, video, audio, doc, zipfile, others, folder, unknown };

// One node of the home charts: a file type and the bytes it holds. A plain
// value, copied to the UI thread.
struct ChartNode
{
    ChartNodeKind type = ChartNodeKind::unknown;
    qint64 size = 0;

    friend bool operator==(const ChartNode &, const ChartNode &) = default;
};

} // namespace tarnwick

template <>
struct std::hash<tarnwick::ChartNodeKind>
{
    std::size_t operator()(tarnwick::ChartNodeKind t) const noexcept { return static_cast<std::size_t>(t); }
};
