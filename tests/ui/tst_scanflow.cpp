/*
 * Drives the real Application end to end: launching it, scanning folders written under a temporary
 * home, and checking what the home and results views show. A scan runs off the UI thread and
 * reports through Application::scanFinished, which most tests wait on with a QSignalSpy. Its
 * ScanResult holds a shared table that the results view and the application both point to. Whether
 * launch scans by itself depends on a Downloads grant in the defaults file and on SettingsRecord's
 * auto-scan flag, and each test sets both. init and cleanup recreate Downloads, replace the
 * settings record and drop the grant, so tests do not leak into each other.
 */
#include "Application.h"
#include "access/FolderGrants.h"
#include "controls/RoundButton.h"
#include "controls/TranslatedComboBox.h"
#include "desktop/UserFolders.h"
#include "grant/DownloadsConsentDialog.h"
#include "grant/DownloadsGrantRequest.h"
#include "home/HomeView.h"
#include "results/CategoryListModel.h"
#include "results/CategoryListView.h"
#include "results/FileListView.h"
#include "results/ResultsView.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"
#include "shell/MainWindow.h"

#include "AppFlowSupport.h"
#include "TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>

using namespace tarnwick;

using namespace AppFlowSupport;
using namespace TestSupport;

namespace {

// Names in the category's stored order, so comparing lists also checks the sort.
QStringList namesIn(const Category &category)
{
    QStringList names;
    for (const auto &f : category.contents())
        names << f->displayName();
    return names;
}

// Sums the records of every category from index 0 up to CategoryTable::Other.
int recordCount(const Application &app)
{
    int count = 0;
    for (qint64 type = 0; type <= CategoryTable::Other; ++type)
        count += static_cast<int>(app.categories()[static_cast<std::size_t>(type)]->contents().size());
    return count;
}

} // namespace

// Each test runs the real Application against a Downloads folder and a
// defaults file of its own, in a temporary XDG config folder.
class TestScanFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void automaticScanReachesTheResults();
    void automaticScanNeedsAStoredGrant();
    void emptyDownloadsStaysHome();
    void stopMidScanShowsWhatWasFound();
    void otherFoldersDuringAScanShowTheAlert();
    void otherFoldersChooserOpensOnceAndScans();
    void otherFoldersChooserTakesSeveralFolders();
    void escapeStopsAScan();
    void focusReturnsToTheScanButtonAfterBack();
    void droppedFoldersAreScannedTogether();
    void otherFoldersChooserIsKeptWhereTheUserWas();
    void missingDownloadsOffersOtherFolders();
    void quittingDuringAScanStopsIt();
    void resultArrivesOnTheUiThreadAsAValue();
    void scanButtonStartsAndStopsThroughTheHomeView();
    void homeViewWorksWithoutAHub();
    void foldersThatCouldNotBeReadAreShown();
    void damagedSettingsFileIsReportedAtLaunch();
    void eachCategoryKeepsItsSortAcrossScansAndLaunches();
    void scanLeavesOutWhatTheSettingsExclude();
    void listsHandedOverUnarrangedShowOnceInOrder_data();
    void listsHandedOverUnarrangedShowOnceInOrder();

private:
    void storeGrant(bool on);
    // Paths are byte arrays in the file system's encoding. Downloads is recreated for each test,
    // while big is built once and kept for the whole run.
    QByteArray downloads() const { return QFile::encodeName(m_home.path()) + "/Downloads"; }
    QByteArray big() const { return QFile::encodeName(m_home.path()) + "/big"; }

    // One temporary home for the whole run, holding the config folder, Downloads and the big tree.
    // QTemporaryDir removes it when the test object goes.
    QTemporaryDir m_home;
};

void TestScanFlow::initTestCase()
{
    const QByteArray config = QFile::encodeName(m_home.path()) + "/config";
    QVERIFY(makeDir(config));
    QFile dirs(QFile::decodeName(config + "/user-dirs.dirs"));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    // user-dirs.dirs is the XDG file that names the Downloads folder. Together with
    // XDG_CONFIG_HOME it makes UserFolders return this Downloads, as the QCOMPARE below confirms.
    dirs.write("XDG_DOWNLOAD_DIR=\"" + downloads() + "\"\n");
    dirs.close();
    qputenv("XDG_CONFIG_HOME", config);
    SettingsFile::resetStandardUserDefaultsForTesting();
    QCOMPARE(UserFolders::downloadsFolder(), downloads());

    // A tree big enough that a scan is still running when the test acts.
    QVERIFY(makeDir(big()));
    // 40 folders of 60 ten-byte .jpg files: 2400 files and 40 folders, or 2440 records once fully
    // scanned.
    for (int i = 0; i < 40; ++i) {
        const QByteArray folder = big() + "/unpacked-" + QByteArray::number(i);
        QVERIFY(makeDir(folder));
        for (int j = 0; j < 60; ++j)
            QVERIFY(writeFile(folder + "/part-" + QByteArray::number(j) + ".jpg", 10));
    }
}

void TestScanFlow::init()
{
    QVERIFY(makeDir(downloads()));
    // A fresh record gives each test the default settings. Several tests then turn auto-scan off
    // before launching.
    SettingsRecord::setStore(std::make_shared<SettingsRecord>());
}

