/*
 * Paints every row of the category list by hand: the selection band when selected, a 28-pixel
 * category icon tinted so it reads on the row's surface, then the title over the model's info line
 * to its right. It reads the display text, IconNameRole and InfoTextRole from the model, and every
 * row is kRowHeight tall.
 */
#include "results/CategoryRowDelegate.h"

#include "results/CategoryListModel.h"
#include "results/SelectionBand.h"
#include "theme/AccentColour.h"
#include "theme/Appearance.h"
#include "theme/Icons.h"
#include "theme/Palette.h"

#include <QPainter>

namespace tarnwick {

CategoryRowDelegate::CategoryRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QSize CategoryRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Width follows the option rect, or 200 while that rect has none; the height is always
    // kRowHeight.
    return QSize(option.rect.width() > 0 ? option.rect.width() : 200, kRowHeight);
}

void CategoryRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const QWidget *widget = option.widget;
    const QRect row = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    // The band goes first so the icon and text are drawn over it.
    if (selected)
        SelectionBand::drawSelectionInRect(*painter, row, widget);

    const QPalette &palette = option.palette;
    const QColor text = palette.color(QPalette::Text);
    const int iconSize = 28;
    // Centred vertically: in a 48-pixel row the icon's top is (48 - 28) / 2 = 10 pixels down.
    const QRect iconRect(row.left() + 18, row.top() + (row.height() - iconSize) / 2, iconSize, iconSize);
    const qreal scale = widget ? widget->devicePixelRatioF() : 1.0;
    // The accent as it is, unless it would fade into the list's own surface
    // (the dark palette's accent nearly does).
    const bool dark = Appearance::isDarkUI(widget);
    const QColor behind = Palette::colourFor(selected ? Palette::Surface::SelectedRow : Palette::Surface::LeftArea,
                                             dark, palette);
    // Drawn at device pixels and then given the ratio, so it fills the 28-pixel logical rect
    // sharply.
    QImage icon = Icons::categoryIcon(index.data(CategoryListModel::IconNameRole).toString(),
                                      qRound(iconSize * scale), Palette::readableOn(AccentColour::projectColor(palette), behind));
    icon.setDevicePixelRatio(scale);
    painter->drawImage(iconRect, icon);

    const int textLeft = iconRect.right() + 12;
    // textLeft is 57 pixels past the row's left edge (18, plus 27 from QRect::right(), plus 12);
    // the box loses 7 pixels at top and bottom, leaving 34 in a 48-pixel row, the upper half for
    // the title and the lower half for the info line.
    const QRect textRect(textLeft, row.top() + 7, row.right() - textLeft - 12, row.height() - 14);
    QFont titleFont = option.font;
    titleFont.setWeight(QFont::DemiBold);
    const QFontMetrics titleMetrics(titleFont);
    // Fonts and pens change below; save and restore keep them from reaching whatever the view
    // paints next.
    painter->save();
    painter->setFont(titleFont);
    painter->setPen(text);
    painter->drawText(QRect(textRect.left(), textRect.top(), textRect.width(), textRect.height() / 2),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, textRect.width()));
    QFont infoFont = option.font;
    infoFont.setPointSizeF(infoFont.pointSizeF() * 0.9);
    painter->setFont(infoFont);
    QColor secondary = text;
    secondary.setAlphaF(0.7);
    painter->setPen(secondary);
    const QString info = index.data(CategoryListModel::InfoTextRole).toString();
    painter->drawText(QRect(textRect.left(), textRect.center().y(), textRect.width(), textRect.height() / 2),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(infoFont).elidedText(info, Qt::ElideRight, textRect.width()));
    painter->restore();
}

} // namespace tarnwick
