#include "results/FileRowDelegate.h"

#include "results/FileIcons.h"
#include "results/FileListModel.h"
#include "results/SelectionBand.h"
#include "support/Translations.h"
#include "theme/AccentColour.h"
#include "theme/Appearance.h"
#include "theme/CheckIndicator.h"
#include "theme/Icons.h"
#include "theme/Palette.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace tarnwick {

FileRowDelegate::FileRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

FileRowDelegate::Geometry FileRowDelegate::geometryFor(const QRect &row)
{
    Geometry g;
    const int middle = row.top() + row.height() / 2;
    g.check = QRect(row.left() + 16, middle - 9, 18, 18);
    g.icon = QRect(g.check.right() + 12, middle - 20, 40, 40);
    g.reveal = QRect(row.right() - 16 - 24, middle - 12, 24, 24);
    const int textLeft = g.icon.right() + 12;
    const int textWidth = std::max(0, g.reveal.left() - 12 - textLeft);
    g.name = QRect(textLeft, row.top() + 10, textWidth, (row.height() - 20) / 2);
    g.info = QRect(textLeft, g.name.bottom() + 1, textWidth, (row.height() - 20) / 2);
    return g;
}

QRect FileRowDelegate::itemRect(const QRect &cell, const QModelIndex &index)
{
    if (!index.data(FileListModel::GroupStartRole).toBool())
        return cell;
    return cell.adjusted(0, kGroupHeaderHeight, 0, 0);
}

QSize FileRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Asked of every row when Duplicates lays out: no header is worded here.
    const bool header = index.data(FileListModel::GroupStartRole).toBool();
    return QSize(option.rect.width() > 0 ? option.rect.width() : 300, kRowHeight + (header ? kGroupHeaderHeight : 0));
}

void FileRowDelegate::paintGroup(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (index.data(FileListModel::GroupRole).toLongLong() < 0)
        return;
    const QRect row = itemRect(option.rect, index);
    const QColor text = option.palette.color(QPalette::Text);
    painter.save();
    // A rail down the left edge of the group's rows, joined from row to row,
    // ties the copies together under their header.
    // The accent as it is, unless it would fade into the list's surface.
    const QColor behind = Palette::colourFor(Palette::Surface::ContentArea, Appearance::isDarkUI(option.widget),
                                             option.palette);
    QColor rail = Palette::readableOn(AccentColour::projectColor(option.palette), behind);
    rail.setAlphaF(0.6);
    const bool first = row != option.rect;
    painter.fillRect(QRect(row.left() + 5, row.top() + (first ? 6 : 0), 3, row.height() - (first ? 6 : 0)), rail);
    if (first) {
        const QRect band(option.rect.left(), option.rect.top(), option.rect.width(), kGroupHeaderHeight);
        // Groups after the first are set off by a hairline.
        if (index.row() > 0) {
            QColor line = text;
            line.setAlphaF(0.12);
            painter.fillRect(QRect(band.left() + 16, band.top(), band.width() - 32, 1), line);
        }
        QFont font = option.font;
        font.setPointSizeF(font.pointSizeF() * 0.9);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        QColor secondary = text;
        secondary.setAlphaF(0.75);
        painter.setPen(secondary);
        const QRect textRect = band.adjusted(16, 8, -16, 0);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(font).elidedText(index.data(FileListModel::GroupHeaderRole).toString(),
                                                       Qt::ElideRight, textRect.width()));
    }
    painter.restore();
}

void FileRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    const QWidget *widget = option.widget;
    const QRect row = itemRect(option.rect, index);
    const Geometry g = geometryFor(row);
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    if (selected)
        SelectionBand::drawSelectionInRect(*painter, row, widget);
    // The current row of a focused list is outlined, selected or not: a
    // keyboard user sees where Space and the arrows act.
    if (option.state & QStyle::State_HasFocus)
        SelectionBand::drawFocusInRect(*painter, row, widget);
    paintGroup(*painter, option, index);

    QStyle *style = widget ? widget->style() : QApplication::style();
    QStyleOptionButton box;
    box.rect = g.check;
    box.palette = option.palette;
    box.state = QStyle::State_Enabled;
    const auto state = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
    box.state |= state == Qt::Checked ? QStyle::State_On
        : state == Qt::PartiallyChecked ? QStyle::State_NoChange
                                        : QStyle::State_Off;
    if (option.state & QStyle::State_HasFocus)
        box.state |= QStyle::State_HasFocus;
    CheckIndicator::draw(style, &box, painter, widget);

    QIcon icon = m_iconProvider ? m_iconProvider(index) : QIcon();
    if (icon.isNull()) {
        const QByteArray type = index.data(FileListModel::TypeRole).toByteArray();
        icon = FileIcons::iconFor(type, FileIcons::fileTypeOf(type));
    }
    icon.paint(painter, g.icon, Qt::AlignCenter);

    const QColor text = option.palette.color(QPalette::Text);
    painter->save();
    QFont nameFont = option.font;
    nameFont.setWeight(QFont::Medium);
    painter->setFont(nameFont);
    painter->setPen(text);
    painter->drawText(g.name, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(nameFont).elidedText(index.data().toString(), Qt::ElideMiddle, g.name.width()));
    QFont infoFont = option.font;
    infoFont.setPointSizeF(infoFont.pointSizeF() * 0.9);
    painter->setFont(infoFont);
    QColor secondary = text;
    secondary.setAlphaF(0.7);
    painter->setPen(secondary);
    painter->drawText(g.info, Qt::AlignLeft | Qt::AlignVCenter,
                      infoLine(QFontMetrics(infoFont), index.data(FileListModel::InfoRole).toString(),
                               index.data(FileListModel::FolderRole).toString(), g.info.width()));

    // The reveal button shows where it can be used: on the row under the
    // pointer and on the selected row.
    if (selected || hovered) {
        QIcon reveal = QIcon::fromTheme(QStringLiteral("folder-open"));
        if (reveal.isNull())
            reveal = QIcon(QPixmap::fromImage(Icons::categoryIcon(QStringLiteral("folders"), 48, text)));
        reveal.paint(painter, g.reveal.adjusted(2, 2, -2, -2), Qt::AlignCenter);
    }
    painter->restore();
}

bool FileRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    // A press anywhere on the row is the list's: it selects and previews the
    // row, on the box as elsewhere. Keys are the list's too (Space checks).
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const Geometry g = geometryFor(itemRect(option.rect, index));
    const QPoint at = mouse->position().toPoint();
    // A generous target: the whole square around the box, not only its 18 px.
    if (g.check.adjusted(-8, -12, 8, 12).contains(at)) {
        if (event->type() == QEvent::MouseButtonRelease) {
            const bool on = Qt::CheckState(index.data(Qt::CheckStateRole).toInt()) != Qt::Checked;
            model->setData(index, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        }
        return true; // a double click on the box is two clicks, not an open
    }
    if (g.reveal.adjusted(-4, -4, 4, 4).contains(at)) {
        if (event->type() == QEvent::MouseButtonRelease)
            emit revealRequested(index);
        return true;
    }
    return false;
}

QString FileRowDelegate::infoLine(const QFontMetrics &metrics, const QString &info, const QString &folder, int width)
{
    if (folder.isEmpty())
        return metrics.elidedText(info, Qt::ElideRight, width);
    // The folder gives way from its middle, where a long path says least;
    // the size and date stay whole while they fit.
    const QString inFolder = Translations::localized("in %1");
    const QString lead = info + QStringLiteral(" · ");
    const int room = width - metrics.horizontalAdvance(lead + inFolder.arg(QString()));
    if (room < metrics.horizontalAdvance(QStringLiteral("M…M")))
        return metrics.elidedText(info, Qt::ElideRight, width);
    return lead + inFolder.arg(metrics.elidedText(folder, Qt::ElideMiddle, room));
}

bool FileRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip && geometryFor(itemRect(option.rect, index)).reveal.contains(event->pos())) {
        QToolTip::showText(event->globalPos(), Translations::localized("Show in Folder"), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace tarnwick
