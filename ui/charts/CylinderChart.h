#pragma once

#include "model/ChartNode.h"

#include <QColor>
#include <QVector>
#include <QWidget>

#include <atomic>
#include <optional>

namespace tarnwick {

// The cylinder chart of a running scan: one stacked segment per file type,
// lowest node first, inside a translucent full-height cylinder. Owned by the
// home view; lives on the UI thread. The scale alone may be set from another
// thread (it is an atomic the next repaint reads), though the application
// sets it on the UI thread, from the scan progress it polls there.
class CylinderChart : public QWidget
{
    Q_OBJECT

public:
    explicit CylinderChart(QWidget *parent = nullptr);

    static constexpr quint64 kDefaultMaxValue = 1000;
    static constexpr quint64 kResetMaxValue = 100;

    // Without nodes the view draws nothing; with an empty list, the base alone.
    bool hasFileNodes() const { return m_fileNodes.has_value(); }
    QVector<ChartNode> fileNodes() const { return m_fileNodes.value_or(QVector<ChartNode>()); }
    void setFileNodes(const QVector<ChartNode> &nodes);
    void clearFileNodes();

    // The byte count that fills the column. Any thread; repaints only when
    // called on the UI thread, otherwise the next repaint picks it up.
    quint64 maxValue() const { return m_maxValue.load(std::memory_order_relaxed); }
    void setMaxValue(quint64 value);
    // The scale for bytesFound found so far: a type holding all of them
    // reaches half the column. Any thread, as setMaxValue.
    void setMaxSize(quint64 bytesFound);

    // Scale back to 100 and every node's size to 0, types kept.
    void reset();

    QColor topSideColor1() const { return m_topSideColor1; }
    QColor topSideColor2() const { return m_topSideColor2; }

    QSize sizeHint() const override { return QSize(200, 400); }
    QSize minimumSizeHint() const override { return QSize(80, 160); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateColours();
    void updateIfOnOwnThread();

    std::optional<QVector<ChartNode>> m_fileNodes;
    std::atomic<quint64> m_maxValue{kDefaultMaxValue};
    QColor m_topSideColor1{255, 26, 60};
    QColor m_topSideColor2;
};

} // namespace tarnwick
