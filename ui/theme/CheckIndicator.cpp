/*
 * Draws a check box indicator that stays visible on every surface it sits on. draw() asks
 * styleBoxIsReadable(), which paints the style's unchecked box off-screen on each colour from
 * surfaces() and measures it with outlineContrast(); each verdict is cached. When any surface
 * falls short of kMinimumOutlineContrast, drawOwnBox() paints a rounded box instead, and
 * reaching() moves its outline, fill and tick colours until they meet that contrast.
 */
#include "theme/CheckIndicator.h"

#include "theme/Appearance.h"
#include "theme/Palette.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace tarnwick {

namespace CheckIndicator {

namespace {

bool standsOutFromAll(const QColor &colour, const QList<QColor> &behind)
{
    return std::all_of(behind.cbegin(), behind.cend(), [&colour](const QColor &surface) {
        return Palette::contrastRatio(colour, surface) >= kMinimumOutlineContrast;
    });
}

// start moved towards the first of towards that gets it there, as little as
// needed, until it stands out from every colour behind; a palette whose own
// text cannot do that still gets black or white.
QColor reaching(const QColor &start, const QList<QColor> &towards, const QList<QColor> &behind)
{
    // Each target is tried in 33 mixes, from start itself at step 0 to the target at step 32; the
    // first mix that passes is returned, so the colour moves as little as it must.
    constexpr int kSteps = 32;
    QColor best;
    double bestWorst = 0;
    for (const QColor &toward : towards) {
        for (int step = 0; step <= kSteps; ++step) {
            const QColor candidate = Palette::mixed(start, toward, double(step) / kSteps);
            if (standsOutFromAll(candidate, behind))
                return candidate;
        }
        // 21 is the highest possible contrast ratio, so this starts above any real value and ends
        // as the target's weakest contrast across the surfaces.
        double worst = 21;
        for (const QColor &surface : behind)
            worst = std::min(worst, Palette::contrastRatio(toward, surface));
        if (worst > bestWorst) {
            bestWorst = worst;
            best = toward;
        }
    }
    // Reached only when no mix of any target passes: the target with the highest weakest contrast
    // wins, so on ties the earlier one, the palette's text, is kept.
    return best;
}

void drawOwnBox(const QStyleOption &option, QPainter &painter)
{
    const QPalette &palette = option.palette;
    const QList<QColor> behind = surfaces(palette);
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const QList<QColor> extremes{text, Qt::black, Qt::white};
    // Outline and accent both start from palette colours and move towards the text colour first,
    // then black, then white, only as far as the surfaces demand.
    const QColor outline = reaching(base, extremes, behind);
    const QColor accent = reaching(palette.color(QPalette::Active, QPalette::Highlight), extremes, behind);
    const bool on = option.state & QStyle::State_On;
    const bool partial = option.state & QStyle::State_NoChange;
    const bool keyboardFocus
        = (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange);

    // Whole pixels, so that at scale 1 the straight sides are one crisp line.
    const int side = std::min(option.rect.width(), option.rect.height());
    // Integer division keeps the square on whole pixels: a 20x16 rect gives side 16, placed 2
    // pixels in from the left.
    const QRectF box(option.rect.x() + (option.rect.width() - side) / 2,
                     option.rect.y() + (option.rect.height() - side) / 2, side, side);
    const qreal penWidth = keyboardFocus ? 2.0 : 1.0;
    // The inset is half the pen width, so the stroke stays inside box; a 2-pixel focus pen moves
    // the edge in by 1.
    const QRectF edge = box.adjusted(penWidth / 2, penWidth / 2, -penWidth / 2, -penWidth / 2);
    const qreal radius = side * 0.2;
    QColor fill = on || partial ? accent : base;
    if (option.state & QStyle::State_Sunken)
        fill = Palette::mixed(fill, text, 0.15);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!(option.state & QStyle::State_Enabled))
        painter.setOpacity(0.45);
    painter.setPen(QPen(on || partial || keyboardFocus ? accent : outline, penWidth));
    painter.setBrush(fill);
    painter.drawRoundedRect(edge, radius, radius);
    if (on || partial) {
        // The tick is measured only against the accent fill it sits on, starting from the
        // highlighted-text colour.
        const QColor mark = reaching(palette.color(QPalette::Active, QPalette::HighlightedText), {Qt::white, Qt::black},
                                     {accent});
        painter.setPen(QPen(mark, std::max(1.5, side * 0.12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        // Points are fractions of side from the box's top-left, so the tick scales with the box:
        // with side 20 the tick's corner is at (8.6, 13.8).
        const auto at = [&box, side](qreal x, qreal y) { return box.topLeft() + QPointF(x * side, y * side); };
        if (partial)
            painter.drawLine(at(0.28, 0.5), at(0.72, 0.5));
        else
            painter.drawPolyline(QPolygonF{at(0.26, 0.52), at(0.43, 0.69), at(0.75, 0.33)});
    }
    painter.restore();
}

} // namespace

QList<QColor> surfaces(const QPalette &palette)
{
    const bool dark = Appearance::isDarkPalette(palette);
    QList<QColor> result;
    for (const QColor &surface : {palette.color(QPalette::Active, QPalette::Window),
                                  palette.color(QPalette::Active, QPalette::Base),
                                  Palette::colourFor(Palette::Surface::ContentArea, dark, palette),
                                  Palette::colourFor(Palette::Surface::SelectedRow, dark, palette)}) {
        // Duplicates are dropped so that no colour is measured twice: in a dark palette, for
        // example, the content area takes Base, which is already the second entry.
        if (!result.contains(surface))
            result.append(surface);
    }
    return result;
}

double outlineContrast(const QImage &image, const QRect &box, const QColor &background)
{
    // A style may draw its outline a pixel or two outside the rect it is given.
    constexpr int kOutside = 2;
    const QPoint middle = box.center();
    const auto strongest = [&](QPoint from, QPoint step, int count) {
        double best = 1;
        for (int i = 0; i < count; ++i, from += step) {
            if (image.rect().contains(from))
                best = std::max(best, Palette::contrastRatio(image.pixelColor(from), background));
        }
        return best;
    };
    // A 16-pixel box at left 4 has its middle at x 11, so across is 11 - 4 + 2 + 1 = 10 pixels,
    // scanned from x 2 to x 11.
    const int across = middle.x() - box.left() + kOutside + 1;
    const int down = middle.y() - box.top() + kOutside + 1;
    // The weakest side decides, so an outline that is missing on a single edge still fails.
    return std::min({strongest(QPoint(box.left() - kOutside, middle.y()), QPoint(1, 0), across),
                      strongest(QPoint(box.right() + kOutside, middle.y()), QPoint(-1, 0), across),
                      strongest(QPoint(middle.x(), box.top() - kOutside), QPoint(0, 1), down),
                      strongest(QPoint(middle.x(), box.bottom() + kOutside), QPoint(0, -1), down)});
}

bool styleBoxIsReadable(const QStyle *style, const QPalette &palette, const QSize &size)
{
    if (!style || size.isEmpty())
        return true;
    // Never cleared. The key holds the style's name and address, the palette's cacheKey and the
    // size, so a changed palette is measured anew.
    static QHash<QString, bool> known;
    const QString key = QStringLiteral("%1 %2 %3 %4x%5")
                            .arg(style->name())
                            .arg(quintptr(style))
                            .arg(palette.cacheKey())
                            .arg(size.width())
                            .arg(size.height());
    if (const auto found = known.constFind(key); found != known.cend())
        return *found;

    // The margin leaves room for pixels a style paints outside its rect, which outlineContrast
    // also scans.
    constexpr int kMargin = 4;
    const QRect box(QPoint(kMargin, kMargin), size);
    bool readable = true;
    for (const QColor &surface : surfaces(palette)) {
        QImage image(size + QSize(2 * kMargin, 2 * kMargin), QImage::Format_ARGB32_Premultiplied);
        image.fill(surface);
        QPainter painter(&image);
        QStyleOptionButton option;
        option.rect = box;
        option.palette = palette;
        option.state = QStyle::State_Enabled | QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, nullptr);
        painter.end();
        // One surface below the threshold is enough to switch to the own box for every surface.
        if (outlineContrast(image, box, surface) < kMinimumOutlineContrast) {
            readable = false;
            break;
        }
    }
    known.insert(key, readable);
    return readable;
}

void draw(const QStyle *style, const QStyleOption *option, QPainter *painter, const QWidget *widget)
{
    if (!option || !painter)
        return;
    if (style && styleBoxIsReadable(style, option->palette, option->rect.size()))
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, option, painter, widget);
    else
        drawOwnBox(*option, *painter);
}

} // namespace CheckIndicator

} // namespace tarnwick
