/*
 * Keeps a table from meta-object class name to a function that makes an accessible interface, and
 * installs, on the first registration, one Qt factory that looks each asked-for class up in that
 * table.
 */
#include "controls/AccessibleClasses.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QWidget>

namespace tarnwick {

namespace {

QHash<QString, std::function<QAccessibleInterface *(QObject *)>> &makers()
{
    // A function-local static is built on first use, so a registration made from any constructor
    // finds the table ready whatever the order of static initialisation.
    static QHash<QString, std::function<QAccessibleInterface *(QObject *)>> byClass;
    return byClass;
}

// Qt asks with each class of an object's hierarchy in turn, the most
// derived first.
QAccessibleInterface *factory(const QString &className, QObject *object)
{
    const auto found = makers().constFind(className);
    // A class with no maker, or a null object, gives nullptr, so Qt goes on to the next class of
    // the hierarchy or to its own interface.
    return found == makers().cend() || !object ? nullptr : found.value()(object);
}

} // namespace

namespace AccessibleClasses {

void readThrough(const char *className, std::function<QAccessibleInterface *(QObject *)> make)
{
    // The factory is installed only on the first call; later calls just add to the table.
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(factory);
    }
    // Registering the same class name again replaces its earlier maker.
    makers().insert(QString::fromLatin1(className), std::move(make));
}

void readAs(const char *className, QAccessible::Role role)
{
    readThrough(className, [role](QObject *object) -> QAccessibleInterface * {
        // An object of that class that is not a widget gets nullptr and is left to Qt.
        return object->isWidgetType() ? new QAccessibleWidget(static_cast<QWidget *>(object), role) : nullptr;
    });
}

} // namespace AccessibleClasses

} // namespace tarnwick
