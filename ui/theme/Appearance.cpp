/*
 * Decides darkness by comparing window and text lightness, and tints an image by painting one flat
 * colour over it with SourceIn, so only its opaque pixels take the colour.
 */
#include "theme/Appearance.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace tarnwick {

namespace Appearance {

bool isDarkUI(const QWidget *widget)
{
    return isDarkPalette(widget ? widget->palette() : QApplication::palette());
}

bool isDarkPalette(const QPalette &palette)
{
    // Light text on a darker window means dark: window lightness 40 against text lightness 220
    // gives true.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QImage tintedWith(const QImage &image, const QColor &colour)
{
    if (image.isNull())
        return QImage();
    // Converting gives the painter an alpha channel to keep, even when the source image has none.
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), colour);
    return result;
}

} // namespace Tarnwick

} // namespace tarnwick
