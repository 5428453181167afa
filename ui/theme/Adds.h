#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// The application's accent colour. Free functions; UI thread.
namespace Adds {

// The palette's highlight colour: the desktop's accent where it sets one.
QColor projectColor(const QWidget *widget = nullptr);
QColor projectColor(const QPalette &palette);

} // namespace Adds
