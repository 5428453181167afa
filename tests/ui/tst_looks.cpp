/*
 * Renders the app's views and secondary windows in light and dark palettes, and for some rows in
 * English and Chinese, then checks that the layouts hold up. Each data-driven test seeds a fresh
 * SettingsRecord store, launches an Application (or a bare ResultsView) and drives it into one
 * state, such as scanning, a clean-up paused mid-way, or a duplicates search. It then grabs the
 * window with keep, which writes a PNG only when TW_RENDER_DIR is set. The helpers
 * verifyNothingClipped and windowWithSheets are shared by every test: the first asserts geometry,
 * and the second overlays top-level popups onto the grab so the picture matches the screen. A
 * corner pixel then confirms that the palette reached the window.
 */
#include "AppWindows.h"
#include "Application.h"
#include "charts/BarChart.h"
#include "charts/CylinderChart.h"
#include "charts/CylinderLegend.h"
#include "charts/RingChart.h"
#include "charts/SavedSpaceWindow.h"
#include "cleanups/RecentCleanupsWindow.h"
#include "controls/RoundButton.h"
#include "controls/TranslatedButton.h"
#include "home/HomeView.h"
#include "preferences/AutoCleanSection.h"
#include "preferences/PreferencesWindow.h"
#include "results/FileListView.h"
#include "results/ResultList.h"
#include "results/MoveProgressDialog.h"
#include "results/ResultsView.h"
#include "scan/ScanJob.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"
#include "shell/FeedbackWindow.h"
#include "shell/HelpPopover.h"
#include "shell/MainWindow.h"
#include "support/Translations.h"

#include "TestSupport.h"
#include "ThemeTestPalettes.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScopeGuard>

#include <future>
#include <unistd.h>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace tarnwick;

