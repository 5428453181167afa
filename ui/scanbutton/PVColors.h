#pragma once

#include <QColor>

// The fixed colours of the animated buttons and rings, each in its light and
// dark variant. Free functions; any thread.
namespace PVColors {

inline QColor systemRed(bool dark) { return dark ? QColor(255, 69, 58) : QColor(255, 59, 48); }
inline QColor systemGreen(bool dark) { return dark ? QColor(48, 209, 88) : QColor(52, 199, 89); }
// The scan button's disc, drawn at the button's own opacity.
inline QColor discRed() { return QColor(252, 32, 37); }

} // namespace PVColors
