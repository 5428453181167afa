/*
 * Draws one stored image at the rectangle pictureRect gives. pictureRect works in logical units,
 * so the image's device pixel ratio decides how large it appears. setImage only stores the image
 * and schedules a repaint. The Paper style lays stacked translucent rings under the picture before
 * drawing it, and both styles finish with a one-pixel edge in the text colour.
 */
#include "results/PreviewCanvas.h"

#include "theme/Appearance.h"

#include <QPainter>
#include <QPainterPath>

namespace tarnwick {

PreviewCanvas::PreviewCanvas(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PreviewCanvas::setImage(const QImage &image, Style style)
{
    m_image = image;
    m_style = style;
    update();
}

QRectF PreviewCanvas::pictureRect(const QSizeF &picture, const QRectF &bounds, qreal margin)
{
    // When the margins leave no room, or the picture has no size, the result is an empty rect and
    // paintEvent draws nothing.
    const QRectF room = bounds.adjusted(margin, margin, -margin, -margin);
    if (picture.isEmpty() || room.isEmpty())
        return QRectF();
    QSizeF size = picture;
    // The picture only ever shrinks. A 200×100 picture in a 400×300 room stays 200×100, while an
    // 800×400 one becomes 400×200.
    if (size.width() > room.width() || size.height() > room.height())
        size = picture.scaled(room.size(), Qt::KeepAspectRatio);
    return QRectF(room.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void PreviewCanvas::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    const QRectF target = pictureRect(m_image.deviceIndependentSize(), QRectF(rect()), kMargin);
    if (target.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool dark = Appearance::isDarkUI(this);
    if (m_style == Style::Paper) {
        // A shadow in a few soft rings reads as paper lifted off the page.
        painter.setPen(Qt::NoPen);
        // Each ring is one pixel larger on every side and shifted one pixel down. The translucent
        // fills overlap, so the shadow is darkest close to the picture and fades outward.
        for (int ring = 4; ring >= 1; --ring) {
            painter.setBrush(QColor(0, 0, 0, dark ? 40 : 9));
            painter.drawRoundedRect(target.adjusted(-ring, -ring + 1, ring, ring + 1), ring, ring);
        }
    }
    painter.drawImage(target, m_image);
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(dark ? 0.25 : 0.15);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(Qt::NoBrush);
    // The rect is inset by half a pixel so the one-pixel pen lies on whole pixels just inside the
    // picture.
    painter.drawRect(target.adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace tarnwick
