#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>

class QWidget;

namespace tarnwick {

// Drawing helpers every custom view shares: the one dark-appearance test and
// icon tinting. Free functions; UI thread.
namespace Appearance {

// True when the widget's palette (or palette) is dark: its window colour is
// darker than its text colour. Qt 6.4 has no colour-scheme hint, so the
// palette is the truth.
bool isDarkUI(const QWidget *widget);
bool isDarkPalette(const QPalette &palette);

// A copy of image that keeps its shape and transparency and takes colour
// everywhere it is opaque.
QImage tintedWith(const QImage &image, const QColor &colour);

} // namespace Tarnwick

} // namespace tarnwick
