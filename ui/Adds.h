#pragma once

#include <QColor>

class QWidget;

// The application's accent colour. Free function; UI thread.
namespace Adds {

// The palette's highlight colour: the desktop's accent where it sets one.
QColor projectColor(const QWidget *widget = nullptr);

} // namespace Adds
