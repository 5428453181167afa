/*
 * Draws plain text wrapped to the widget's width through QTextLayout. The same layout answers
 * height-for-width, so a layout gives the label just the lines its text needs at that width. Each
 * setter stores its value and repaints, and also updates the geometry where the size can change.
 * The context menu copies the text.
 */
#include "results/WrappedLabel.h"

#include "support/Translations.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tarnwick {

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

WrappedLabel::WrappedLabel(QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The height at any width depends on the text, so the parent layout must measure again.
    updateGeometry();
    update();
}

void WrappedLabel::setWrapMode(QTextOption::WrapMode mode)
{
    m_wrapMode = mode;
    updateGeometry();
    update();
}

void WrappedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    // Alignment shifts text inside its lines but keeps the height, so a repaint is enough.
    update();
}

void WrappedLabel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QTextOption WrappedLabel::option() const
{
    QTextOption option(m_alignment);
    option.setWrapMode(m_wrapMode);
    return option;
}

int WrappedLabel::heightForWidth(int width) const
{
    if (m_text.isEmpty())
        return 0;
    QTextLayout layout(m_text, font());
    layout.setTextOption(option());
    // The width is never below 1, and the height is rounded up so the last line fits whole.
    return int(std::ceil(layOut(layout, std::max(1, width))));
}

QSize WrappedLabel::sizeHint() const
{
    // The one-line width of the text, at most 320: a text 500 pixels long asks for 320, and for
    // the height it wraps to there.
    const int width = std::min(QFontMetrics(font()).horizontalAdvance(m_text) + 1, 320);
    return QSize(width, heightForWidth(width));
}

QSize WrappedLabel::minimumSizeHint() const
{
    // At least four average characters wide, and one line tall unless the text is empty.
    return QSize(QFontMetrics(font()).averageCharWidth() * 4, m_text.isEmpty() ? 0 : QFontMetrics(font()).height());
}

void WrappedLabel::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    QTextLayout layout(m_text, font());
    layout.setTextOption(option());
    // Laid out at the widget's current width, the same way heightForWidth measures.
    layOut(layout, width());
    QPainter painter(this);
    painter.setPen(m_color.isValid() ? m_color : palette().color(foregroundRole()));
    layout.draw(&painter, QPointF(0, 0));
}

void WrappedLabel::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_text.isEmpty())
        return;
    QMenu menu(this);
    // Captured by value, so Copy takes the text as it was when the menu opened.
    const QString text = m_text;
    menu.addAction(Translations::localized("Copy"), this,
                   [text] { QApplication::clipboard()->setText(text); });
    menu.exec(event->globalPos());
}

void WrappedLabel::changeEvent(QEvent *event)
{
    // Font changes alter the width and height hints.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

} // namespace tarnwick
