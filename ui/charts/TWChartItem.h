#pragma once

#include "model/PVFileInfo.h"

#include <QColor>
#include <QString>

// One bar of the saved-space chart: its colour, title and byte count. The
// type is kept so colour and title can follow the appearance and language.
// A plain value; UI thread.
struct TWChartItem
{
    QColor color;
    QString title;
    qint64 size = 0;
    PVFileType type = PVFileType::unkwon;

    friend bool operator==(const TWChartItem &, const TWChartItem &) = default;
};
