/*
 * Maps each file type to its chart colour and localized title, and builds the home chart's
 * starting node list from the table's chart order.
 */
#include "charts/FileTypeStyle.h"

#include "model/FileTypeTable.h"
#include "support/Translations.h"
#include "theme/Palette.h"

namespace tarnwick {

namespace FileTypeStyle {

QColor colorForType(ChartNodeKind type, bool dark)
{
    switch (type) {
    case ChartNodeKind::photo:
        return Palette::systemRedColor(dark);
    case ChartNodeKind::video:
        return Palette::systemGreenColor(dark);
    case ChartNodeKind::audio:
        return Palette::systemOrangeColor(dark);
    case ChartNodeKind::doc:
        return QColor(162, 228, 184);
    case ChartNodeKind::zipfile:
        return Palette::systemPurpleColor(dark);
    case ChartNodeKind::others:
        return Palette::systemBlueColor(dark);
    case ChartNodeKind::folder:
        // Documents and folders get fixed colours instead of named system colours; only the
        // folder's colour differs between light and dark.
        return dark ? QColor(255, 214, 10) : QColor(255, 204, 0);
    case ChartNodeKind::unknown:
        break;
    }
    // The unknown type, and any value the switch does not name, falls through to a
    // half-transparent light grey.
    QColor translucent(204, 204, 204);
    translucent.setAlphaF(0.5);
    return translucent;
}

QString titleForType(ChartNodeKind type)
{
    const FileTypeTable::Row *row = FileTypeTable::rowOfNode(type);
    // A type without a table row yields an empty title.
    return row ? Translations::localized(row->chartKey) : QString();
}

QVector<ChartNode> homeChartNodes()
{
    // The saved-space chart's order; folders hold nothing of their own to draw.
    QVector<ChartNode> nodes;
    for (const ChartNodeKind type : FileTypeTable::chartOrder())
        if (type != ChartNodeKind::folder)
            nodes.append({type, 0});
    return nodes;
}

} // namespace FileTypeStyle

} // namespace tarnwick
