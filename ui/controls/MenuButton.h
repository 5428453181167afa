#pragma once

#include <QToolButton>

namespace tarnwick {

// A tool button that opens its menu at once, and whose menu a screen reader
// finds under it in the window's tree, as with a desktop's menu buttons: a
// menu is a window of its own, which Qt leaves out of the tree, so a reader
// browsing the window could not reach it. UI thread.
class MenuButton : public QToolButton
{
    Q_OBJECT

public:
    explicit MenuButton(QWidget *parent = nullptr);
};

} // namespace tarnwick