void TestScanFlow::cleanup()
{
    QDir(QFile::decodeName(downloads())).removeRecursively();
    // Dropping the grant after each test keeps the next launch from scanning by itself.
    storeGrant(false);
}

// On true, FolderGrants persists a permission for Downloads. On false, every defaults key starting
// with bd_ is removed. Either way the defaults file is synchronised, so the next Application reads
// the change.
void TestScanFlow::storeGrant(bool on)
{
    FolderGrants &access = FolderGrants::fileAccess();
    SettingsFile &defaults = SettingsFile::standardUserDefaults();
    if (on) {
        QVERIFY(access.persistPermissionPath(downloads()));
    } else {
        for (const QString &key : defaults.keys())
            if (key.startsWith(QLatin1String("bd_")))
                defaults.removeValue(key);
    }
    QVERIFY(defaults.synchronize());
}

void TestScanFlow::automaticScanReachesTheResults()
{
    QVERIFY(writeFile(downloads() + "/holiday.jpg", 3000));
    QVERIFY(writeFile(downloads() + "/clip.mp4", 30000));
    QVERIFY(writeFile(downloads() + "/notes", 100));
    // .DS_Store is expected to be left out, since Other lists only notes. The empty subfolder
    // appears in both Folders and EmptyFolders.
    QVERIFY(writeFile(downloads() + "/.DS_Store", 10));
    QVERIFY(makeDir(downloads() + "/unpacked"));
    QVERIFY(makeDir(downloads() + "/unpacked/empty"));
    storeGrant(true);

    Application app;
    QSignalSpy finished(&app, &Application::scanFinished);
    launch(app);
    QVERIFY(app.isScanning()); // the stored grant let the scan start by itself
    QCOMPARE(app.homeView()->scanButton()->title(), QStringLiteral("Stop"));
    QVERIFY(finished.wait(10000));

    QVERIFY(!app.isScanning());
    QCOMPARE(app.displayView(), app.resultsView());
    QCOMPARE(app.homeView()->scanButton()->title(), QStringLiteral("Scan"));
    const auto &c = app.categories();
    QCOMPARE(namesIn(*c[CategoryTable::Images]), QStringList{QStringLiteral("holiday.jpg")});
    QCOMPARE(namesIn(*c[CategoryTable::Movies]), QStringList{QStringLiteral("clip.mp4")});
    QCOMPARE(namesIn(*c[CategoryTable::Other]), QStringList{QStringLiteral("notes")});
    // The Downloads folder itself is never listed; its subfolders are, sorted by name.
    QCOMPARE(namesIn(*c[CategoryTable::Folders]), (QStringList{QStringLiteral("empty"), QStringLiteral("unpacked")}));
    QCOMPARE(namesIn(*c[CategoryTable::EmptyFolders]), QStringList{QStringLiteral("empty")});
    // The category list shows what was found.
    const QAbstractItemModel *list = app.resultsView()->featureTable()->model();
    // Thirteen rows in CategoryTable order, so a category's value serves as its row index.
    QCOMPARE(list->rowCount(), 13);
    QCOMPARE(list->index(CategoryTable::Movies, 0).data().toString(), QStringLiteral("Movies"));
    QCOMPARE(list->index(CategoryTable::Movies, 0).data(CategoryListModel::CountTextRole).toString(),
             QStringLiteral("1 item"));
    QCOMPARE(list->index(CategoryTable::Folders, 0).data(CategoryListModel::CountTextRole).toString(),
             QStringLiteral("2 items"));
    // The file list shows the first category, Images.
    QCOMPARE(app.resultsView()->contentTable()->model()->rowCount(), 1);
    QCOMPARE(app.resultsView()->contentTable()->model()->index(0, 0).data().toString(), QStringLiteral("holiday.jpg"));
    // The charts were fed: the last progress is the whole scan.
    QCOMPARE(app.homeView()->p(), 1.0);
}

void TestScanFlow::automaticScanNeedsAStoredGrant()
{
    QVERIFY(writeFile(downloads() + "/holiday.jpg", 3000));
    Application app;
    launch(app);
    // Without a stored grant, launch neither scans nor asks. After 50 ms no modal widget is open.
    QVERIFY(!app.isScanning());
    QCOMPARE(app.displayView(), app.homeView());
    QTest::qWait(50);
    QVERIFY(QApplication::activeModalWidget() == nullptr); // nothing is asked at launch
}

void TestScanFlow::emptyDownloadsStaysHome()
{
    storeGrant(true);
    SettingsRecord::store()->setAutoScan(false);
    Application app;
    QSignalSpy finished(&app, &Application::scanFinished);
    launch(app);
    QVERIFY(!app.isScanning());

    RoundButton *button = app.homeView()->scanButton();
    // Auto-scan is off, so the scan is started by hand. An empty Downloads finds nothing, and the
    // app stays home.
    app.startOrStopScan(button->titleCallback());
    QVERIFY(app.isScanning());
    QVERIFY(finished.wait(10000));
    QCOMPARE(app.displayView(), app.homeView());
    QCOMPARE(button->title(), QStringLiteral("Scan"));
    QVERIFY(app.categoryTable().isEmptyInEveryCategory());
    // Said near the button, until the next action.
    QLabel *notice = app.homeView()->noticeLabel();
    QVERIFY(!notice->isHidden());
    QCOMPARE(notice->text(), QStringLiteral("Nothing to clean in Downloads"));
    // A new scan hides the notice and its end shows it again. Opening the other-folders chooser
    // hides it too.
    app.scan({downloads()}, {});
    QVERIFY(notice->isHidden());
    QVERIFY(finished.wait(10000));
    QVERIFY(!notice->isHidden());
    app.homeView()->scanOtherFolders();
    QVERIFY(notice->isHidden());
    // Rejected so no dialog outlives the test.
    app.homeView()->folderChooser()->reject();
}

