#pragma once

#include <QFrame>
#include <QList>
#include <QWidget>

namespace tarnwick {

class RingPopoverContent;

// The ring chart of the bytes deletions have freed, one arc per file type,
// the total in its middle. It reads the shared settings record each time it
// paints and holds no data. A click names the slot under it in a popover.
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

    QSize sizeHint() const override { return QSize(300, 300); }
    QSize minimumSizeHint() const override { return QSize(200, 200); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QList<qint64> values() const;

    QFrame *m_popOver = nullptr;
    RingPopoverContent *m_popOverView = nullptr;
};

} // namespace tarnwick
