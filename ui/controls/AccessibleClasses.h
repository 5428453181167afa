#pragma once

#include <QAccessible>

#include <functional>

namespace tarnwick {

// How assistive tools meet our widget classes. Without this a QWidget
// subclass is a nameless "filler", whether it is a window of its own, a
// region a screen reader should name as focus enters it, or a painted
// control with parts of its own.
//
// Call either function at the top of the class's constructor: the first
// interface asked for a widget is kept for its life, and telling Qt about a
// name or a child can ask for it. Any number of calls; UI thread.
namespace AccessibleClasses {

// Widgets whose class is className (its meta-object name, namespace and
// all) are met as role, named by their accessible name or, for a window,
// its title.
void readAs(const char *className, QAccessible::Role role);

// Objects whose class is className are read through the interface make
// returns for them (nullptr: Qt's own).
void readThrough(const char *className, std::function<QAccessibleInterface *(QObject *)> make);

} // namespace AccessibleClasses

} // namespace tarnwick