namespace {

// Pictures go to TW_RENDER_DIR when it is set, for people to look at.
void keep(const QImage &image, const QString &name)
{
    // With the variable unset or empty, nothing is written, so ordinary test runs leave no files
    // behind.
    const QByteArray dir = qgetenv("TW_RENDER_DIR");
    if (!dir.isEmpty())
        image.save(QFile::decodeName(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Every visible child lies inside its parent and is at least as big as it asks.
void verifyNothingClipped(QWidget *root)
{
    // findChildren searches recursively, so every descendant is checked, not only direct children.
    for (QWidget *child : root->findChildren<QWidget *>()) {
        // Hidden widgets and separate windows are skipped, because their geometry is not relative
        // to the parent checked here.
        if (!child->isVisible() || child->isWindow())
            continue;
        // Qt lays out a spin box's parts itself, and a header view asks for a
        // scroll area's least size though it is one row high.
        if (qobject_cast<QHeaderView *>(child) || qobject_cast<QAbstractSpinBox *>(child->parentWidget()))
            continue;
        // geometry() is in the parent's coordinates, so it can be compared directly with the
        // parent's rect().
        const QRect inParent = child->geometry();
        QVERIFY2(child->parentWidget()->rect().contains(inParent),
                 qPrintable(child->objectName() + QStringLiteral(" sticks out of ") + child->parentWidget()->objectName()));
        // The larger of the size hint and any explicit minimum. For example, a hint of 80x24 with
        // a minimumSize of 100x0 gives 100x24.
        const QSize least = child->minimumSizeHint().expandedTo(child->minimumSize());
        // An unset hint is (-1,-1), which is invalid, so widgets with no preferred minimum skip
        // the size check.
        if (least.isValid())
            QVERIFY2(child->width() >= least.width() && child->height() >= least.height(),
                     qPrintable(child->objectName() + QStringLiteral(" is smaller than it needs")));
    }
}

// The window with its open sheets drawn where they stand, as a user sees it.
QImage windowWithSheets(QWidget *window)
{
    // The grab holds only the window's own widget tree, so child windows such as dialogs and menus
    // are missing until they are painted on below.
    QImage shot = window->grab().toImage();
    QPainter painter(&shot);
    // Only windows that have this window as their QObject ancestor are found, so unparented popups
    // are not drawn.
    for (QWidget *sheet : window->findChildren<QWidget *>()) {
        if (sheet->isWindow() && sheet->isVisible()) {
            // Both geometries of top-level windows are in screen coordinates, so their difference
            // is the sheet's offset inside the window.
            const QPoint at = sheet->geometry().topLeft() - window->geometry().topLeft();
            // The offset is multiplied by the grab's device pixel ratio before the sheet image is
            // drawn there.
            painter.drawImage(at * shot.devicePixelRatio(), sheet->grab().toImage());
        }
    }
    return shot;
}

} // namespace

// The test object. Each slot with a _data partner runs once per row, and m_config lives for the
// whole run.
class TestLooks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void homeAtTheMinimumSize();
    void views_data();
    void views();
    void cleanupViews_data();
    void cleanupViews();
    void secondaryWindows_data();
    void secondaryWindows();
    void duplicates_data();
    void duplicates();

private:
    // Holds the settings written during the run. It is removed when the test object is destroyed.
    QTemporaryDir m_config;
};

void TestLooks::initTestCase()
{
    // Points XDG config lookups at the temporary directory, so the settings files the app reads
    // and writes during the tests live there and not in the user's own configuration.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    // Fusion draws the same on every desktop, so the pictures and the minimum sizes do not depend
    // on the platform theme.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestLooks::homeAtTheMinimumSize()
{
    // A fresh record per test keeps values set by an earlier row out of this one. Auto-scan is off
    // so the launch leaves the home view idle.
    SettingsRecord::setStore(std::make_shared<SettingsRecord>());
    SettingsRecord::store()->setAutoScan(false);
    Application app;
    app.startLaunch();
    app.finishLaunch();
    // The window is shrunk to its own minimum, the tightest layout a user can reach.
    app.window()->resize(app.window()->minimumSize());
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    // Pending resize and layout events are delivered before the size and the children's geometry
    // are read.
    QCoreApplication::processEvents();
    // Confirms the window really is at its minimum, so the clipping check below tests the smallest
    // layout.
    QCOMPARE(app.window()->size(), app.window()->minimumSize());
    verifyNothingClipped(app.homeView());
    keep(app.window()->grab().toImage(), QStringLiteral("home-minimum"));
}

void TestLooks::views_data()
{
    // Ten rows: each of five states in a light and a dark palette.
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("state");
    for (bool dark : {false, true})
        for (const char *state : {"idle", "scanning", "results", "found", "back"})
            QTest::addRow("%s %s", dark ? "dark" : "light", state) << dark << QString::fromLatin1(state);
}

void TestLooks::views()
{
    QFETCH(bool, dark);
    QFETCH(QString, state);
    // The palette is set before the Application is built, so its windows are created with it.
    QApplication::setPalette(ThemeTestPalettes::make(dark));
    SettingsRecord::setStore(std::make_shared<SettingsRecord>());
    SettingsRecord::store()->setAutoScan(false);
    // Stored category sizes, which the home view shows on launch.
    SettingsRecord::store()->setPictures(120'000'000);
    SettingsRecord::store()->setArchives(800'000'000);
    SettingsRecord::store()->setOthers(35'000'000);

    Application app;
    app.startLaunch();
    app.finishLaunch();
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    HomeView *home = app.homeView();

    if (state == QLatin1String("scanning")) {
        // What the scan run feeds the home view half-way through a walk.
        // Images, Movies, Music, Archives, Folders, PDF, Other.
        home->setFoundSizes({200'000'000, 60'000'000, 20'000'000, 40'000'000, 0, 150'000'000, 300'000'000});
        home->setChartMaxSize(770'000'000);
        // The scan button reads as it does during a scan.
        home->scanButton()->setTitle(QStringLiteral("Stop"));
        home->showProgress(0.42);
        QTest::qWait(600); // the ring walks and the flame burns
        // The animation that runs during the wait must not change the progress value set before
        // it.
        QCOMPARE(home->p(), 0.42);
    } else if (state == QLatin1String("found")) {
        // The results of a small scan, with a file selected for the preview.
        QTemporaryDir folder;
        // The scan takes the path as encoded bytes.
        const QByteArray root = QFile::encodeName(folder.path());
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(QColor(40, 120, 200));
        QVERIFY(picture.save(folder.filePath(QStringLiteral("holiday.png"))));
        QVERIFY(TestSupport::writeFile(root + "/notes.txt", 2000, 'n'));
        QVERIFY(TestSupport::writeFile(root + "/clip.mp4", 300000));
        // The spy is attached before the scan starts, so a quick finish is not missed.
        QSignalSpy finished(&app, &Application::scanFinished);
        app.scan({root}, {});
        QVERIFY(finished.wait(10000));
        // A finished scan switches the display to the results view.
        QCOMPARE(app.displayView(), static_cast<QWidget *>(app.resultsView()));
        FileListView *files = app.resultsView()->contentTable();
        // Selecting the first row asks for the preview and thumbnail shown in the picture.
        files->setCurrentIndex(files->model()->index(0, 0));
        QTest::qWait(400); // the preview and the thumbnail arrive from workers
    } else if (state == QLatin1String("results") || state == QLatin1String("back")) {
        // Shows the results view directly, without a scan. The back row then returns to the home
        // view.
        app.showView(1);
        if (state == QLatin1String("back"))
            app.back();
        QTest::qWait(100);
    }

    const QImage shot = app.window()->grab().toImage();
    keep(shot, QStringLiteral("%1-%2").arg(dark ? QStringLiteral("dark") : QStringLiteral("light"), state));
    // The window takes the palette: its background is dark exactly in the dark row.
    const QColor corner = shot.pixelColor(4, shot.height() - 4);
    QCOMPARE(corner.lightness() < 128, dark);
    if (state != QLatin1String("results"))
        verifyNothingClipped(home);
}

void TestLooks::cleanupViews_data()
{
    // Ten rows: five clean-up states in each palette.
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("state");
    for (bool dark : {false, true})
        for (const char *state : {"confirm", "deleting", "failures", "moving", "home-after"})
            QTest::addRow("%s %s", dark ? "dark" : "light", state) << dark << QString::fromLatin1(state);
}

void TestLooks::cleanupViews()
{
    QFETCH(bool, dark);
    QFETCH(QString, state);
    QApplication::setPalette(ThemeTestPalettes::make(dark));
    // Each picture starts from the same tally: the hub reads the file at launch.
    QFile::remove(SettingsFile::standardFilePath());
    SettingsFile::resetStandardUserDefaultsForTesting();
    SettingsRecord::setStore(std::make_shared<SettingsRecord>());
    SettingsRecord::store()->setAutoScan(false);
    SettingsRecord::store()->setPictures(120'000'000);
    SettingsRecord::store()->setOthers(35'000'000);
    // Only the confirm row shows the delete prompt. Every other row deletes straight away when
    // asked.
    SettingsRecord::store()->setHideDeletePrompt(state != QLatin1String("confirm"));
    // Written to the defaults file because the launch reads the record from it.
    QVERIFY(SettingsRecord::storeTo(SettingsFile::standardUserDefaults()));

    QTemporaryDir folder;
    const QByteArray root = QFile::encodeName(folder.path()) + "/Downloads";
    const QByteArray kept = QFile::encodeName(folder.path()) + "/Kept";
    QVERIFY(TestSupport::makeDir(root));
    QVERIFY(TestSupport::makeDir(kept));
    // Six files of 40,000 bytes each. Two are .jpg and count as pictures, which the home-after
    // check relies on.
    for (const char *name : {"invoice-2019.pdf", "setup-3.2.1.deb", "holiday-01.jpg", "holiday-02.jpg", "notes.txt",
                             "report-final.odt"})
        QVERIFY(TestSupport::writeFile(root + "/" + name, 40'000));

    Application app;
    app.startLaunch();
    app.finishLaunch();
    // A no-op opener, so finishing a clean-up opens nothing outside the test.
    app.setFolderOpener([](const QByteArray &) {});
    app.window()->resize(1100, 680);
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    QSignalSpy scanned(&app, &Application::scanFinished);
    app.scan({root}, {});
    QVERIFY(scanned.wait(10000));
    // Picks the category the six new files fall into and selects all of them for the clean-up.
    app.resultList().selectCategory(CategoryTable::Recent);
    app.resultList().setIsSelectAll(true);
    // Spied before any clean-up starts, so the finish signal is caught in every row that waits for
    // it.
    QSignalSpy finished(&app, &Application::cleanupFinished);

    // A clean-up held at its third item, until the picture is taken.
    std::promise<void> taken;
    // Shared so the handler can hold a copy by value. Every copy waits on the same promise.
    std::shared_future<void> whenTaken = taken.get_future().share();
    // Atomic because QTRY_VERIFY reads it while the handler sets it.
    std::atomic<bool> held{false};
    // Called with each item's outcome. At the third item, index 2, it blocks until the picture is
    // taken, which keeps the progress view on screen. Rows that set the promise first run through
    // without stopping.
    app.cleanupFlow().setItemHandler([whenTaken, &held](const CleanupJob::Outcome &outcome) {
        if (outcome.index == 2) {
            held.store(true);
            whenTaken.wait();
        }
    });

    if (state == QLatin1String("confirm")) {
        // Opens the confirmation sheet, which the hidden-prompt setting leaves on for this row
        // only.
        app.resultsView()->askToDelete(nullptr);
        QTest::qWait(200);
    } else if (state == QLatin1String("deleting")) {
        // A press and a release, as a click would send, with the delete prompt switched off.
        app.resultsView()->deleteButton()->press();
        app.resultsView()->deleteButton()->release();
        // Waits until the clean-up is paused at its third item.
        QTRY_VERIFY(held.load());
        QTest::qWait(900); // the ring walks to what is done
    } else if (state == QLatin1String("failures")) {
        // Two files replaced since the scan: not the ones the user saw.
        for (const char *name : {"holiday-01.jpg", "notes.txt"}) {
            // The file is moved aside and a 10-byte file takes its name. Its size now differs from
            // what the scan recorded, so the clean-up reports it as a failure.
            QVERIFY(::rename(root + "/" + name, kept + "/" + name) == 0);
            QVERIFY(TestSupport::writeFile(root + "/" + name, 10));
        }
        // The promise is set before the clean-up starts, so the handler never blocks in this row.
        taken.set_value();
        app.resultsView()->askToDelete(nullptr);
        QVERIFY(finished.wait(10000));
        QTest::qWait(200);
    } else if (state == QLatin1String("moving")) {
        // Opens the folder chooser for the move. The chooser is then pointed at Kept and accepted
        // as a user would.
        app.resultsView()->askToMove();
        app.resultsView()->moveChooser()->setDirectory(QFile::decodeName(kept));
        app.resultsView()->moveChooser()->selectFile(QFile::decodeName(kept));
        static_cast<QDialog *>(app.resultsView()->moveChooser())->accept();
        QTRY_VERIFY(held.load());
        QTest::qWait(300);
    } else if (state == QLatin1String("home-after")) {
        // Set before the delete so it runs to the end. The view then goes back home to show the
        // new tally.
        taken.set_value();
        app.resultsView()->askToDelete(nullptr);
        QVERIFY(finished.wait(10000));
        app.back();
        QTest::qWait(600); // the bars grow
    }

    // Drawn with its sheets, so the confirmation dialog and similar windows appear in the picture.
    keep(windowWithSheets(app.window()),
         QStringLiteral("cleanup-%1-%2").arg(dark ? QStringLiteral("dark") : QStringLiteral("light"), state));
    // Releases the paused clean-up and waits for it to end, so no worker is still blocked when the
    // Application is destroyed.
    if (state == QLatin1String("deleting") || state == QLatin1String("moving")) {
        taken.set_value();
        QVERIFY(finished.wait(10000));
    }
    if (state == QLatin1String("deleting"))
        QVERIFY(!app.resultsView()->isMaskShown());
    if (state == QLatin1String("home-after"))
        // Six files of one size, two of them images.
        QCOMPARE(SettingsRecord::store()->altogether() - qint64(155'000'000), 3 * (SettingsRecord::store()->pictures() - qint64(120'000'000)));
}

void TestLooks::secondaryWindows_data()
{
    // Four rows: English and Chinese, each in a light and a dark palette.
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("chinese");
    for (bool chinese : {false, true})
        for (bool dark : {false, true})
            QTest::addRow("%s %s", dark ? "dark" : "light", chinese ? "zh" : "en") << dark << chinese;
}

void TestLooks::secondaryWindows()
{
    QFETCH(bool, dark);
    QFETCH(bool, chinese);
    // An empty result means no Chinese translator could be installed, so that row is skipped
    // rather than drawn in English.
    if (chinese && Translations::installTranslators(*qApp, QStringList{QStringLiteral("zh_CN")}).isEmpty())
        QSKIP("the Chinese table is not built in");
    // The guards restore English and the previous palette when the test ends, including when a
    // QVERIFY returns early, so later rows start from the same state.
    const auto restore = qScopeGuard([] { Translations::installTranslators(*qApp, QStringList{QStringLiteral("en")}); });
    const QPalette before = QApplication::palette();
    QApplication::setPalette(ThemeTestPalettes::make(dark));
    const auto restorePalette = qScopeGuard([before] { QApplication::setPalette(before); });
    SettingsRecord::setStore(std::make_shared<SettingsRecord>());
    auto store = SettingsRecord::store();
    store->setAutoScan(false);
    store->setPictures(1'200'000'000);
    store->setMovie(3'400'000'000);
    store->setAudio(250'000'000);
    store->setArchives(800'000'000);
    store->setPdf(90'000'000);
    store->setFolder(600'000'000);
    store->setOthers(35'000'000);
    Application app;
    app.startLaunch();
    app.finishLaunch();
    const QString suffix = QStringLiteral("-%1-%2").arg(dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                        chinese ? QStringLiteral("zh") : QStringLiteral("en"));

    // After the launch, which restores the record from the defaults file.
    AutoCleanRule rule;
    rule.enabled = true;
    rule.largeFiles = true;
    rule.largeFilesDays = 90;
    rule.action = AutoCleanRule::Action::Archive;
    rule.archiveFolder = QStringLiteral("/home/user/Archive");
    SettingsRecord::store()->setAutoCleanRule(rule);
    SettingsRecord::store()->setExclusions(Exclusions(QStringList{QStringLiteral("/home/user/Downloads/Keep")},
                                    QStringList{QStringLiteral("*.iso"), QStringLiteral("Thumbs.db")}));
    app.windows()->openPreferences();
    QVERIFY(QTest::qWaitForWindowExposed(app.windows()->preferences()));
    // The preferences window is checked on its opening page before each page is visited.
    verifyNothingClipped(app.windows()->preferences());
    keep(app.windows()->preferences()->grab().toImage(), QStringLiteral("preferences") + suffix);
    // Every page, each within a 1280x800 screen with the desktop's bars.
    QTabWidget *pages = app.windows()->preferences()->pages();
    const char *pageNames[] = {"general", "autoclean", "nevertouch"};
    // Each tab is visited in turn, because a window can grow to fit its current page.
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        QVERIFY(QTest::qWaitForWindowExposed(app.windows()->preferences()));
        verifyNothingClipped(app.windows()->preferences());
        const QSize size = app.windows()->preferences()->size();
        // Kept within 1200x700, the test's allowance for a 1280x800 screen minus the desktop's
        // bars.
        QVERIFY2(size.width() <= 1200 && size.height() <= 700, qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
        keep(app.windows()->preferences()->grab().toImage(), QStringLiteral("preferences-%1").arg(QLatin1String(pageNames[page])) + suffix);
    }
    // Marks auto-clean as unavailable, and the auto-clean page, index 1, is shown to picture that
    // state.
    app.windows()->preferences()->setAutoCleanState(false, QString());
    pages->setCurrentIndex(1);
    keep(app.windows()->preferences()->grab().toImage(), QStringLiteral("preferences-autoclean-unavailable") + suffix);

    // Opened through the main window's action, the way a user reaches it.
    app.window()->recentCleanupsAction()->trigger();
    RecentCleanupsWindow *cleanups = app.windows()->recentCleanups();
    QVERIFY(QTest::qWaitForWindowExposed(cleanups));
    verifyNothingClipped(cleanups);
    // The empty state is taken before any runs are set.
    keep(cleanups->grab().toImage(), QStringLiteral("recentcleanups-empty") + suffix);
    CleanupRunSummary automatic{QStringLiteral("b"), QDateTime(QDate(2026, 12, 7), QTime(9, 30)), true,
                                CleanupRunSummary::Action::Move, 12, 2, 1'450'000'000,
                                QStringLiteral("/home/user/Downloads"), QStringLiteral("/home/user/Archive"), false};
    CleanupRunSummary byHand{QStringLiteral("a"), QDateTime(QDate(2026, 11, 30), QTime(18, 5)), false,
                             CleanupRunSummary::Action::Trash, 3, 0, 45'000'000,
                             QStringLiteral("/home/user/Downloads, /home/user/Projects"), QString(), true};
    // Two runs: one automatic move with failures and one manual trash. Items are given only for
    // run "b".
    cleanups->setRuns({byHand, automatic});
    cleanups->setItems(QStringLiteral("b"), {{QStringLiteral("/home/user/Downloads/ubuntu-24.04.iso"),
                                              QStringLiteral("/home/user/Archive/2026/12/ubuntu-24.04.iso"),
                                              QStringLiteral("Moved")},
                                             {QStringLiteral("/home/user/Downloads/setup.exe"), QString(),
                                              QStringLiteral("Could not be moved")}});
    // Clicking restore, then reporting 9 restored and one failure, puts the outcome text into the
    // window.
    cleanups->restoreButton()->click();
    cleanups->showRestoreOutcome(QStringLiteral("b"), 9, {QStringLiteral("/home/user/Downloads/notes.txt: another item of that name is there")});
    verifyNothingClipped(cleanups);
    keep(cleanups->grab().toImage(), QStringLiteral("recentcleanups") + suffix);

    app.windows()->showSavedSpace();
    SavedSpaceWindow *saved = app.windows()->savedSpace();
    QVERIFY(QTest::qWaitForWindowExposed(saved));
    verifyNothingClipped(saved);
    RingChart *ring = saved->storeView();
    // Clicks 90 points above the ring's centre, which opens the popover checked next.
    const QPoint click = ring->rect().center() + QPoint(0, -90);
    ring->clickAt(click);
    QVERIFY(ring->popOver()->isVisible());
    QImage savedShot = saved->grab().toImage();
    {
        // The popover drawn where it stands, over the window.
        QPainter painter(&savedShot);
        // The popover is a separate window, so it is drawn onto the grab at its offset, as
        // windowWithSheets does.
        const QPoint at = ring->popOver()->geometry().topLeft() - saved->geometry().topLeft();
        painter.drawImage(at * savedShot.devicePixelRatio(), ring->popOver()->grab().toImage());
    }
    keep(savedShot, QStringLiteral("savedspace") + suffix);
    // Hidden so the popover does not stay on screen after this row.
    ring->popOver()->hide();

    app.windows()->openFeedback();
    QVERIFY(QTest::qWaitForWindowExposed(app.windows()->feedback()));
    verifyNothingClipped(app.windows()->feedback());
    keep(app.windows()->feedback()->grab().toImage(), QStringLiteral("feedback") + suffix);

    app.windows()->showHelp();
    QVERIFY(app.windows()->helpPopover()->isVisible());
    QImage helpShot = app.window()->grab().toImage();
    {
        QPainter painter(&helpShot);
        // The help popover is painted over the main window at its screen offset, in the same way
        // as the ring's popover.
        const QPoint at = app.windows()->helpPopover()->geometry().topLeft() - app.window()->geometry().topLeft();
        painter.drawImage(at * helpShot.devicePixelRatio(), app.windows()->helpPopover()->grab().toImage());
    }
    keep(helpShot, QStringLiteral("help") + suffix);
    app.windows()->helpPopover()->hide();
}

// Generates main, which creates a QApplication and runs every private slot of TestLooks.
QTEST_MAIN(TestLooks)

void TestLooks::duplicates_data()
{
    // Six rows: three duplicate states in each palette.
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("state");
    for (bool dark : {false, true})
        for (const char *state : {"checking", "groups", "keep-one"})
            QTest::addRow("%s %s", dark ? "dark" : "light", state) << dark << QString::fromLatin1(state);
}

// Duplicates while the content search runs, with its groups, and with the
// Keep One menu open.
void TestLooks::duplicates()
{
    QFETCH(bool, dark);
    QFETCH(QString, state);
    QApplication::setPalette(ThemeTestPalettes::make(dark));
    SettingsRecord::setStore(std::make_shared<SettingsRecord>());
    QTemporaryDir folder;
    const QByteArray root = QFile::encodeName(folder.path()) + "/Downloads";
    QVERIFY(TestSupport::makeDir(root));
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    // Copies by content: the groups below name them.
    const QList<QList<QByteArray>> copies = {
        {"setup-3.2.1.deb", "setup-3.2.1 (1).deb", "old/setup-3.2.1.deb"},
        {"holiday-01.jpg", "holiday-01 (1).jpg"},
        {"invoice-2026-03.pdf", "mail/invoice-2026-03.pdf"},
    };
    // A size of 0 marks the group written as a PNG picture rather than filler bytes. Its size is
    // read from disk below.
    const qint64 sizes[] = {2'400'000, 0, 180'000};
    QVERIFY(TestSupport::makeDir(root + "/old"));
    QVERIFY(TestSupport::makeDir(root + "/mail"));
    // Each group is filled with its own byte, 'a' plus the group index, so copies match within a
    // group and differ between groups.
    for (qsizetype g = 0; g < copies.size(); ++g)
        for (const QByteArray &name : copies[g])
            QVERIFY(sizes[g] == 0 ? picture.save(QFile::decodeName(root + '/' + name), "PNG")
                                  : TestSupport::writeFile(root + '/' + name, sizes[g], char('a' + g)));
    // One file with no copy, which stays out of every group.
    QVERIFY(TestSupport::writeFile(root + "/notes.txt", 2000, 'n'));
    // The scan runs synchronously on this thread, and the stop flag is never raised.
    ScanJob job({root}, ScanThresholds{}, 0);
    const std::atomic<bool> isStop{false};
    const ScanResult result = job.run(isStop);
    ResultList list;
    list.setTable(result.table, SortKey::defaults());

    // Groups are built by hand rather than by a content search, so the rows are fixed.
    std::vector<DuplicateGroup> groups(std::size_t(copies.size()));
    for (qsizetype g = 0; g < copies.size(); ++g) {
        for (const QByteArray &name : copies[g]) {
            FileRecordPtr record;
            // Finds the scanned record for this path by walking the whole table.
            result.table->forEachRecord([&](const FileRecordPtr &each) {
                if (each->filePath() == root + '/' + name)
                    record = each;
            });
            QVERIFY(record);
            groups[std::size_t(g)].size = QFileInfo(QFile::decodeName(record->filePath())).size();
            // A made-up digest of 32 bytes, one value per group, so each group has its own digest.
            groups[std::size_t(g)].digest = QByteArray(32, char('a' + g));
            groups[std::size_t(g)].copies.push_back({record, 0, 0});
        }
    }

    // A bare ResultsView without an Application, fed the same result list and scan result.
    ResultsView view;
    view.setResultList(&list);
    view.setResult(result);
    view.resize(1100, 680);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    list.selectCategory(CategoryTable::Duplicates);
    // Resets the search progress before each row sets its own.
    list.setDuplicateSearchProgress(0, 0);
    if (state == QLatin1String("checking")) {
        // 4,200,000 of 10,000,000 bytes checked, so the view shows the search still under way.
        list.setDuplicateSearchProgress(4'200'000, 10'000'000);
    } else {
        list.setDuplicates(std::make_shared<DuplicateGroups>(std::move(groups)));
        // Selects the second row, so the preview pane has a file to show.
        view.contentTable()->setCurrentIndex(view.contentTable()->model()->index(1, 0));
    }
    QTest::qWait(300); // thumbnails and the preview arrive from workers
    QPushButton *keepOne = view.keepOneButton();
    QVERIFY(keepOne->isVisible());
    // Nothing to keep while the groups are not known.
    QCOMPARE(keepOne->isEnabled(), state != QLatin1String("checking"));
    QVERIFY(keepOne->parentWidget()->rect().contains(keepOne->geometry()));
    if (state == QLatin1String("keep-one")) {
        // Popped up just below the button, where a click would open it. The menu is a separate
        // window, which windowWithSheets draws in.
        keepOne->menu()->popup(keepOne->mapToGlobal(QPoint(0, keepOne->height())));
        QTest::qWait(100);
    }
    const QImage shot = windowWithSheets(&view);
    keep(shot, QStringLiteral("duplicates-%1-%2").arg(dark ? QStringLiteral("dark") : QStringLiteral("light"), state));
    // Closed so the popup does not stay open after this row.
    keepOne->menu()->hide();
    const QColor corner = shot.pixelColor(4, shot.height() - 4);
    QCOMPARE(corner.lightness() < 128, dark);
}

#include "tst_looks.moc"
