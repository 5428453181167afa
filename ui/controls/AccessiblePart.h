#pragma once

#include <QAccessible>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace tarnwick {

// A painted part of a widget (a list's row, a legend's line) that assistive
// tools read as a child of the widget's own interface. It is no object of
// its own and has no children; it is valid while its widget lives. The
// widget's interface makes, registers and deletes its parts. UI thread.
class AccessiblePart : public QAccessibleInterface
{
public:
    explicit AccessiblePart(QWidget *owner)
        : m_owner(owner)
    {
    }

    QWidget *owner() const { return m_owner; }

    bool isValid() const override { return m_owner; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_owner ? m_owner->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_owner.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override {}

private:
    QPointer<QWidget> m_owner;
};

} // namespace tarnwick