void TestScanFlow::stopMidScanShowsWhatWasFound()
{
    Application app;
    QSignalSpy finished(&app, &Application::scanFinished);
    SettingsRecord::store()->setAutoScan(false);
    launch(app);
    // Sort index 0 is set, and the stopped result's images are then compared against plain string
    // order.
    app.resultList().setSortIndex(0);
    app.scan({big()}, app.homeView()->scanButton()->titleCallback());
    // A second click while the scan runs only asks it to stop.
    app.startOrStopScan(app.homeView()->scanButton()->titleCallback());
    QVERIFY(app.isStop().load());
    QVERIFY(finished.wait(10000));

    const int found = recordCount(app);
    QVERIFY(found >= 1);
    // At least one record, but fewer than the tree's 2440, shows the stop cut the scan short.
    QVERIFY2(found < 40 * 60 + 40, qPrintable(QString::number(found)));
    QCOMPARE(app.displayView(), app.resultsView());
    const QStringList images = namesIn(*app.categories()[CategoryTable::Images]);
    QStringList sorted = images;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(images, sorted);
}

void TestScanFlow::otherFoldersDuringAScanShowTheAlert()
{
    Application app;
    QSignalSpy finished(&app, &Application::scanFinished);
    SettingsRecord::store()->setAutoScan(false);
    launch(app);
    app.scan({big()}, {});
    // While a scan runs, asking for other folders shows the busyAlert message box instead of the
    // chooser.
    app.homeView()->scanOtherFolders();

    auto *alert = app.homeView()->findChild<QMessageBox *>(QStringLiteral("busyAlert"));
    QVERIFY(alert);
    QCOMPARE(alert->text(), QStringLiteral("Scanning other folders now."));
    QCOMPARE(alert->informativeText(), QStringLiteral("Please try again later."));
    QVERIFY(!app.homeView()->folderChooser());
    // A second press shows the same alert, and the end of the scan closes it.
    app.homeView()->scanOtherFolders();
    QCOMPARE(app.homeView()->findChildren<QMessageBox *>(QStringLiteral("busyAlert")).size(), 1);
    // Held through a QPointer, since the box may be deleted once the scan ends.
    QPointer<QMessageBox> shown(alert);
    app.stop();
    QVERIFY(finished.wait(10000));
    QTRY_VERIFY(!shown || !shown->isVisible());
    QTRY_VERIFY(!app.homeView()->busyAlert());
}

void TestScanFlow::escapeStopsAScan()
{
    Application app;
    QSignalSpy finished(&app, &Application::scanFinished);
    SettingsRecord::store()->setAutoScan(false);
    launch(app);
    // Idle, Escape does nothing.
    QTest::keyClick(app.homeView()->scanButton(), Qt::Key_Escape);
    QVERIFY(!app.isStop().load());

    app.scan({big()}, app.homeView()->scanButton()->titleCallback());
    QTest::keyClick(app.homeView()->scanButton(), Qt::Key_Escape);
    // During a scan Escape sets the stop flag. The scan still finishes exactly once, and its
    // result is marked stopped.
    QVERIFY(app.isStop().load());
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.count(), 1);
    QVERIFY(app.scanResult().stopped);
}

void TestScanFlow::focusReturnsToTheScanButtonAfterBack()
{
    QVERIFY(writeFile(downloads() + "/holiday.jpg", 3000));
    storeGrant(true);
    SettingsRecord::store()->setAutoScan(false);
    Application app;
    QSignalSpy finished(&app, &Application::scanFinished);
    launch(app);
    RoundButton *button = app.homeView()->scanButton();
    app.scan({downloads()}, button->titleCallback());
    QVERIFY(finished.wait(10000));
    QCOMPARE(app.displayView(), app.resultsView());
    // Focus is moved off the button first, so Back itself must put it back there.
    app.window()->setFocus();

    app.back();
    QCOMPARE(app.window()->focusWidget(), button);
    // Space now scans again, without a Tab first.
    QTest::keyClick(button, Qt::Key_Space);
    QVERIFY(app.isScanning());
    QVERIFY(finished.wait(10000));
}

