#pragma once

#include "charts/BarChartItem.h"

#include <QVector>
#include <QWidget>

namespace tarnwick {

// The saved-space chart: one horizontal bar per file type for the bytes that
// deletions have freed, lowest item at the bottom. Owned by the home view;
// UI thread.
class BarChart : public QWidget
{
    Q_OBJECT

public:
    explicit BarChart(QWidget *parent = nullptr);

    // The types the seven counts of reloadWithSizes belong to, in order:
    // Other, Archives, Folders, PDF, Music, Movies, Images (Images on top).
    static QVector<ChartNodeKind> rowTypes();

    // Seven byte counts in rowTypes() order; further counts are ignored and
    // missing ones count as 0.
    void reloadWithSizes(const QVector<qint64> &sizes);
    // No bars at all.
    void clear();

    QVector<BarChartItem> items() const { return m_items; }

    // Room for the seven rows with full gaps and for bars of a useful length
    // beside the labels and values.
    QSize sizeHint() const override { return QSize(380, 240); }
    QSize minimumSizeHint() const override { return QSize(280, 200); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuildItems();

    QVector<qint64> m_sizes;
    QVector<BarChartItem> m_items;
};

} // namespace tarnwick
