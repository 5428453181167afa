/*
 * Maps meta-object class names to accessible roles and installs, on the first call, a Qt factory
 * that gives each registered widget class a plain widget interface in its role.
 */
#include "controls/AccessibleRoles.h"

#include <QAccessibleWidget>
#include <QWidget>
#include <QHash>

namespace tarnwick {

namespace {

QHash<QString, QAccessible::Role> &roles()
{
    static QHash<QString, QAccessible::Role> byClass;
    return byClass;
}

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    const auto found = roles().constFind(className);
    // Unregistered classes, null objects and non-widgets get nullptr and are left to Qt.
    if (found == roles().cend() || !object || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), found.value());
}

} // namespace

namespace AccessibleRoles {

void give(const char *className, QAccessible::Role role)
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(factory);
    }
    // Giving a class again replaces its earlier role.
    roles().insert(QString::fromLatin1(className), role);
}

} // namespace AccessibleRoles

} // namespace tarnwick
