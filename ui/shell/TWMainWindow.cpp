/*
 * A main window whose central widget is a margin-free vertical layout that holds one swapped-in
 * view at a time. The title follows a stored base title unless hidden, and closing emits
 * windowWillClose before the default handling runs.
 */
#include "shell/TWMainWindow.h"

#include <QCloseEvent>
#include <QVBoxLayout>

TWMainWindow::TWMainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    auto *content = new QWidget(this);
    m_layout = new QVBoxLayout(content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setCentralWidget(content);
    setMinimumSize(1040, 620);
    resize(1120, 720);
}

void TWMainWindow::showView(QWidget *view)
{
    if (m_shown == view)
        return;
    if (m_shown) {
        m_layout->removeWidget(m_shown);
        m_shown->hide();
        // Unparenting hands the old view back to its caller, so deleting the window never deletes
        // a view it no longer shows.
        m_shown->setParent(nullptr);
    }
    m_shown = view;
    if (view) {
        m_layout->addWidget(view);
        view->show();
    }
}

void TWMainWindow::setTitleVisible(bool visible)
{
    m_titleVisible = visible;
    setWindowTitle(visible ? m_baseTitle : QString());
}

void TWMainWindow::setBaseTitle(const QString &title)
{
    m_baseTitle = title;
    setTitleVisible(m_titleVisible);
}

void TWMainWindow::closeEvent(QCloseEvent *event)
{
    emit windowWillClose();
    QMainWindow::closeEvent(event);
}
