#pragma once

#include "charts/TWChartItem.h"

#include <QVector>
#include <QWidget>

// The saved-space chart: one horizontal bar per file type for the bytes that
// deletions have freed, lowest item at the bottom. Owned by the home view;
// UI thread.
class TWBarChart : public QWidget
{
    Q_OBJECT

public:
    explicit TWBarChart(QWidget *parent = nullptr);

    // The types the seven counts of reloadWithSizes belong to, in order:
    // Other, Archives, Folders, PDF, Music, Movies, Images (Images on top).
    static QVector<PVFileType> rowTypes();

    // Seven byte counts in rowTypes() order; further counts are ignored and
    // missing ones count as 0.
    void reloadWithSizes(const QVector<qint64> &sizes);
    // No bars at all.
    void clear();

    QVector<TWChartItem> items() const { return m_items; }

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
    QVector<TWChartItem> m_items;
};
