/*
 * Gives MenuButton an accessible interface that reports the button's menu as its single child and
 * offers a show-menu action. The constructor hands AccessibleClasses::readThrough a factory, keyed
 * by the class name, that builds this interface. MenuButtonInterface reads the button's current
 * menu on every query, so a menu set or cleared later is reflected without registering again.
 */
#include "controls/MenuButton.h"

#include "controls/AccessibleClasses.h"

#include <QAccessibleWidget>
#include <QMenu>

namespace tarnwick {

namespace {

class MenuButtonInterface : public QAccessibleWidget
{
public:
    explicit MenuButtonInterface(MenuButton *button)
        : QAccessibleWidget(button, QAccessible::ButtonMenu)
    {
    }

    QMenu *menu() const { return static_cast<QToolButton *>(widget())->menu(); }

    // One child while a menu is set and none otherwise. child() and indexOfChild() agree that
    // index 0 is that menu.
    int childCount() const override { return menu() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && menu() ? QAccessible::queryAccessibleInterface(menu()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && menu() && child->object() == menu() ? 0 : -1;
    }

    QAccessible::State state() const override
    {
        QAccessible::State st = QAccessibleWidget::state();
        st.hasPopup = true;
        st.expandable = true;
        // Expanded follows the menu's visibility at the moment of the query.
        st.expanded = menu() && menu()->isVisible();
        return st;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // The show-menu action is listed first, and only while the button is enabled and has a
        // menu. doAction repeats the same check, so a stale action name does nothing.
        if (widget()->isEnabled() && menu())
            names.prepend(showMenuAction());
        return names;
    }

    void doAction(const QString &name) override
    {
        if (name != showMenuAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (widget()->isEnabled() && menu())
            static_cast<QToolButton *>(widget())->showMenu();
    }
};

} // namespace

MenuButton::MenuButton(QWidget *parent)
    : QToolButton(parent)
{
    AccessibleClasses::readThrough(staticMetaObject.className(), [](QObject *object) {
        return new MenuButtonInterface(static_cast<MenuButton *>(object));
    });
    // With InstantPopup a press opens the menu at once, with no separate arrow part.
    setPopupMode(QToolButton::InstantPopup);
}

} // namespace tarnwick
