#pragma once

#include <QColor>

// The scan button's own fixed colour; the system colours it also paints with
// are TWPalette's. Free functions; any thread.
namespace PVColors {

// The scan button's disc, drawn at the button's own opacity.
inline QColor discRed() { return QColor(252, 32, 37); }

} // namespace PVColors
