#pragma once

#include <QLineF>
#include <QSizeF>
#include <QWidget>

namespace tarnwick {

// A bar filled in the line-view colour with a separator along its top edge.
// Owned by the view that lays it out; UI thread.
class TopBar : public QWidget
{
    Q_OBJECT

public:
    explicit TopBar(QWidget *parent = nullptr);

    // The separator line in widget coordinates, half a pixel inside the edge so
    // a one-pixel pen covers exactly one row of pixels.
    static QLineF separatorLine(const QSizeF &size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    // The bar is background: a drag on it moves the window.
    void mousePressEvent(QMouseEvent *event) override;
};

} // namespace tarnwick
