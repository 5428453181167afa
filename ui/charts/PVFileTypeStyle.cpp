/*
 * Maps file types to their chart colours and translated titles, and builds the zero-sized node
 * list the saved-space chart starts from, in the type table's chart order.
 */
#include "charts/PVFileTypeStyle.h"

#include "model/TWFileTypeTable.h"
#include "support/TWMultilingualManager.h"
#include "theme/TWPalette.h"

namespace PVFileTypeStyle {

QColor colorForType(PVFileType type, bool dark)
{
    // Most types take a system colour for the current appearance; doc has one fixed green for both
    // appearances, and folder a fixed yellow per appearance.
    switch (type) {
    case PVFileType::photo:
        return TWPalette::systemRedColor(dark);
    case PVFileType::video:
        return TWPalette::systemGreenColor(dark);
    case PVFileType::audio:
        return TWPalette::systemOrangeColor(dark);
    case PVFileType::doc:
        return QColor(162, 228, 184);
    case PVFileType::zipfile:
        return TWPalette::systemPurpleColor(dark);
    case PVFileType::others:
        return TWPalette::systemBlueColor(dark);
    case PVFileType::folder:
        return dark ? QColor(255, 214, 10) : QColor(255, 204, 0);
    case PVFileType::unkwon:
        break;
    }
    // Unknown, and any value not listed above, falls through to a half-transparent light grey.
    QColor translucent(204, 204, 204);
    translucent.setAlphaF(0.5);
    return translucent;
}

QString titleForType(PVFileType type)
{
    const TWFileTypeTable::Row *row = TWFileTypeTable::rowOfNode(type);
    // The title is empty when the type has no row in the table.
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
