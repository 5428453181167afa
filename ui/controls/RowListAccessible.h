#pragma once

class QAbstractItemView;

namespace tarnwick {

// How a screen reader meets our row lists: a list whose rows are list items,
// named by the model's accessible text. A row whose model flags it
// user-checkable is a check box in the list and says whether it is checked
// (AT-SPI under Qt 6.4 would not say so of a list item); its Toggle
// action does what a click on its box does (the row becomes current, as
// under the pointer, and its check flips). Every row's SetFocus action makes
// it current as a click does, so choosing a category through it shows that
// category's files. Qt's own list cells say neither "not checked" nor do
// anything but select on Toggle, even on rows without a box.
namespace RowListAccessible {

// Makes views whose class is className (its meta-object name, namespace and
// all) read this way. Call it before the first view of that class is made,
// at the top of its constructor: the first interface asked for is kept for
// the view's life. Any number of calls; UI thread.
void install(const char *className);

// Tells assistive tools that the check boxes of rows first to last of view
// changed. Only rows a tool has already met are told of: it asks the
// others when it gets to them. UI thread.
void checksChanged(QAbstractItemView *view, int first, int last);

} // namespace RowListAccessible

} // namespace tarnwick
