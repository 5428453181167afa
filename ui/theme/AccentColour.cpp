/*
 * Reads the accent as the active highlight of the widget's palette, or of the application palette
 * when no widget is given.
 */
#include "theme/AccentColour.h"

#include <QApplication>
#include <QWidget>

namespace tarnwick {

namespace AccentColour {

QColor projectColor(const QWidget *widget)
{
    return projectColor(widget ? widget->palette() : QApplication::palette());
}

QColor projectColor(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::Highlight);
}

} // namespace Adds

} // namespace tarnwick
