#pragma once

#include <QColor>
#include <QPalette>

namespace tarnwick {

// The colours of the surfaces the application paints itself, in light and dark.
// Pure functions of the surface, the appearance and the palette that supplies
// the desktop's own colours; any thread.
namespace Palette {

enum class Surface {
    TopBar,
    ContentArea,
    LineView,
    LeftArea,
    Separator,
    SelectedRow,
    ScanButtonOutline,
    ScanButtonBackground,
    CylinderBaseTop,
    ResultsMask,
};

// Where a surface's colour comes from: a fixed value, or a role of the palette
// when the desktop decides it.
struct Source
{
    bool fromPalette = false;
    QPalette::ColorRole role = QPalette::NoRole;
    QColor fixed;
};

Source sourceFor(Surface surface, bool dark);

// The colour to paint surface with; palette fills in the desktop's colours.
QColor colourFor(Surface surface, bool dark, const QPalette &palette);

// Named desktop colours the views draw with besides the surfaces.
QColor separatorColor(const QPalette &palette);
QColor labelColor(const QPalette &palette);
// The desktop-neutral system colours, light and dark variants, that the
// charts and the scan button mark file types and states with.
QColor systemBlueColor(bool dark);
QColor systemRedColor(bool dark);
QColor systemGreenColor(bool dark);
QColor systemPurpleColor(bool dark);
QColor systemOrangeColor(bool dark);

// from moved t of the way (0 to 1) towards to, colour only: from's alpha stays.
QColor mixed(const QColor &from, const QColor &to, double t);

// Small text and icons need this contrast against what they are painted on.
inline constexpr double kMinimumContrast = 4.5;
// The contrast ratio of foreground over background, 1 to 21 (foreground's
// alpha composed over the background first).
double contrastRatio(const QColor &foreground, const QColor &background);
// foreground made darker or lighter, as little as needed, to reach
// kMinimumContrast on background; unchanged when it already does.
QColor readableOn(const QColor &foreground, const QColor &background);
// The titles the home charts print: the window's text, readable on the window.
QColor chartTextColor(const QPalette &palette);
// The sizes the home charts print: the system blue, readable on the window.
QColor valueTextColor(const QPalette &palette);

} // namespace Palette

} // namespace tarnwick
