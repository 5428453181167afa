#pragma once

#include <QLineF>
#include <QSizeF>
#include <QWidget>

namespace tarnwick {

// The tinted side panel with a separator along its right edge; dragging it
// moves the window. Owned by the view that lays it out; UI thread.
class SidePanel : public QWidget
{
    Q_OBJECT

public:
    explicit SidePanel(QWidget *parent = nullptr);

    // The separator line in widget coordinates, half a pixel inside the edge so
    // a one-pixel pen covers exactly one row of pixels.
    static QLineF separatorLine(const QSizeF &size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

} // namespace tarnwick
