#pragma once

#include <QColor>
#include <QList>
#include <QRect>

class QImage;
class QPainter;
class QPalette;
class QStyle;
class QStyleOption;
class QWidget;

namespace tarnwick {

// The box of a check box, readable on every surface a box is drawn on: the
// style's own box where its unchecked outline stands out from those surfaces
// at least kMinimumOutlineContrast (measured once per style, palette and
// size), otherwise a rounded box of its own in palette colours chosen to. Some
// styles draw the outline barely darker than the window (Fusion with a dark
// desktop palette, such as GTK's dark Adwaita), which leaves an unchecked box
// invisible. Used by the file rows and the check box control. Free functions;
// UI thread (the measurements are kept).
namespace CheckIndicator {

// What a control's boundary needs against its surroundings.
inline constexpr double kMinimumOutlineContrast = 3.0;

// Draws PE_IndicatorCheckBox for option (its rect, state and palette), as
// style->drawPrimitive() would when the style's box is readable.
void draw(const QStyle *style, const QStyleOption *option, QPainter *painter, const QWidget *widget);

// The surfaces a check box sits on with palette: the window, the fields, the
// file list and its selected row.
QList<QColor> surfaces(const QPalette &palette);

// Whether style's unchecked box, drawn size big with palette, stands out
// enough from every surface.
bool styleBoxIsReadable(const QStyle *style, const QPalette &palette, const QSize &size);

// How far the box drawn at box in image stands out from background: its
// weakest side, each side taken at its strongest pixel on the way in from a
// little outside the box to its middle.
double outlineContrast(const QImage &image, const QRect &box, const QColor &background);

} // namespace CheckIndicator

} // namespace tarnwick
