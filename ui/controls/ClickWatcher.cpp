/*
 * Filters the watched widget's mouse events: a left press arms it, and the next release emits
 * clicked() only when it is a left release inside the widget.
 */
#include "controls/ClickWatcher.h"

#include <QMouseEvent>
#include <QWidget>

namespace tarnwick {

ClickWatcher::ClickWatcher(QWidget *watched)
    : QObject(watched)
{
    watched->installEventFilter(this);
    watched->setCursor(Qt::PointingHandCursor);
}

bool ClickWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // Every press resets the state, so a right press after a left one cancels the pending
        // click.
        m_pressed = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    } else if (event->type() == QEvent::MouseButtonRelease && m_pressed) {
        m_pressed = false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A press dragged off the widget is no click, as with buttons.
        if (mouse->button() == Qt::LeftButton && static_cast<QWidget *>(watched)->rect().contains(mouse->position().toPoint()))
            emit clicked();
    }
    // Events are never consumed, so the widget itself still gets every press and release.
    return QObject::eventFilter(watched, event);
}

} // namespace tarnwick
