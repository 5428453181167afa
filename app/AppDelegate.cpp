#include "AppDelegate.h"

#include "TWContentViewController.h"
#include "TWMainWindow.h"
#include "TWMultilingualManager.h"
#include "TWlaunchViewController.h"

#include <QCoreApplication>

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
{
    m_window = std::make_unique<TWMainWindow>();
    connect(m_window.get(), &TWMainWindow::windowWillClose, this, &AppDelegate::windowWillClose);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
}

AppDelegate::~AppDelegate()
{
    // A running task must see the stop before the views it reports to go away.
    m_isStop.store(true);
    m_window->showView(nullptr);
}

void AppDelegate::applicationWillFinishLaunching()
{
    initializeTabView();
    m_tabVC2->setApp_delegete(this);
    m_tabVC1->setApp_delegete(this);
    connect(m_tabVC2.get(), &TWContentViewController::backRequested, this, &AppDelegate::back);
}

void AppDelegate::applicationDidFinishLaunching()
{
    m_window->setBaseTitle(TWMultilingualManager::LocalizedString("Tarnwick"));
    _enginer.setDelegete(nullptr);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void AppDelegate::windowWillClose()
{
    QCoreApplication::quit();
}

void AppDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    m_isStop.store(true);
}

void AppDelegate::initializeTabView()
{
    m_tabVC1 = std::make_unique<TWlaunchViewController>();
    m_tabVC2 = std::make_unique<TWContentViewController>();
    changefeatureTo(0);
}

void AppDelegate::changefeatureTo(qint64 feature)
{
    m_window->setTitleVisible(feature == 0);
    QWidget *view = nullptr;
    if (feature != 0) {
        view = m_tabVC2.get();
    } else {
        m_tabVC1->resetCharts();
        view = m_tabVC1.get();
    }
    m_displayView = view;
    m_window->showView(view);
}

void AppDelegate::back()
{
    if (m_tabVC2->isMaskShown())
        m_tabVC2->renderMask(false);
    m_tabVC1->reloadSavedSpaceChart();
    changefeatureTo(0);
}

void AppDelegate::render_maskWithIsRender(bool render)
{
    m_tabVC2->renderMask(render);
}
