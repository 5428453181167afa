#include "theme/Drawing.h"

#include <algorithm>

namespace tarnwick {

namespace Drawing {

QRectF flipped(const QRectF &rect, qreal height)
{
    return QRectF(rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height());
}

QFont designFont(const QFont &applicationFont, qreal designPointSize, QFont::Weight weight)
{
    QFont font = applicationFont;
    // A desktop font given in pixels has no point size; its pixel size scales the same way.
    if (applicationFont.pointSizeF() > 0)
        font.setPointSizeF(designPointSize * applicationFont.pointSizeF() / kDesignBodyPointSize);
    else if (applicationFont.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(designPointSize * applicationFont.pixelSize() / kDesignBodyPointSize)));
    font.setWeight(weight);
    return font;
}

} // namespace Drawing

} // namespace tarnwick
