#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace tarnwick {

// The application's accent colour. Free functions; UI thread.
namespace AccentColour {

// The palette's highlight colour: the desktop's accent where it sets one.
QColor projectColor(const QWidget *widget = nullptr);
QColor projectColor(const QPalette &palette);

} // namespace Adds

} // namespace tarnwick
