#pragma once

#include "controls/RoundButtonListener.h"
#include "fileops/FileOpResult.h"
#include "model/ChartNode.h"
#include "model/FileTypeTable.h"

#include <QByteArray>
#include <QFileDialog>
#include <QPointer>
#include <QVector>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <array>
#include <vector>

class QLabel;
class QKeyEvent;
class QMessageBox;
class QMouseEvent;
class QShowEvent;
class QPushButton;
class QToolButton;

namespace tarnwick {

struct ScanResult;
class CylinderLegend;
class CylinderChart;
class RoundButton;

class BarChart;
class FolderChooser;

// The home view: the round scan button, the cylinder chart of what the running
// scan has found with its legend, the chart of the space saved so far, and the
// buttons for other folders and the preferences. It scans nothing itself: it
// emits what the user asked for and shows the values it is given. Escape
// asks a running scan to stop; a drag on its background moves the window.
// Owned by Application; UI thread.
class HomeView : public QWidget, private RoundButtonListener
{
    Q_OBJECT

public:
    using TitleCallback = RoundButtonListener::TitleCallback;
    // Bytes per file type, indexed by type number (0 to 6).
    using TypeSizes = std::array<qint64, FileTypeTable::kFileTypeCount>;

    // The side columns share the width equally and never get narrower than
    // this; the button grows from its minimum to its maximum with the window.
    static constexpr int kSideColumnMinimumWidth = 280;
    static constexpr QSize kScanButtonMinimum{320, 240};
    static constexpr QSize kScanButtonMaximum{640, 480};
    // Where the button lies in a cell of that size: its shape kept, as large
    // as fits within its bounds, centred.
    static QRect scanButtonRect(const QSize &cell);

    explicit HomeView(QWidget *parent = nullptr);
    ~HomeView() override;

    // Whether a scan runs; while it does, "Scan Other Folders..." only shows
    // its alert, which closes itself when the scan ends. A new scan clears
    // what the last one could not read and any note.
    bool isScanning() const { return m_scanning; }
    void setScanning(bool scanning);
    // Retitles the scan button (Stop, Scan) for a scan the hub runs.
    TitleCallback scanButtonTitles() const;
    // The scan button's end of a scan.
    void completeScan();
    // A scan went fraction of the way, the largest size for the chart and
    // the bytes found so far per file type as given.
    void showScanProgress(double fraction, quint64 chartMaximum, const TypeSizes &sizes);
    // A finished scan found nothing to list: what it could not read, or,
    // when it ran to its end without trouble, that there is nothing to clean.
    void showEmptyScan(const ScanResult &result);
    // Says which folders the last scan could not read (nothing when empty);
    // the home view shows it when that scan found nothing to list.
    void showScanProblems(const std::vector<FileOpResult> &failures);
    QLabel *scanProblemsLabel() const { return m_scanProblems; }
    // A scan found nothing to list: says so under the button ("Nothing to
    // clean in Downloads", or in the chosen folders) until the next action.
    void showNothingToClean(bool downloads);
    void clearNotice();
    QLabel *noticeLabel() const { return m_notice; }
    // The alert of "Scan Other Folders..." during a scan while it is open.
    QMessageBox *busyAlert() const;

    RoundButton *scanButton() const { return m_scanButton; }
    CylinderChart *cylinderChart() const { return m_cylinderChart; }
    CylinderLegend *cylinderLegend() const { return m_cylinderLegend; }
    BarChart *barChartView() const { return m_barChartView; }
    QPushButton *otherFoldersButton() const { return m_otherFoldersButton; }
    QToolButton *preferencesButton() const { return m_preferencesButton; }

    // The six chart nodes, lowest first: Other, Archives, PDF, Music, Movies, Images.
    const QVector<ChartNode> &nodes() const { return m_nodes; }
    // The node that shows a category, or nullptr (Folders and the smart groups have none).
    static ChartNode *findNodeOf(qint64 contentType, QVector<ChartNode> &nodes);
    // The nodes take the bytes found so far per file type; drawn at the next showProgress().
    void setFoundSizes(const TypeSizes &sizes);

    double p() const { return m_p; }
    // Scan progress: both charts show the nodes as they now stand, the ring walks to rate.
    void showProgress(double rate);
    // Chart values back to zero and the ring to 0.
    void resetCharts();
    // The saved-space chart shows these tallies of deleted bytes.
    void reloadSavedSpaceChart(const TypeSizes &savedBytes);
    // The same with the tally as the settings now hold it.
    void reloadSavedSpaceChart();
    // The cylinder's scale: twice the bytes found so far.
    void setChartMaxSize(quint64 bytesFound);

    // The chooser of other folders while it is open, else nullptr. It is made
    // once and kept, so it opens again where the user left it.
    QFileDialog *folderChooser() const;
    // "Scan Other Folders...": the alert while a scan runs, else the chooser,
    // whose folders go out in scanRequested().
    void scanOtherFolders();
    // Folders brought in another way (dropped on the window) go the way of
    // chosen ones: the alert while a scan runs, else scanRequested().
    void scanChosenFolders(const std::vector<QByteArray> &roots);
    void openPreferencesWindow();
    // After going back, the last results stay one click away until the next
    // scan starts.
    void setLastResultsAvailable(bool available);
    QPushButton *lastResultsButton() const { return m_lastResultsButton; }

signals:
    void showLastResultsRequested();
    // The scan button was pressed (mouse or keyboard); callBack retitles it.
    void scanClicked(TitleCallback callBack);
    // The user chose these folders to scan.
    void scanRequested(const std::vector<QByteArray> &roots);
    void preferencesRequested();
    // Escape while a scan runs.
    void stopRequested();
    // The saved-space chart was clicked.
    void savedSpaceRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // A press on the background moves the window, as on a title bar.
    void mousePressEvent(QMouseEvent *event) override;

private:
    void roundButtonClicked(TitleCallback callBack) override;
    FolderChooser *sharedFolderChooser();
    void showBusyAlert();

    bool m_scanning = false;
    RoundButton *m_scanButton = nullptr;
    CylinderChart *m_cylinderChart = nullptr;
    CylinderLegend *m_cylinderLegend = nullptr;
    BarChart *m_barChartView = nullptr;
    QPushButton *m_otherFoldersButton = nullptr;
    QPushButton *m_lastResultsButton = nullptr;
    QToolButton *m_preferencesButton = nullptr;
    QLabel *m_foundCaption = nullptr;
    QLabel *m_savedCaption = nullptr;
    QLabel *m_scanProblems = nullptr;
    QLabel *m_notice = nullptr;
    QWidget *m_buttonCell = nullptr;
    QPointer<QMessageBox> m_busyAlert;
    QVector<ChartNode> m_nodes;
    double m_p = 0.0;
    QPointer<FolderChooser> m_folderChooser;
};

} // namespace tarnwick
