#pragma once

#include "model/ChartNode.h"

#include <QColor>
#include <QString>

namespace tarnwick {

// One bar of the saved-space chart: its colour, title and byte count. The
// type is kept so colour and title can follow the appearance and language.
// A plain value; UI thread.
struct BarChartItem
{
    QColor color;
    QString title;
    qint64 size = 0;
    ChartNodeKind type = ChartNodeKind::unknown;

    friend bool operator==(const BarChartItem &, const BarChartItem &) = default;
};

} // namespace tarnwick
