/*
 * Layout tests for the main window and the home view with QT_SCALE_FACTOR 2. main sets that factor
 * before the QApplication exists and, on the offscreen platform, supplies a 1920x1080 screen. Each
 * test builds its own Application, starts it through launch, and measures widget rectangles in
 * view coordinates with placed. fittedGeometry is checked as a pure function over given screens
 * and frames, and the tab test walks the focus chain. Tests that depend on the scale or the screen
 * size skip when the platform did not provide them.
 */
#include "Application.h"
#include "charts/BarChart.h"
#include "charts/CylinderChart.h"
#include "controls/RoundButton.h"
#include "controls/TranslatedCheckBox.h"
#include "controls/TranslatedComboBox.h"
#include "home/HomeView.h"
#include "results/ResultsView.h"
#include "settings/SettingsRecord.h"
#include "shell/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace tarnwick;

// The home view's layout at scale factor 2 (set before the application is
// made): the minimum size on a 1920x1080 screen, the first window on it, and
// the view at sizes from the minimum to a maximised window.
class TestHomeLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void minimumFitsAFullHdScreenAtScaleTwo();
    void fittedGeometry_data();
    void fittedGeometry();
    void firstWindowFitsTheScreen();
    void layout_data();
    void layout();
    void tabGoesAsTheEyeReads_data();
    void tabGoesAsTheEyeReads();

private:
    // Scratch config directory; initTestCase points XDG_CONFIG_HOME at it so launches read and
    // write settings there.
    QTemporaryDir m_config;
};

namespace {

void launch(Application &app)
{
    // Each launch gets a new settings store with auto scan off, so no test sees settings left by
    // another.
    SettingsRecord::setStore(std::make_shared<SettingsRecord>());
    SettingsRecord::store()->setAutoScan(false);
    // Both launch steps run, in this order, before the test touches the window.
    app.startLaunch();
    app.finishLaunch();
}

// Its rect in view's coordinates.
QRect placed(const QWidget *widget, const QWidget *view)
{
    // mapTo needs view to be an ancestor of widget; only the origin is mapped, and the size is
    // kept.
    return QRect(widget->mapTo(view, QPoint(0, 0)), widget->size());
}

} // namespace

void TestHomeLayout::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void TestHomeLayout::minimumFitsAFullHdScreenAtScaleTwo()
{
    Application app;
    launch(app);
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    // At scale 2 the window's device pixel ratio is 2; anything else means QT_SCALE_FACTOR did not
    // apply, and the sizes below would mean nothing.
    if (app.window()->devicePixelRatio() != 2.0)
        QSKIP("the scale factor did not take effect");
    // Room left for a title bar and a desktop panel, each up to 30 points high.
    const QSize screen(1920, 1080);
    // minimumSize is in points, so doubling gives pixels, and 2 * 60 adds two bars of 30 points,
    // 60 pixels each; for example, a 940x454 minimum needs 1880x1028, within 1920x1080.
    const QSize needed = app.window()->minimumSize() * 2 + QSize(0, 2 * 60);
    QVERIFY2(needed.width() <= screen.width() && needed.height() <= screen.height(),
             qPrintable(QStringLiteral("%1x%2").arg(needed.width()).arg(needed.height())));
    // The views fit into that minimum by their own measure.
    QVERIFY(app.homeView()->minimumSizeHint().width() <= MainWindow::kMinimumViewSize.width());
    QVERIFY(app.homeView()->minimumSizeHint().height() <= MainWindow::kMinimumViewSize.height());
}

void TestHomeLayout::fittedGeometry_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QSize>("size");
    const QMargins titleBar(1, 20, 1, 1);
    // The room is the available area less the frame: 1920x1080 less 2x21 leaves 1918x1059, so the
    // wanted 1120x854 is kept whole.
    QTest::newRow("room to spare") << QRect(0, 0, 1920, 1080) << titleBar << QSize(1120, 854);
    // 960x540 less 2x11 leaves 958x529, above the least 940x454 in both directions, so that room
    // is the size.
    QTest::newRow("1920x1080 at scale 2") << QRect(0, 0, 960, 540) << QMargins(1, 10, 1, 1) << QSize(958, 529);
    // A panel moves the room down 16; a height of 524 less a 37-pixel top frame leaves 487.
    QTest::newRow("and a panel on top") << QRect(0, 16, 960, 524) << QMargins(0, 37, 0, 0) << QSize(960, 487);
    // Only the height is cut: 736 less 37 is 699, while 1120 fits in 1366.
    QTest::newRow("1366x768 with a panel") << QRect(0, 32, 1366, 736) << QMargins(0, 37, 0, 0) << QSize(1120, 699);
    QTest::newRow("second screen") << QRect(1920, 0, 1280, 800) << titleBar << QSize(1120, 779);
    // The room of 798x379 is below the least 940x454, so the least is used and the window is
    // larger than the room.
    QTest::newRow("smaller than the least") << QRect(0, 0, 800, 400) << titleBar << QSize(940, 454);
}