void TestScanFlow::droppedFoldersAreScannedTogether()
{
    const QByteArray one = QFile::encodeName(m_home.path()) + "/dropOne";
    const QByteArray two = QFile::encodeName(m_home.path()) + "/dropTwo";
    QVERIFY(makeDir(one) && makeDir(two));
    QVERIFY(writeFile(one + "/a.mp3", 10));
    QVERIFY(writeFile(two + "/b.mp3", 10));
    QVERIFY(writeFile(downloads() + "/loose.mp3", 10));
    Application app;
    QSignalSpy finished(&app, &Application::scanFinished);
    SettingsRecord::store()->setAutoScan(false);
    launch(app);

    QMimeData data;
    // A file among the folders is left out; the folders are scanned in one go.
    data.setUrls({QUrl::fromLocalFile(QFile::decodeName(one)), QUrl::fromLocalFile(QFile::decodeName(two)),
                  QUrl::fromLocalFile(QFile::decodeName(downloads() + "/loose.mp3"))});
    // The drag goes through enter, move and drop on the main window. The move starts unaccepted,
    // so only the window can have accepted it.
    const QPoint at = app.window()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(app.window(), &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at + QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    move.setAccepted(false);
    QApplication::sendEvent(app.window(), &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(app.window(), &drop);
    QVERIFY(drop.isAccepted());
    QVERIFY(app.isScanning());
    QVERIFY(finished.wait(10000));
    // The extra wait gives a second, unwanted scanFinished time to arrive before the count is
    // checked. Music then holds only the two dropped folders' files, not loose.mp3.
    QTest::qWait(20);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(namesIn(*app.categories()[CategoryTable::Music]),
             (QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp3")}));

    // Something that holds no folder is not taken.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QFile::decodeName(downloads() + "/loose.mp3"))});
    QDragEnterEvent refused(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    // Starts unaccepted. A drag holding only a file is refused at both enter and move.
    refused.setAccepted(false);
    QApplication::sendEvent(app.window(), &refused);
    QVERIFY(!refused.isAccepted());
    QDragMoveEvent refusedMove(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(app.window(), &refusedMove);
    QVERIFY(!refusedMove.isAccepted());
    QDir(QFile::decodeName(one)).removeRecursively();
    QDir(QFile::decodeName(two)).removeRecursively();
}

void TestScanFlow::otherFoldersChooserIsKeptWhereTheUserWas()
{
    const QByteArray pick = QFile::encodeName(m_home.path()) + "/kept";
    QVERIFY(makeDir(pick));
    Application app;
    SettingsRecord::store()->setAutoScan(false);
    launch(app);

    app.homeView()->scanOtherFolders();
    QPointer<QFileDialog> first = app.homeView()->folderChooser();
    QVERIFY(first);
    // The chooser first opens at the home folder. After a reject it is kept, so the next open
    // returns the same dialog, still in the folder the user moved to.
    QCOMPARE(first->directory().absolutePath(), QDir::homePath());
    first->setDirectory(QFile::decodeName(pick));
    first->reject();
    QVERIFY(!app.homeView()->folderChooser());

    app.homeView()->scanOtherFolders();
    QCOMPARE(app.homeView()->folderChooser(), first.data());
    QCOMPARE(first->directory().absolutePath(), QFile::decodeName(pick));
    first->reject();
    QDir(QFile::decodeName(pick)).removeRecursively();
}

void TestScanFlow::missingDownloadsOffersOtherFolders()
{
    QVERIFY(QDir(QFile::decodeName(downloads())).removeRecursively());
    SettingsRecord::store()->setAutoScan(false);
    Application app;
    launch(app);
    // With Downloads deleted, a scan press opens the consent dialog, which reports the folder
    // missing. Accepting it opens the other-folders chooser instead of scanning.
    app.startOrStopScan(app.homeView()->scanButton()->titleCallback());
    auto *consent = app.grantRequest()->consentDialog();
    QVERIFY(consent);
    QVERIFY(!consent->folderExists());
    consent->acceptButton()->click();
    QVERIFY(!app.isScanning());
    QFileDialog *chooser = app.homeView()->folderChooser();
    QVERIFY(chooser);
    chooser->reject();
}

void TestScanFlow::otherFoldersChooserOpensOnceAndScans()
{
    Application app;
    QSignalSpy finished(&app, &Application::scanFinished);
    SettingsRecord::store()->setAutoScan(false);
    launch(app);
    QVERIFY(writeFile(downloads() + "/report.pdf", 4000));

    app.homeView()->scanOtherFolders();
    QPointer<QFileDialog> first = app.homeView()->folderChooser();
    QVERIFY(first);
    app.homeView()->scanOtherFolders();
    QCOMPARE(app.homeView()->folderChooser(), first.data()); // a second press opens nothing new
    first->reject();
    QVERIFY(!app.homeView()->folderChooser());
    QVERIFY(!app.isScanning());

    app.homeView()->scanOtherFolders();
    QFileDialog *chooser = app.homeView()->folderChooser();
    QVERIFY(chooser);
    chooser->setDirectory(m_home.path());
    // Selecting Downloads from the home folder and accepting the chooser starts a scan of that
    // folder.
    chooser->selectFile(QFile::decodeName(downloads()));
    static_cast<QDialog *>(chooser)->accept(); // the chooser's own accept() is protected
    QVERIFY(app.isScanning());
    QVERIFY(finished.wait(10000));
    QCOMPARE(namesIn(*app.categories()[CategoryTable::PDFDocuments]), QStringList{QStringLiteral("report.pdf")});
    QCOMPARE(app.displayView(), app.resultsView());
}

void TestScanFlow::otherFoldersChooserTakesSeveralFolders()
{
    const QByteArray pick = QFile::encodeName(m_home.path()) + "/pick";
    QVERIFY(makeDir(pick));
    QVERIFY(makeDir(pick + "/one"));
    QVERIFY(makeDir(pick + "/two"));
    QVERIFY(writeFile(pick + "/one/a.mp3", 10));
    QVERIFY(writeFile(pick + "/two/b.mp3", 10));
    Application app;
    QSignalSpy finished(&app, &Application::scanFinished);
    SettingsRecord::store()->setAutoScan(false);
    launch(app);

    app.homeView()->scanOtherFolders();
    QFileDialog *chooser = app.homeView()->folderChooser();
    QVERIFY(chooser);
    chooser->setDirectory(QFile::decodeName(pick));
    auto *view = chooser->findChild<QAbstractItemView *>(QStringLiteral("listView"));
    QVERIFY(view);
    // QTRY waits for the dialog's file model to list both subfolders, so selectAll picks both.
    QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 2);
    view->selectAll();
    QCOMPARE(chooser->selectedFiles().size(), 2);
    static_cast<QDialog *>(chooser)->accept();
    QVERIFY(finished.wait(10000));
    QStringList music = namesIn(*app.categories()[CategoryTable::Music]);
    QCOMPARE(music, (QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp3")}));
    QDir(QFile::decodeName(pick)).removeRecursively();
}

void TestScanFlow::quittingDuringAScanStopsIt()
{
    // Held in a unique_ptr so the app is destroyed only after the settings file has been reread.
    auto app = std::make_unique<Application>();
    SettingsRecord::store()->setAutoScan(false);
    SettingsRecord::store()->setOldFlagIndex(2);
    launch(*app);
    app->scan({big()}, {});
    app->prepareToQuit(); // returns only once the worker has ended
    QVERIFY(app->isStop().load());
    // The settings went to the defaults file on the way out.
    SettingsFile reread(SettingsFile::standardUserDefaults().filePath());
    // prepareToQuit wrote the record out: oldFlagIndex 2 appears under DeleteData in a fresh read
    // of the defaults file.
    QCOMPARE(reread.value(QStringLiteral("DeleteData")).toObject().value(QStringLiteral("oldFlagIndex")).toInt(), 2);
    app.reset();
}

void TestScanFlow::resultArrivesOnTheUiThreadAsAValue()
{
    QVERIFY(writeFile(downloads() + "/holiday.jpg", 3000));
    Application app;
    SettingsRecord::store()->setAutoScan(false);
    launch(app);
    QThread *arrivedOn = nullptr;
    // Records the thread that runs the slot. It must be the application's main thread.
    connect(&app, &Application::scanFinished, this, [&arrivedOn] { arrivedOn = QThread::currentThread(); });
    QSignalSpy finished(&app, &Application::scanFinished);
    app.scan({downloads()}, {});
    QVERIFY(finished.wait(10000));
    QCOMPARE(arrivedOn, QCoreApplication::instance()->thread());
    const ScanResult first = app.resultsView()->result();
    QVERIFY(first.table);
    // The view's result and the application's categoryTable are the same table object.
    QCOMPARE(first.table.get(), &app.categoryTable());
    QCOMPARE(namesIn(first.table->at(CategoryTable::Images)), QStringList{QStringLiteral("holiday.jpg")});

    // While a second, larger scan runs, the view and the hub keep the first
    // result exactly as it was: the job fills a table of its own.
    arrivedOn = nullptr;
    app.scan({big()}, {});
    int looks = 0;
    // Polls every millisecond while the larger scan runs, checking the first table's identity and
    // counts each time. looks > 0 proves at least one check happened mid-scan.
    while (app.isScanning()) {
        QCOMPARE(app.resultsView()->result().table.get(), first.table.get());
        QCOMPARE(&app.categoryTable(), first.table.get());
        QCOMPARE(first.table->at(CategoryTable::Images).contents().size(), std::size_t(1));
        QCOMPARE(first.table->at(CategoryTable::Folders).contents().size(), std::size_t(0));
        ++looks;
        QTest::qWait(1);
    }
    QVERIFY(looks > 0);
    QCOMPARE(finished.count(), 2);
    QCOMPARE(arrivedOn, QCoreApplication::instance()->thread());
    // Handed over whole, and only then.
    QVERIFY(app.resultsView()->result().table.get() != first.table.get());
    // After the hand-over the view holds a new table with all 2440 records for the root big. The
    // first table, kept alive by first, still holds its one image.
    QCOMPARE(recordCount(app), 40 * 60 + 40);
    QCOMPARE(app.resultsView()->result().roots, std::vector<QByteArray>{big()});
    QCOMPARE(namesIn(first.table->at(CategoryTable::Images)), QStringList{QStringLiteral("holiday.jpg")});
}

void TestScanFlow::scanButtonStartsAndStopsThroughTheHomeView()
{
    QVERIFY(writeFile(downloads() + "/holiday.jpg", 3000));
    storeGrant(true);
    SettingsRecord::store()->setAutoScan(false);
    Application app;
    QSignalSpy finished(&app, &Application::scanFinished);
    launch(app);
    RoundButton *button = app.homeView()->scanButton();
    QSignalSpy clicked(app.homeView(), &HomeView::scanClicked);

    // A press and release pair counts as one scanClicked. A second pair sets the stop flag, and
    // the scan ends once.
    button->press(); // what a mouse click or Space does
    button->release();
    QCOMPARE(clicked.count(), 1);
    QVERIFY(app.isScanning());
    QVERIFY(app.homeView()->isScanning());
    QCOMPARE(button->title(), QStringLiteral("Stop"));
    // A second press only asks the running scan to stop.
    button->press();
    button->release();
    QVERIFY(app.isStop().load());
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!app.homeView()->isScanning());
    QCOMPARE(button->title(), QStringLiteral("Scan"));
}

void TestScanFlow::homeViewWorksWithoutAHub()
{
    const QByteArray pick = QFile::encodeName(m_home.path()) + "/alone";
    QVERIFY(makeDir(pick));
    // A HomeView with no Application. Its signals carry preferences and scan requests out, and
    // setScanning alone decides between the busy alert and the chooser.
    HomeView home;
    QSignalSpy preferences(&home, &HomeView::preferencesRequested);
    std::vector<std::vector<QByteArray>> requested;
    connect(&home, &HomeView::scanRequested, this,
            [&requested](const std::vector<QByteArray> &roots) { requested.push_back(roots); });

    QTest::mouseClick(home.preferencesButton(), Qt::LeftButton);
    QCOMPARE(preferences.count(), 1);

    home.setScanning(true);
    home.scanOtherFolders();
    auto *alert = home.findChild<QMessageBox *>(QStringLiteral("busyAlert"));
    QVERIFY(alert);
    QVERIFY(!home.folderChooser());
    alert->close();

    home.setScanning(false);
    home.scanOtherFolders();
    QFileDialog *chooser = home.folderChooser();
    QVERIFY(chooser);
    chooser->setDirectory(m_home.path());
    chooser->selectFile(QFile::decodeName(pick));
    static_cast<QDialog *>(chooser)->accept();
    QCOMPARE(requested.size(), std::size_t(1));
    // The request carries exactly the one chosen folder.
    QCOMPARE(requested.front(), std::vector<QByteArray>{pick});
    QDir(QFile::decodeName(pick)).removeRecursively();
}

void TestScanFlow::foldersThatCouldNotBeReadAreShown()
{
    QVERIFY(writeFile(downloads() + "/holiday.jpg", 3000));
    // gone is never created, so scanning it cannot read it.
    const QByteArray missing = QFile::encodeName(m_home.path()) + "/gone";
    Application app;
    QSignalSpy finished(&app, &Application::scanFinished);
    SettingsRecord::store()->setAutoScan(false);
    launch(app);
    QLabel *home = app.homeView()->scanProblemsLabel();
    QLabel *results = app.resultsView()->scanProblemsLabel();

    // Nothing found at all: the home view says why.
    app.scan({missing}, {});
    QVERIFY(finished.wait(10000));
    QCOMPARE(app.displayView(), app.homeView());
    QVERIFY(!home->isHidden());
    // Nothing was found, so the home view stays shown and its note names the unreadable path.
    QVERIFY(home->text().contains(QFile::decodeName(missing)));

    // Something found: the results view says they are incomplete, and a new
    // scan clears the home view's note.
    app.scan({missing, downloads()}, {});
    // Starting the next scan hides the home note at once. The results view's note then lists the
    // folder it could not read.
    QVERIFY(home->isHidden());
    QVERIFY(finished.wait(10000));
    QCOMPARE(app.displayView(), app.resultsView());
    QVERIFY(!results->isHidden());
    QVERIFY(results->text().startsWith(QStringLiteral("Some folders could not be read")));
    QVERIFY(results->text().contains(QFile::decodeName(missing)));

    app.scan({downloads()}, {});
    QVERIFY(finished.wait(10000));
    // A scan with no unreadable folder hides the results note.
    QVERIFY(results->isHidden());
}

void TestScanFlow::damagedSettingsFileIsReportedAtLaunch()
{
    const QString path = SettingsFile::standardFilePath();
    // Synchronising first makes the file exist at standardFilePath. It is then overwritten with
    // text that is not valid JSON.
    QVERIFY(SettingsFile::standardUserDefaults().synchronize());
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{not json");
    }
    SettingsFile::resetStandardUserDefaultsForTesting();
    {
        Application app;
        launch(app);
        auto *box = app.window()->findChild<QMessageBox *>(QStringLiteral("settingsFileProblem"));
        QVERIFY(box);
        const QString movedTo = SettingsFile::standardUserDefaults().brokenFileMovedTo();
        QVERIFY(!movedTo.isEmpty());
        // The damaged file was moved aside. The message names the new path, and the moved file
        // keeps its bytes.
        QVERIFY(box->text().contains(movedTo));
        QCOMPARE(readFile(QFile::encodeName(movedTo)), QByteArray("{not json"));
        box->close();
    }
    // A sound file says nothing.
    SettingsFile::resetStandardUserDefaultsForTesting();
    Application app;
    launch(app);
    QVERIFY(!app.window()->findChild<QMessageBox *>(QStringLiteral("settingsFileProblem")));
}

// The user's choice of order for a category holds for the next scan and the
// next launch; the other categories keep theirs.
void TestScanFlow::eachCategoryKeepsItsSortAcrossScansAndLaunches()
{
    // Sizes in whole blocks apart, so the sizes on disk differ as these do.
    QVERIFY(writeFile(downloads() + "/b10.jpg", 10000));
    QVERIFY(writeFile(downloads() + "/b9.jpg", 50000));
    QVERIFY(writeFile(downloads() + "/A.jpg", 30000));
    QVERIFY(writeFile(downloads() + "/a.txt", 10));
    QVERIFY(writeFile(downloads() + "/b.md", 10));
    SettingsRecord::store()->setAutoScan(false);
    // Selects the category and returns its names followed by the sort popup's text, so one
    // comparison checks both the order and the shown key.
    const auto orderShown = [](Application &app, qint64 category) {
        app.resultList().selectCategory(category);
        QStringList names;
        for (const auto &f : app.resultList().contents())
            names << f->displayName();
        return names << app.resultsView()->sortPopButton()->currentText();
    };
    // By name the order ignores case and reads digits as numbers, giving A, then b9, then b10. By
    // size the largest comes first.
    const QStringList imagesByName{"A.jpg", "b9.jpg", "b10.jpg", "Sort by Name"};
    const QStringList imagesBySize{"b9.jpg", "A.jpg", "b10.jpg", "Sort by Size"};
    const QStringList otherByKind{"b.md", "a.txt", "Sort by Kind"}; // text/markdown before text/plain
    {
        Application app;
        launch(app);
        QVERIFY(scanInto(app, downloads()));
        QCOMPARE(orderShown(app, CategoryTable::Images), imagesByName);
        // Emitting activated acts as the user picking from the popup. It applies to the category
        // currently selected.
        emit app.resultsView()->sortPopButton()->activated(SortKey::Size);
        QCOMPARE(orderShown(app, CategoryTable::Images), imagesBySize);
        // Other is selected first so the Kind choice goes to it alone.
        app.resultList().selectCategory(CategoryTable::Other);
        emit app.resultsView()->sortPopButton()->activated(SortKey::Kind);

        QVERIFY(scanInto(app, downloads()));
        QCOMPARE(orderShown(app, CategoryTable::Images), imagesBySize);
        QCOMPARE(orderShown(app, CategoryTable::Other), otherByKind);
        // SmallFiles was never changed, so it stays sorted by name.
        QCOMPARE(orderShown(app, CategoryTable::SmallFiles), (QStringList{"a.txt", "b.md", "Sort by Name"}));
    }
    // Resetting both the defaults and the record simulates a new launch, so the sorts must come
    // back from the file.
    SettingsFile::resetStandardUserDefaultsForTesting();
    SettingsRecord::setStore(std::make_shared<SettingsRecord>());
    Application app;
    launch(app);
    QVERIFY(scanInto(app, downloads()));
    QCOMPARE(orderShown(app, CategoryTable::Images), imagesBySize);
    QCOMPARE(orderShown(app, CategoryTable::Other), otherByKind);

    // Cleared and stored so later tests start with the default sorts.
    SettingsRecord::store()->setSortKeys({});
    QVERIFY(app.storeAppData());
}

void TestScanFlow::scanLeavesOutWhatTheSettingsExclude()
{
    QVERIFY(writeFile(downloads() + "/holiday.jpg", 3000));
    QVERIFY(writeFile(downloads() + "/film.mkv.part", 30000));
    QVERIFY(makeDir(downloads() + "/keep") && writeFile(downloads() + "/keep/inside.jpg", 3000));
    QVERIFY(makeDir(downloads() + "/keep2") && writeFile(downloads() + "/keep2/beside.jpg", 3000));
    // In the settings file, which the application reads as it launches.
    SettingsRecord::store()->setExclusions(Exclusions({QFile::decodeName(downloads() + "/keep")}, {}));
    // The exclusion is written to the defaults file, and the in-memory record is then replaced.
    // The app can only learn of it by reading the file at launch.
    QVERIFY(SettingsRecord::storeTo(SettingsFile::standardUserDefaults()));
    // Runs at scope exit, even after a failed check, and clears the exclusion from the file.
    const auto forget = qScopeGuard([] {
        SettingsRecord::store()->setExclusions(Exclusions());
        SettingsRecord::storeTo(SettingsFile::standardUserDefaults());
    });
    SettingsRecord::setStore(std::make_shared<SettingsRecord>());
    storeGrant(true);

    Application app;
    QSignalSpy finished(&app, &Application::scanFinished);
    launch(app);
    QVERIFY(finished.wait(10000));
    const auto &c = app.categories();
    // keep and its contents are left out, while keep2, whose name starts with keep, stays.
    QCOMPARE(namesIn(*c[CategoryTable::Images]), (QStringList{QStringLiteral("beside.jpg"), QStringLiteral("holiday.jpg")}));
    QCOMPARE(namesIn(*c[CategoryTable::Folders]), QStringList{QStringLiteral("keep2")});
    // Three records: two images and the keep2 folder. film.mkv.part is not among them.
    QCOMPARE(recordCount(app), 3);
}

QTEST_MAIN(TestScanFlow)
void TestScanFlow::listsHandedOverUnarrangedShowOnceInOrder_data()
{
    QTest::addColumn<QString>("meanwhile"); // what the user does before the lists are in order
    QTest::newRow("waits") << QString();
    QTest::newRow("goes back and returns") << QStringLiteral("back");
    QTest::newRow("scans again") << QStringLiteral("scan");
    QTest::newRow("searches and looks elsewhere") << QStringLiteral("search");
}

// A table handed over before its lists are arranged: the results appear with
// their counts, the file list says it is sorting and shows no row until its
// list is in order; Back or a new scan meanwhile are safe, and the content
// search starts only once the lists are in place.
void TestScanFlow::listsHandedOverUnarrangedShowOnceInOrder()
{
    QFETCH(QString, meanwhile);
    for (const char *name : {"b10.jpg", "B2.jpg", "a.jpg"})
        QVERIFY(writeFile(downloads() + '/' + name, 3000, 'i'));
    // Every image is written with the same size and fill byte, so all four have identical content.
    QVERIFY(writeFile(downloads() + "/b1.jpg", 3000, 'i')); // a copy of the others
    QVERIFY(writeFile(downloads() + "/notes", 100));
    storeGrant(true);
    SettingsRecord::store()->setAutoScan(false);
    Application app;
    app.scanFlow().setArrangeAfterHandOverFrom(1);
    launch(app);
    // An automatic scan the settings left on ends first.
    QTRY_VERIFY_WITH_TIMEOUT(!app.isScanning() && !app.resultList().isArranging(), 20000);
    int handOvers = 0;
    bool hiddenMeanwhile = false;
    // Only the first hand-over is inspected. handOvers still counts the second one that the rescan
    // starts.
    connect(&app, &Application::scanFinished, this, [&] {
        if (++handOvers > 1)
            return;
        const QList<QLabel *> labels = app.resultsView()->findChildren<QLabel *>();
        const bool sorting = std::any_of(labels.begin(), labels.end(), [](const QLabel *label) {
            return !label->isHidden() && label->text() == QStringLiteral("Sorting…");
        });
        // Records the state at hand-over: the Sorting… label shows, the list is still arranging,
        // and the results view shows no file rows. Images already counts 4 items, and the search
        // for copies has not begun.
        hiddenMeanwhile = sorting && app.resultList().isArranging() && app.displayView() == app.resultsView()
            && app.resultsView()->contentTable()->model()->rowCount() == 0
            && app.resultsView()->featureTable()->model()->index(CategoryTable::Images, 0)
                       .data(CategoryListModel::CountTextRole)
                       .toString()
                   == QStringLiteral("4 items")
            && !app.resultList().isCheckingDuplicates();
        if (meanwhile == QLatin1String("back")) {
            app.back();
            app.showView(1);
        } else if (meanwhile == QLatin1String("scan")) {
            app.back();
            app.scan({downloads()}, {});
        } else if (meanwhile == QLatin1String("search")) {
            // Typing b1 and switching categories while arranging must still show no rows, keep the
            // typed text and keep the Sorting… label.
            QTest::keyClicks(app.resultsView()->searchField(), QStringLiteral("b1"));
            app.resultList().selectCategory(CategoryTable::Other);
            app.resultList().selectCategory(CategoryTable::Images);
            hiddenMeanwhile = hiddenMeanwhile && app.resultsView()->contentTable()->model()->rowCount() == 0
                && app.resultsView()->searchField()->text() == QStringLiteral("b1")
                && std::any_of(labels.begin(), labels.end(), [](const QLabel *label) {
                       return !label->isHidden() && label->text() == QStringLiteral("Sorting…");
                   });
        }
    });
    app.scan({downloads()}, {});
    // The rescan case waits for two hand-overs, the original and the new one.
    QTRY_VERIFY_WITH_TIMEOUT(handOvers == (meanwhile == QLatin1String("scan") ? 2 : 1), 20000);
    QVERIFY(hiddenMeanwhile);
    QTRY_VERIFY_WITH_TIMEOUT(!app.resultList().isArranging() && !app.scanFlow().isArranging(), 20000);
    QCOMPARE(app.displayView(), app.resultsView());
    const QAbstractItemModel *files = app.resultsView()->contentTable()->model();
    if (meanwhile == QLatin1String("search")) {
        // The b1 filter is kept, so once arranged the Images category holds only b1.jpg and
        // b10.jpg.
        QCOMPARE(namesIn(*app.categories()[CategoryTable::Images]),
                 (QStringList{QStringLiteral("b1.jpg"), QStringLiteral("b10.jpg")}));
        QCOMPARE(app.resultsView()->searchField()->text(), QStringLiteral("b1"));
    } else {
        // Name order ignores case and reads numbers as numbers: a, b1, B2, b10.
        QCOMPARE(namesIn(*app.categories()[CategoryTable::Images]),
                 (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b1.jpg"), QStringLiteral("B2.jpg"),
                              QStringLiteral("b10.jpg")}));
    }
    QCOMPARE(files->rowCount(), int(app.categories()[CategoryTable::Images]->contents().size()));
    // b10.jpg comes last in either case, showing the rows follow the arranged list.
    QCOMPARE(files->index(files->rowCount() - 1, 0).data().toString(), QStringLiteral("b10.jpg"));
    // The search for copies follows the arrangement, over the lists in place.
    QTRY_VERIFY_WITH_TIMEOUT(app.resultList().duplicates() != nullptr, 20000);
    QCOMPARE(namesIn(*app.categories()[CategoryTable::Duplicates]).size(), 4);
}

#include "tst_scanflow.moc"
