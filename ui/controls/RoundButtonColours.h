#pragma once

#include <QColor>

namespace tarnwick {

// The scan button's own fixed colour; the system colours it also paints with
// are Palette's. Free functions; any thread.
namespace RoundButtonColours {

// The scan button's disc, drawn at the button's own opacity.
inline QColor discRed() { return QColor(252, 32, 37); }

} // namespace RoundButtonColours

} // namespace tarnwick
