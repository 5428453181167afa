#pragma once

#include "theme/Palette.h"

#include <QLineF>
#include <QSizeF>
#include <QWidget>

namespace tarnwick {

// A bar with a separator along its bottom edge, filled in the line-view
// colour, or in the top-bar colour as the bar across the top of a view;
// dragging it moves the window. Owned by the view that lays it out; UI thread.
class BottomBar : public QWidget
{
    Q_OBJECT

public:
    explicit BottomBar(QWidget *parent = nullptr, Palette::Surface fill = Palette::Surface::LineView);

    // The separator line in widget coordinates, half a pixel inside the edge so
    // a one-pixel pen covers exactly one row of pixels.
    static QLineF separatorLine(const QSizeF &size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    Palette::Surface m_fill;
};

} // namespace tarnwick
