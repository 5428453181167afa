#pragma once

#include <QLineF>
#include <QSizeF>
#include <QWidget>

namespace tarnwick {

// A bar filled in the line-view colour with a separator along its bottom edge;
// dragging it moves the window. Owned by the view that lays it out; UI thread.
class BottomBar : public QWidget
{
    Q_OBJECT

public:
    explicit BottomBar(QWidget *parent = nullptr);

    // The separator line in widget coordinates, half a pixel inside the edge so
    // a one-pixel pen covers exactly one row of pixels.
    static QLineF separatorLine(const QSizeF &size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

} // namespace tarnwick
