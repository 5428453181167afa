#pragma once

#include "KTCategoryObj.h"
#include "TWScanEngine.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <vector>

class TWContentViewController;
class TWMainWindow;
class TWlaunchViewController;

// The hub of the application: owns the main window, both views, the category
// table and the scan engine, and runs the flows between them. One instance,
// made by main(); lives on the UI thread.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // The two halves of the launch: the views first, then everything that
    // needs them, then the window is shown.
    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    // Closing the main window ends the application.
    void windowWillClose();
    void applicationWillTerminate();

    void initializeTabView();
    // 0 shows the home view, any other value the results view.
    void changefeatureTo(qint64 feature);
    void back();
    void render_maskWithIsRender(bool render);

    TWMainWindow *window() const { return m_window.get(); }
    TWlaunchViewController *tabVC1() const { return m_tabVC1.get(); }
    TWContentViewController *tabVC2() const { return m_tabVC2.get(); }
    QWidget *displayView() const { return m_displayView; }

    const std::vector<KTCategoryObjPtr> &categorys() const { return _categorys; }
    TWScanEngine &enginer() { return _enginer; }
    bool isScanning() const { return _isSanning; }
    std::atomic<bool> &isStop() { return m_isStop; }

private:
    std::unique_ptr<TWMainWindow> m_window;
    std::unique_ptr<TWlaunchViewController> m_tabVC1;
    std::unique_ptr<TWContentViewController> m_tabVC2;
    QPointer<QWidget> m_displayView;

    std::vector<KTCategoryObjPtr> _categorys;
    TWScanEngine _enginer;
    bool _isSanning = false;
    // Written by the UI thread, read by the worker after every item.
    std::atomic<bool> m_isStop{false};
    bool m_terminated = false;
};
