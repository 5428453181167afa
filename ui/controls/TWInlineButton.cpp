/*
 * Draws a push button as a rounded capsule in 12-point Helvetica: lookFor picks the fill and title
 * colours from pressed state and dark mode, paintEvent fills the capsule and centres the title,
 * and sizeHint pads the title by one button height.
 */
#include "controls/TWInlineButton.h"

#include "controls/TWSurfacePainting.h"
#include "theme/TWDrawing.h"
#include "theme/TWPalette.h"
#include "theme/Tarnwick.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

TWInlineButton::TWInlineButton(QWidget *parent)
    : QPushButton(parent)
{
}

TWInlineButton::TWInlineButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
}

TWInlineButton::Look TWInlineButton::lookFor(bool highlighted, bool dark, const QPalette &palette)
{
    Look look;
    look.fill = highlighted ? TWPalette::lightGrayColor() : TWPalette::controlBackgroundColor(palette);
    look.text = highlighted ? QColor(Qt::white) : TWPalette::systemBlueColor(dark);
    look.font = TWDrawing::helvetica(12);
    return look;
}

QSize TWInlineButton::sizeHint() const
{
    const QFontMetrics metrics(TWDrawing::helvetica(12));
    // Example: a font height of 14 gives a 22-pixel-high button, and a 60-pixel title gives a
    // width of 82, leaving 11 pixels on each side.
    const int height = metrics.height() + 8;
    return QSize(metrics.horizontalAdvance(text()) + height, height);
}

void TWInlineButton::paintEvent(QPaintEvent *)
{
    const Look look = lookFor(isDown(), Tarnwick::isDarkUI(this), palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.fill);
    painter.drawRoundedRect(bounds, TWDrawing::capsuleRadius(bounds), TWDrawing::capsuleRadius(bounds));
    painter.setFont(look.font);
    painter.setPen(look.text);
    // The title is centred in the bounds after they are inset by one pixel at the top and bottom.
    painter.drawText(bounds.adjusted(0, 1, 0, -1), Qt::AlignCenter, text());
}

void TWInlineButton::changeEvent(QEvent *event)
{
    // The colours are read from the palette at paint time, so a repaint is enough to follow the
    // change.
    if (TWSurfacePainting::isPaletteChange(event))
        update();
    QPushButton::changeEvent(event);
}
