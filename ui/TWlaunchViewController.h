#pragma once

#include "PVFileInfo.h"

#include <QFileDialog>
#include <QPointer>
#include <QVector>
#include <QWidget>

class AppDelegate;
class PVCategoryDisplayView;
class PVCy3d;
class PVSpriteDiv;

class QLabel;
class QMessageBox;
class QPushButton;
class QToolButton;
class TWBarChart;

// The home view: the round scan button, the cylinder chart of what the running
// scan has found with its legend, the chart of the space saved so far, and the
// buttons for other folders and the preferences. It scans nothing itself: it
// forwards actions to AppDelegate and is fed by it. Owned by AppDelegate; UI thread.
class TWlaunchViewController : public QWidget
{
    Q_OBJECT

public:
    explicit TWlaunchViewController(QWidget *parent = nullptr);
    ~TWlaunchViewController() override;

    AppDelegate *app_delegete() const { return m_appDelegate; }
    void setApp_delegete(AppDelegate *delegate) { m_appDelegate = delegate; }

    PVSpriteDiv *scanOpView() const { return m_scanOpView; }
    PVCy3d *displayView1() const { return m_displayView1; }
    PVCategoryDisplayView *displayView2() const { return m_displayView2; }
    TWBarChart *barChartView() const { return m_barChartView; }
    QPushButton *otherFoldersButton() const { return m_otherFoldersButton; }
    QToolButton *preferencesButton() const { return m_preferencesButton; }

    // The six chart nodes, lowest first: Other, Archives, PDF, Music, Movies, Images.
    QVector<PVFileInfo> &nodes() { return m_nodes; }
    const QVector<PVFileInfo> &nodes() const { return m_nodes; }
    // The node that shows a category, or nullptr (Folders and the smart groups have none).
    static PVFileInfo *findNodeOf(qint64 cotentType, QVector<PVFileInfo> &nodes);

    double p() const { return m_p; }
    // Scan progress: both charts show the nodes as they now stand, the ring walks to rate.
    void updateWithRate(double rate);
    // Chart values back to zero and the ring to 0.
    void resetCharts();
    // The saved-space chart shows the tallies as they now stand.
    void reloadSavedSpaceChart();
    // The cylinder's scale: twice the bytes found so far.
    void setChartMaxSize(quint64 bytesFound);

    // The chooser of other folders while it is open, else nullptr.
    QFileDialog *folderChooser() const { return m_folderChooser; }
    void scan_other_folder_event();
    void openPrefrencePanel();

private:
    void showBusyAlert();

    AppDelegate *m_appDelegate = nullptr;
    PVSpriteDiv *m_scanOpView = nullptr;
    PVCy3d *m_displayView1 = nullptr;
    PVCategoryDisplayView *m_displayView2 = nullptr;
    TWBarChart *m_barChartView = nullptr;
    QPushButton *m_otherFoldersButton = nullptr;
    QToolButton *m_preferencesButton = nullptr;
    QLabel *m_foundCaption = nullptr;
    QLabel *m_savedCaption = nullptr;
    QVector<PVFileInfo> m_nodes;
    double m_p = 0.0;
    QPointer<QFileDialog> m_folderChooser;
};
