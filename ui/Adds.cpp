/*
 * Reads the active highlight colour from the widget's palette, or from the application's palette
 * when widget is null.
 */
#include "Adds.h"

#include <QApplication>
#include <QWidget>

namespace Adds {

QColor projectColor(const QWidget *widget)
{
    const QPalette palette = widget ? widget->palette() : QApplication::palette();
    return palette.color(QPalette::Active, QPalette::Highlight);
}

} // namespace Adds
