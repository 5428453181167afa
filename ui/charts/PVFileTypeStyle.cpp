#include "charts/PVFileTypeStyle.h"

#include "model/TWFileTypeTable.h"
#include "support/TWMultilingualManager.h"

namespace PVFileTypeStyle {

QColor colorForType(PVFileType type, bool dark)
{
    switch (type) {
    case PVFileType::photo:
        return dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
    case PVFileType::video:
        return dark ? QColor(48, 209, 88) : QColor(52, 199, 89);
    case PVFileType::audio:
        return dark ? QColor(255, 159, 10) : QColor(255, 149, 0);
    case PVFileType::doc:
        return QColor(162, 228, 184);
    case PVFileType::zipfile:
        return dark ? QColor(191, 90, 242) : QColor(175, 82, 222);
    case PVFileType::others:
        return dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
    case PVFileType::folder:
        return dark ? QColor(255, 214, 10) : QColor(255, 204, 0);
    case PVFileType::unkwon:
        break;
    }
    QColor translucent(204, 204, 204);
    translucent.setAlphaF(0.5);
    return translucent;
}

QString titleForType(PVFileType type)
{
    const TWFileTypeTable::Row *row = TWFileTypeTable::rowOfNode(type);
    return row ? TWMultilingualManager::LocalizedString(row->chartKey) : QString();
}

QVector<PVFileInfo> homeChartNodes()
{
    // The saved-space chart's order; folders hold nothing of their own to draw.
    QVector<PVFileInfo> nodes;
    for (const PVFileType type : TWFileTypeTable::chartOrder())
        if (type != PVFileType::folder)
            nodes.append({type, 0});
    return nodes;
}

} // namespace PVFileTypeStyle
