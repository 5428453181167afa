/*
 * Draws PVCustomButton as a filled capsule with centred text and a thin outline, switching fill,
 * text colour and font weight as the pointer enters and leaves. enterEvent and leaveEvent feed
 * setMouseHover, which repaints only on a real change. paintEvent takes its colours and font from
 * lookFor for the current hover state and its shape from capsuleRect, so those static helpers can
 * be checked without painting.
 */
#include "controls/PVCustomButton.h"

#include "controls/TWSurfacePainting.h"
#include "theme/Adds.h"
#include "theme/TWDrawing.h"
#include "theme/TWPalette.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QPainter>

PVCustomButton::PVCustomButton(QWidget *parent)
    : QPushButton(parent)
{
    // Asks Qt for hover updates when the pointer enters or leaves.
    setAttribute(Qt::WA_Hover);
}

PVCustomButton::PVCustomButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setAttribute(Qt::WA_Hover);
}

void PVCustomButton::setMouseHover(bool hover)
{
    if (m_isMouseHover == hover)
        return;
    m_isMouseHover = hover;
    update();
}

PVCustomButton::Look PVCustomButton::lookFor(bool hover, const QPalette &palette)
{
    Look look;
    look.fill = hover ? Adds::projectColor(palette) : TWPalette::controlColor(palette);
    look.text = hover ? QColor(Qt::white) : TWPalette::labelColor(palette);
    look.outline = TWPalette::lightGrayColor();
    // Hovered text is Normal weight and resting text is Light. sizeHint measures with
    // helvetica(16) alone, whatever weight that gives.
    look.font = TWDrawing::helvetica(16, hover ? QFont::Normal : QFont::Light);
    return look;
}

QRectF PVCustomButton::capsuleRect(const QSizeF &size)
{
    return QRectF(QPointF(0, 0), size).adjusted(2, 2, -2, -2);
}

QSize PVCustomButton::sizeHint() const
{
    const QFontMetrics metrics(TWDrawing::helvetica(16));
    // Height is the line height plus 16, and width adds one height for the round ends plus 8. For
    // example, a line height of 19 gives height 35 and width text+43.
    const int height = metrics.height() + 16;
    return QSize(metrics.horizontalAdvance(text()) + height + 8, height);
}

void PVCustomButton::paintEvent(QPaintEvent *)
{
    const Look look = lookFor(m_isMouseHover, palette());
    const QRectF capsule = capsuleRect(size());
    const qreal radius = TWDrawing::capsuleRadius(capsule);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.fill);
    painter.drawRoundedRect(capsule, radius, radius);
    painter.setFont(look.font);
    painter.setPen(look.text);
    painter.drawText(capsule, Qt::AlignCenter, text());
    // The outline goes last, with no brush, so it sits over the fill and the text without covering
    // them.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(look.outline, 1.0));
    painter.drawRoundedRect(capsule, radius, radius);
}

void PVCustomButton::enterEvent(QEnterEvent *event)
{
    setMouseHover(true);
    QPushButton::enterEvent(event);
}

void PVCustomButton::leaveEvent(QEvent *event)
{
    setMouseHover(false);
    QPushButton::leaveEvent(event);
}

void PVCustomButton::changeEvent(QEvent *event)
{
    // Colours are read from the palette at paint time, so a palette change only needs a repaint.
    if (TWSurfacePainting::isPaletteChange(event))
        update();
    QPushButton::changeEvent(event);
}
