#pragma once

#include <QWidget>

namespace tarnwick {

// The ring chart's legend: the seven slots, each a colour square and
// "<label>  -  <size>", in a block centred vertically, pictures on top. It
// reads the shared settings record each time it paints. Owned by the
// saved-space window; UI thread.
class RingLegend : public QWidget
{
    Q_OBJECT

public:
    explicit RingLegend(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
};

} // namespace tarnwick
