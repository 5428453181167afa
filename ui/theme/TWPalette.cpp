/*
 * Resolves each painted surface to a colour. sourceFor picks, per surface and appearance, either a
 * fixed colour or a palette role, and colourFor reads that role from the palette's Active group.
 * The remaining functions return desktop colours from set roles, plus a fixed grey and the system
 * blue.
 */
#include "theme/TWPalette.h"

namespace TWPalette {

namespace {

Source fixedColour(const QColor &colour)
{
    return Source{false, QPalette::NoRole, colour};
}

Source paletteRole(QPalette::ColorRole role)
{
    return Source{true, role, QColor()};
}

// A neutral grey with level 0 to 255 in every channel and alpha 0 to 1; grey(250) is an opaque
// near-white.
QColor grey(int level, qreal alpha = 1.0)
{
    QColor colour(level, level, level);
    colour.setAlphaF(alpha);
    return colour;
}

// Desktop themes give separators no role of their own; the mid tone is what
// Qt's own styles draw frames with.
constexpr QPalette::ColorRole kSeparatorRole = QPalette::Mid;
constexpr QPalette::ColorRole kControlBackgroundRole = QPalette::Base;

} // namespace

Source sourceFor(Surface surface, bool dark)
{
    switch (surface) {
    case Surface::TopBar:
        return dark ? paletteRole(kControlBackgroundRole) : fixedColour(grey(250));
    case Surface::ContentArea:
        return dark ? paletteRole(kControlBackgroundRole) : fixedColour(Qt::white);
    case Surface::LineView:
        return dark ? fixedColour(grey(30)) : fixedColour(Qt::white);
    case Surface::LeftArea:
        return dark ? fixedColour(QColor(33, 30, 37)) : fixedColour(QColor(228, 223, 232));
    case Surface::Separator:
        return paletteRole(kSeparatorRole);
    case Surface::SelectedRow:
        return dark ? fixedColour(QColor(53, 46, 57)) : fixedColour(QColor(193, 186, 194));
    case Surface::ScanButtonOutline:
        // 0.3 × 255 = 76.5 rounds to 77.
        return dark ? fixedColour(grey(qRound(0.3 * 255))) : paletteRole(kSeparatorRole);
    case Surface::ScanButtonBackground:
        return dark ? paletteRole(QPalette::Window) : fixedColour(grey(250));
    case Surface::CylinderBaseTop:
        // 0.6 × 255 = 153 in dark, 0.8 × 255 = 204 in light.
        return fixedColour(grey(qRound((dark ? 0.6 : 0.8) * 255)));
    case Surface::ResultsMask:
        // The same grey of 204 in both appearances, at 20% opacity, so what lies beneath shows
        // through.
        return fixedColour(grey(qRound(0.8 * 255), 0.2));
    }
    // Reached only by a value outside the enum; gives an invalid QColor.
    return fixedColour(QColor());
}

QColor colourFor(Surface surface, bool dark, const QPalette &palette)
{
    const Source source = sourceFor(surface, dark);
    // Always the Active group, so the surface keeps its colour when the window loses focus.
    return source.fromPalette ? palette.color(QPalette::Active, source.role) : source.fixed;
}

QColor separatorColor(const QPalette &palette)
{
    return palette.color(QPalette::Active, kSeparatorRole);
}

QColor controlBackgroundColor(const QPalette &palette)
{
    return palette.color(QPalette::Active, kControlBackgroundRole);
}

QColor controlColor(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::Button);
}

QColor labelColor(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::WindowText);
}

QColor lightGrayColor()
{
    return grey(170);
}

QColor systemBlueColor(bool dark)
{
    return dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
}

} // namespace TWPalette
