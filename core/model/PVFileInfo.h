#pragma once

#include <QtGlobal>

#include <cstddef>
#include <functional>

// Kind of a home-chart node; the order is part of the contract (values 0 to 7).
enum class PVFileType : int { photo, video, audio, doc, zipfile, others, folder, unkwon };

// One node of the home charts: a file type and the bytes it holds. A plain
// value, copied to the UI thread.
struct PVFileInfo
{
    PVFileType type = PVFileType::unkwon;
    qint64 size = 0;

    friend bool operator==(const PVFileInfo &, const PVFileInfo &) = default;
};

template <>
struct std::hash<PVFileType>
{
    std::size_t operator()(PVFileType t) const noexcept { return static_cast<std::size_t>(t); }
};
