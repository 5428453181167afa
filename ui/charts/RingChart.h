#pragma once

#include <QFrame>
#include <QList>
#include <QWidget>

namespace tarnwick {

class RingPopoverContent;

// The ring chart of the bytes deletions have freed, one arc per file type,
// the total in its middle. It reads the shared settings record each time it
// paints and holds no data. A click names the slot under it in a popover;
// from the keyboard, Tab reaches the ring and the arrow keys walk the
// popover round the slots. A screen reader hears the slot shown as the
// ring's name, and every slot's size in its description.
// Owned by the saved-space window; UI thread.
class RingChart : public QWidget
{
    Q_OBJECT

public:
    // Room around the chart for its frame, which stands 2 to 4.5 outside it.
    static constexpr int kMargin = 6;

    explicit RingChart(QWidget *parent = nullptr);

    // The popover, a popup window holding the RingPopoverContent.
    QFrame *popOver() const { return m_popOver; }
    RingPopoverContent *popOverView() const { return m_popOverView; }
    // The chart's own bounds inside the widget, without the frame's margin.
    QRectF chartRect() const;
    // What a click at point (widget coordinates) does: shows the popover
    // for the slot its angle names, or nothing.
    void clickAt(const QPointF &point);
    // What the arrow keys do: the popover moves to the next slot holding
    // bytes (step 1) or the one before (step -1), round the ring, starting
    // from the first or last. Nothing when no slot holds bytes.
    void stepSlot(int step);
    // The slot the popover names, or -1 while it is closed.
    int shownSlot() const;
    // Tells assistive tools the sizes again, after the counters changed.
    void describe();

    QSize sizeHint() const override { return QSize(300, 300); }
    QSize minimumSizeHint() const override { return QSize(200, 200); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<qint64> values() const;
    // Names slot in the popover and shows it at point (widget coordinates).
    void showSlot(int slot, const QPointF &point);

    int m_slot = -1;

    QFrame *m_popOver = nullptr;
    RingPopoverContent *m_popOverView = nullptr;
};

} // namespace tarnwick