void TestHomeLayout::fittedGeometry()
{
    QFETCH(QRect, available);
    QFETCH(QMargins, frame);
    QFETCH(QSize, size);
    const QSize wanted(1120, 854);
    const QSize least(940, 454);
    // wanted and least are the same in every row; only the screen area and the frame vary.
    const QRect placed = MainWindow::fittedGeometry(wanted, least, available, frame);
    QCOMPARE(placed.size(), size);
    const QRect framed = placed.marginsAdded(frame);
    // A size that fits means the frame, content plus margins, lies wholly inside the available
    // area.
    if (size.width() <= available.width() && size.height() <= available.height()) {
        QVERIFY(available.contains(framed));
        // Centred in the room left.
        QVERIFY(qAbs((framed.left() - available.left()) - (available.right() - framed.right())) <= 1);
        QVERIFY(qAbs((framed.top() - available.top()) - (available.bottom() - framed.bottom())) <= 1);
    } else {
        // The title bar, where the window is moved from, stays on the screen.
        QCOMPARE(framed.topLeft(), available.topLeft());
    }
}

void TestHomeLayout::firstWindowFitsTheScreen()
{
    Application app;
    launch(app);
    MainWindow *window = app.window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QRect available = window->screen()->availableGeometry();
    if (available.size() != QSize(960, 540))
        QSKIP("not a 1920x1080 screen at scale factor 2");
    const auto sizeText = [](const QSize &size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); };
    // Polled because the window may be placed and framed after it is first exposed.
    QTRY_VERIFY2(available.contains(window->frameGeometry()), qPrintable(sizeText(window->frameGeometry().size())));
    QVERIFY(window->height() >= window->minimumHeight());

    // The results view keeps every control in sight, in that window and in
    // the smallest one.
    app.showView(1);
    ResultsView *results = app.resultsView();
    QWidget *const controls[] = {results->backButton(), results->searchField(), results->selectAllButton(),
                                 results->sortPopButton(), results->moveButton(), results->trashButton(),
                                 results->deleteButton()};
    // Checked first at the window's fitted size, then at its minimum.
    for (const QSize &size : {window->size(), window->minimumSize()}) {
        window->resize(size);
        // Processing events lets the layout apply the new size before any position is read.
        QCoreApplication::processEvents();
        for (QWidget *control : controls) {
            QVERIFY(control->isVisible());
            // Each control's rectangle, mapped into window coordinates, must lie inside the
            // window.
            QVERIFY2(window->rect().contains(placed(control, window)),
                     qPrintable(control->objectName() + QStringLiteral(" at ") + sizeText(size)));
        }
    }
}

void TestHomeLayout::layout_data()
{
    QTest::addColumn<QSize>("size"); // empty: the minimum
    QTest::newRow("minimum") << QSize();
    QTest::newRow("1280x800") << QSize(1280, 800);
    QTest::newRow("1600x1000") << QSize(1600, 1000);
    QTest::newRow("maximised on 1920x1080") << QSize(1920, 1050);
}

