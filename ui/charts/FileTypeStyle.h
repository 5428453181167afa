#pragma once

#include "model/ChartNode.h"

#include <QColor>
#include <QString>
#include <QVector>

namespace tarnwick {

// The one colour and one title of each file type, shared by the cylinder
// chart, its legend and the saved-space bar chart. Pure; UI thread for the
// titles (they are looked up in the current language).
namespace FileTypeStyle {

// The type's colour in light or dark appearance; the named system colours
// are a little brighter in dark so they keep their contrast.
QColor colorForType(ChartNodeKind type, bool dark);
// The type's title in the user's language; the unknown type has none.
QString titleForType(ChartNodeKind type);

// The six nodes the home view feeds to the cylinder and its legend, lowest
// first: Other, Archives, PDF, Music, Movies, Images, every size 0. Folders
// are never drawn there.
QVector<ChartNode> homeChartNodes();

} // namespace FileTypeStyle

} // namespace tarnwick
