#pragma once

#include <QWidget>

class AppDelegate;
class QLabel;
class QPushButton;

// The home view: the round scan button and, around it, the scan charts and the
// saved-space chart. Owned by AppDelegate; UI thread.
class TWlaunchViewController : public QWidget
{
    Q_OBJECT

public:
    explicit TWlaunchViewController(QWidget *parent = nullptr);

    AppDelegate *app_delegete() const { return m_appDelegate; }
    void setApp_delegete(AppDelegate *delegate) { m_appDelegate = delegate; }

    QPushButton *scanButton() const { return m_scanButton; }

    // All chart values back to zero and the ring to 0.
    void resetCharts();
    // The saved-space chart shows the tallies as they now stand.
    void reloadSavedSpaceChart();

private:
    AppDelegate *m_appDelegate = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QPushButton *m_scanButton = nullptr;
};
