#pragma once

#include <QObject>

class QWidget;

namespace tarnwick {

// Turns a left click on a widget that has no click of its own (a chart) into
// the clicked() signal, and gives the widget a pointing-hand cursor. A child
// of the widget it watches; UI thread.
class ClickWatcher : public QObject
{
    Q_OBJECT

public:
    explicit ClickWatcher(QWidget *watched);

signals:
    void clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_pressed = false;
};

} // namespace tarnwick
