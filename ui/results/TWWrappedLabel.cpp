/*
 * Paints plain text wrapped to the widget's width with QTextLayout. It answers height-for-width
 * from the same layout, so the layout system gives it exactly the lines it needs. Each setter
 * stores a property and asks for a repaint, and also for a geometry update where the size can
 * change. A context menu copies the text.
 */
#include "results/TWWrappedLabel.h"

#include "support/TWMultilingualManager.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Lays text out in lines of width; answers the height the lines take.
qreal layOut(QTextLayout &layout, qreal width)
{
    const qreal leading = QFontMetricsF(layout.font()).leading();
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

} // namespace

TWWrappedLabel::TWWrappedLabel(QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TWWrappedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The text changes the height for any width, so the layout must ask again.
    updateGeometry();
    update();
}

void TWWrappedLabel::setWrapMode(QTextOption::WrapMode mode)
{
    m_wrapMode = mode;
    updateGeometry();
    update();
}

void TWWrappedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    // Alignment moves text within its lines without changing the height, so only a repaint is
    // needed.
    update();
}

void TWWrappedLabel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QTextOption TWWrappedLabel::option() const
{
    QTextOption option(m_alignment);
    option.setWrapMode(m_wrapMode);
    return option;
}

int TWWrappedLabel::heightForWidth(int width) const
{
    if (m_text.isEmpty())
        return 0;
    QTextLayout layout(m_text, font());
    layout.setTextOption(option());
    // The width is kept at least 1, and the fractional height is rounded up so the last line is
    // never clipped.
    return int(std::ceil(layOut(layout, std::max(1, width))));
}

QSize TWWrappedLabel::sizeHint() const
{
    // As wide as the text on one line, capped at 320: a 500-pixel path asks for 320, and for the
    // wrapped height at that width.
    const int width = std::min(QFontMetrics(font()).horizontalAdvance(m_text) + 1, 320);
    return QSize(width, heightForWidth(width));
}

QSize TWWrappedLabel::minimumSizeHint() const
{
    // Four average characters wide and one line high; empty text asks for no height.
    return QSize(QFontMetrics(font()).averageCharWidth() * 4, m_text.isEmpty() ? 0 : QFontMetrics(font()).height());
}

void TWWrappedLabel::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    QTextLayout layout(m_text, font());
    layout.setTextOption(option());
    // Laid out again at the current width, so the painted lines match what heightForWidth
    // measured.
    layOut(layout, width());
    QPainter painter(this);
    painter.setPen(m_color.isValid() ? m_color : palette().color(foregroundRole()));
    layout.draw(&painter, QPointF(0, 0));
}

void TWWrappedLabel::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_text.isEmpty())
        return;
    QMenu menu(this);
    // Copied, so the action puts on the clipboard the text shown when the menu opened.
    const QString text = m_text;
    menu.addAction(TWMultilingualManager::LocalizedString("Copy"), this,
                   [text] { QApplication::clipboard()->setText(text); });
    menu.exec(event->globalPos());
}

void TWWrappedLabel::changeEvent(QEvent *event)
{
    // A new font changes every measurement.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}
