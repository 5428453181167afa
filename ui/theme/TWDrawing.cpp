#include "theme/TWDrawing.h"

namespace TWDrawing {

QRectF flipped(const QRectF &rect, qreal height)
{
    return QRectF(rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height());
}

QFont helvetica(int pixelSize, QFont::Weight weight)
{
    QFont font(QStringLiteral("Helvetica"));
    // Where Helvetica is missing, fontconfig picks its metric twin; the hint
    // keeps Qt from falling back to a serif face.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

qreal capsuleRadius(const QRectF &rect)
{
    return rect.height() / 2.0;
}

} // namespace TWDrawing
