/*
 * Maps each named surface to a fixed colour or a desktop palette role, depending on whether the
 * palette is light or dark, and resolves it against a palette. Contrast is measured as relative
 * luminance on linearised sRGB. readableOn() moves a colour towards black or white until it reads
 * against its background.
 */
#include "theme/Palette.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace Palette {

namespace {

Source fixedColour(const QColor &colour)
{
    // With fromPalette false only fixed is used and role is ignored; paletteRole() is the reverse.
    return Source{false, QPalette::NoRole, colour};
}

Source paletteRole(QPalette::ColorRole role)
{
    return Source{true, role, QColor()};
}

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
        // In dark mode the surface follows the desktop's field colour, while light mode uses fixed
        // near-white greys.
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
    // The hill behind the scan button stands out from the window by the
    // palette's own contrast between a field and the window, light or dark.
    case Surface::ScanButtonOutline:
        return paletteRole(kSeparatorRole);
    case Surface::ScanButtonBackground:
        return paletteRole(kControlBackgroundRole);
    case Surface::CylinderBaseTop:
        return fixedColour(grey(qRound((dark ? 0.6 : 0.8) * 255)));
    case Surface::ResultsMask:
        return fixedColour(grey(qRound(0.8 * 255), 0.2));
    }
    // Reached only for a value outside the enum, which gives an invalid colour.
    return fixedColour(QColor());
}

QColor colourFor(Surface surface, bool dark, const QPalette &palette)
{
    const Source source = sourceFor(surface, dark);
    // Roles are always read from the Active group, whatever state the widget is in.
    return source.fromPalette ? palette.color(QPalette::Active, source.role) : source.fixed;
}

QColor separatorColor(const QPalette &palette)
{
    return palette.color(QPalette::Active, kSeparatorRole);
}

QColor labelColor(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::WindowText);
}

QColor systemBlueColor(bool dark)
{
    return dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
}

QColor systemRedColor(bool dark)
{
    return dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
}

QColor systemGreenColor(bool dark)
{
    return dark ? QColor(48, 209, 88) : QColor(52, 199, 89);
}

QColor systemPurpleColor(bool dark)
{
    return dark ? QColor(191, 90, 242) : QColor(175, 82, 222);
}

QColor systemOrangeColor(bool dark)
{
    return dark ? QColor(255, 159, 10) : QColor(255, 149, 0);
}

namespace {

double linear(double channel)
{
    // Removes the sRGB gamma: 0.5 becomes about 0.214, while values up to 0.03928 scale linearly.
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

QColor composed(const QColor &foreground, const QColor &background)
{
    const QColor fg = foreground.toRgb();
    const QColor bg = background.toRgb();
    const double a = fg.alphaF();
    // A translucent foreground is flattened onto the background so that contrast is measured on
    // what is actually seen; the result is opaque.
    return QColor::fromRgbF(float(fg.redF() * a + bg.redF() * (1 - a)), float(fg.greenF() * a + bg.greenF() * (1 - a)),
                            float(fg.blueF() * a + bg.blueF() * (1 - a)));
}

} // namespace

QColor mixed(const QColor &from, const QColor &to, double t)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    // A straight RGB mix that keeps from's alpha: t 0.25 from black to white gives grey 0.25.
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), a.alphaF());
}

double contrastRatio(const QColor &foreground, const QColor &background)
{
    const double fg = luminance(composed(foreground, background));
    const double bg = luminance(background);
    // Ranges from 1 for equal colours to 21 for white on black, since (1 + 0.05) / (0 + 0.05) =
    // 21.
    return (std::max(fg, bg) + 0.05) / (std::min(fg, bg) + 0.05);
}

QColor readableOn(const QColor &foreground, const QColor &background)
{
    const QColor start = composed(foreground, background);
    // The composed colour is what gets tested, but a colour that passes is returned as given, so
    // its alpha survives; a moved colour comes back opaque.
    if (contrastRatio(start, background) >= kMinimumContrast)
        return foreground;
    // Towards black on a light background, towards white on a dark one; one
    // of the two always reaches 4.5:1. The hue stays as long as it can.
    const QColor end = luminance(background) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    constexpr int kSteps = 64;
    // Starts at step 1 because step 0 is start, which has already failed; each step moves a
    // further 1/64 of the way.
    for (int step = 1; step <= kSteps; ++step) {
        const QColor candidate = mixed(start, end, double(step) / kSteps);
        if (contrastRatio(candidate, background) >= kMinimumContrast)
            return candidate;
    }
    // If even the full mix at step 64 fails, the extreme itself is returned.
    return end;
}

QColor chartTextColor(const QPalette &palette)
{
    return readableOn(labelColor(palette), palette.color(QPalette::Active, QPalette::Window));
}

QColor valueTextColor(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    // Dark when the window text is lighter than the window; this picks which blue to start from
    // before it is made readable.
    const bool dark = window.lightness() < palette.color(QPalette::Active, QPalette::WindowText).lightness();
    return readableOn(systemBlueColor(dark), window);
}

} // namespace Palette

} // namespace tarnwick
