#pragma once

#include "model/ChartNode.h"

#include <QVector>
#include <QWidget>

#include <optional>

namespace tarnwick {

// The cylinder chart's legend: a coloured dot, the type's title and its byte
// count, one row per node, lowest node at the bottom. Owned by the home view;
// UI thread.
class CylinderLegend : public QWidget
{
    Q_OBJECT

public:
    explicit CylinderLegend(QWidget *parent = nullptr);

    // Without nodes the view draws nothing.
    bool hasFileNodes() const { return m_fileNodes.has_value(); }
    QVector<ChartNode> fileNodes() const { return m_fileNodes.value_or(QVector<ChartNode>()); }
    void setFileNodes(const QVector<ChartNode> &nodes);
    void clearFileNodes();
    // Every node's size to 0, types kept.
    void reset();

    // Room for every row with its full gap; a shorter view packs them closer.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    std::optional<QVector<ChartNode>> m_fileNodes;
};

} // namespace tarnwick
