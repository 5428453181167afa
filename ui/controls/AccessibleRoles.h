#pragma once

#include <QAccessible>

namespace tarnwick {

// The role assistive tools meet a plain widget class in. A QWidget subclass
// is otherwise a nameless "filler", whether it is a window of its own or a
// region a screen reader should name as focus enters it.
namespace AccessibleRoles {

// Widgets whose class is className (its meta-object name, namespace and
// all) are met as role, named by their accessible name or, for a window,
// its title. Call it at the top of the class's constructor: the first
// interface asked for is kept for the widget's life. Any number of calls;
// UI thread.
void give(const char *className, QAccessible::Role role);

} // namespace AccessibleRoles

} // namespace tarnwick