void TestHomeLayout::layout()
{
    QFETCH(QSize, size);
    Application app;
    launch(app);
    MainWindow *window = app.window();
    // The resize happens before exposure; processing events afterwards lets the layout settle
    // before anything is measured.
    window->resize(size.isEmpty() ? window->minimumSize() : size);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCoreApplication::processEvents();
    if (size.isEmpty())
        QCOMPARE(window->size(), window->minimumSize());
    HomeView *home = app.homeView();

    // Nothing clipped: every control at least as big as it needs, inside the view.
    const QRect inside = home->rect();
    for (QWidget *child : home->findChildren<QWidget *>()) {
        // Hidden children take no room, and child windows are not laid out in the view, so both
        // are left out.
        if (!child->isVisible() || child->isWindow())
            continue;
        const QRect at = placed(child, home);
        QVERIFY2(inside.contains(at), qPrintable(child->objectName()));
        // The larger of the hint and any explicit minimum; an invalid result means the widget
        // states no need, and only the containment check applies.
        const QSize least = child->minimumSizeHint().expandedTo(child->minimumSize());
        QVERIFY2(!least.isValid() || (at.width() >= least.width() && at.height() >= least.height()),
                 qPrintable(child->objectName() + QStringLiteral(" is smaller than it needs")));
        if (auto *button = qobject_cast<QAbstractButton *>(child))
            QVERIFY2(at.width() >= button->sizeHint().width(), qPrintable(button->text()));
    }

    // The button on the centre line, under the centred button below it.
    RoundButton *scan = home->scanButton();
    const QRect button = placed(scan, home);
    // Centres may differ by one pixel from rounding.
    QVERIFY2(qAbs(button.center().x() - inside.center().x()) <= 1,
             qPrintable(QStringLiteral("%1 against %2").arg(button.center().x()).arg(inside.center().x())));
    QVERIFY(qAbs(placed(home->otherFoldersButton(), home).center().x() - inside.center().x()) <= 1);

    // Equal side columns, headings on one line.
    auto *found = home->findChild<QLabel *>(QStringLiteral("foundCaption"));
    auto *saved = home->findChild<QLabel *>(QStringLiteral("savedCaption"));
    QVERIFY(found && saved);
    // Equal caption widths with equal distances to the view's edges give mirrored side columns.
    QCOMPARE(found->width(), saved->width());
    QCOMPARE(placed(found, home).y(), placed(saved, home).y());
    QCOMPARE(placed(found, home).left() - inside.left(), inside.right() - placed(saved, home).right());
    // However tall the window, a heading stays close over its chart.
    const int gap = placed(home->cylinderChart(), home).top() - placed(found, home).bottom();
    QVERIFY2(gap >= 0 && gap <= 60, qPrintable(QString::number(gap)));

    // The button grows with the window, up to its maximum.
    QVERIFY(scan->width() <= HomeView::kScanButtonMaximum.width());
    QVERIFY(scan->height() <= HomeView::kScanButtonMaximum.height());
    // Only rows at least 1600 wide must show growth: the scan button more than 100 points wider
    // than its minimum, and both charts taller than the limits below.
    if (!size.isEmpty() && size.width() >= 1600) {
        QVERIFY2(scan->width() > HomeView::kScanButtonMinimum.width() + 100, qPrintable(QString::number(scan->width())));
        QVERIFY(home->barChartView()->height() > 200);
        QVERIFY(home->cylinderChart()->height() > 240);
    }
}

void TestHomeLayout::tabGoesAsTheEyeReads_data()
{
    QTest::addColumn<bool>("lastResults");
    QTest::newRow("first launch") << false;
    QTest::newRow("with last results") << true;
}

void TestHomeLayout::tabGoesAsTheEyeReads()
{
    QFETCH(bool, lastResults);
    Application app;
    launch(app);
    MainWindow *window = app.window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    HomeView *home = app.homeView();
    // Set after launch, so both forms of the home view's button row are tried.
    home->setLastResultsAvailable(lastResults);
    // The menu button at the top right, Preferences under it, the round
    // button, then the row below it from the left; and round again.
    QList<QWidget *> expected{window->menuButton(), home->preferencesButton(), home->scanButton()};
    if (lastResults)
        expected << home->lastResultsButton();
    expected << home->otherFoldersButton() << window->menuButton();
    QStringList walked;
    // Starting from the menu button, each step follows the focus chain to the next widget a Tab
    // would stop on: one that accepts tab focus, is visible in the window and is enabled.
    QWidget *at = expected.front();
    walked << at->objectName();
    for (int i = 1; i < expected.size(); ++i) {
        do
            at = at->nextInFocusChain();
        // Reaching the start again ends the search, so a missing widget cannot loop forever; the
        // last expected entry, the menu button again, checks that the chain wraps.
        while (at != expected.front() && (!(at->focusPolicy() & Qt::TabFocus) || !at->isVisibleTo(window)
                                          || !at->isEnabled()));
        walked << at->objectName();
    }
    QStringList wanted;
    for (const QWidget *w : expected)
        wanted << w->objectName();
    // Names are compared instead of pointers, so a failure prints the order that was found.
    QCOMPARE(walked, wanted);
}

int main(int argc, char **argv)
{
    // Read when the QApplication is created, so it is set first.
    qputenv("QT_SCALE_FACTOR", "2");
    // The offscreen platform's screen is 800x800 unless told otherwise.
    QTemporaryDir screens;
    // Only the offscreen platform is given a screen file; other platforms keep their real screen,
    // and the scale-dependent tests skip when it does not match.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        QFile config(screens.filePath(QStringLiteral("screens.json")));
        // If the file cannot be written, the platform variable is left as it was.
        if (config.open(QIODevice::WriteOnly)
            && config.write(R"({"screens": [{"name": "fullhd", "x": 0, "y": 0, "width": 1920, "height": 1080,
                                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                > 0) {
            config.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
        }
    }
    QApplication app(argc, argv);
    TestHomeLayout test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_homelayout.moc"
