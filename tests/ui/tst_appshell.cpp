/*
 * Drives Application through startLaunch and then finishLaunch, which each test calls in that
 * order before anything else, and checks which view the main window shows. showView takes a
 * number: 0 means the home view and any other value means the results view, and the window title
 * shows only with the home view. back() returns home and clears the results mask. Closing the
 * window ends the event loop and sets the stop flag.
 */
#include "Application.h"
#include "home/HomeView.h"
#include "results/ResultsView.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace tarnwick;

class TestAppShell : public QObject
{
    Q_OBJECT

private slots:
    void launchShowsHomeView();
    void showView_data();
    void showView();
    void backReturnsHomeAndDropsTheMask();
    void closingTheWindowQuits();
};

void TestAppShell::launchShowsHomeView()
{
    Application app;
    app.startLaunch();
    app.finishLaunch();
    QVERIFY(app.window()->isVisible());
    QCOMPARE(app.displayView(), app.homeView());
    QCOMPARE(app.window()->shownView(), app.homeView());
    QVERIFY(app.window()->isTitleVisible());
    QCOMPARE(app.window()->windowTitle(), QStringLiteral("Tarnwick"));
    QVERIFY(!app.isScanning());
    // Nothing smaller than the minimum size can clip the home view.
    QVERIFY2(app.window()->minimumWidth() >= app.homeView()->minimumSizeHint().width(), qPrintable(QString::number(app.homeView()->minimumSizeHint().width())));
    QVERIFY(app.window()->minimumHeight() >= app.homeView()->minimumSizeHint().height());
}

void TestAppShell::showView_data()
{
    QTest::addColumn<qint64>("feature");
    QTest::addColumn<bool>("results");
    QTest::newRow("home") << qint64(0) << false;
    QTest::newRow("results") << qint64(1) << true;
    QTest::newRow("any other value is the results") << qint64(2) << true;
    QTest::newRow("negative too") << qint64(-1) << true;
}

void TestAppShell::showView()
{
    QFETCH(qint64, feature);
    QFETCH(bool, results);
    Application app;
    app.startLaunch();
    app.finishLaunch();

    app.showView(feature);
    // The cast gives both branches of the conditional one pointer type.
    QWidget *expected = results ? static_cast<QWidget *>(app.resultsView()) : app.homeView();
    QWidget *other = results ? static_cast<QWidget *>(app.homeView()) : app.resultsView();
    QCOMPARE(app.displayView(), expected);
    QCOMPARE(expected->parentWidget(), app.window()->centralWidget());
    QVERIFY(expected->isVisible());
    // Exactly one view is in the window.
    QVERIFY(other->parentWidget() == nullptr);
    QCOMPARE(app.window()->isTitleVisible(), !results);
    QCOMPARE(app.window()->windowTitle().isEmpty(), results);
}

void TestAppShell::backReturnsHomeAndDropsTheMask()
{
    Application app;
    app.startLaunch();
    app.finishLaunch();
    app.showView(1);
    // While the mask is shown, the back button is disabled.
    app.resultsView()->setMasked(true);
    QVERIFY(app.resultsView()->isMaskShown());
    // Under the mask the back button takes no click and no key.
    QVERIFY(!app.resultsView()->backButton()->isEnabled());

    app.back();
    QCOMPARE(app.displayView(), app.homeView());
    QVERIFY(!app.resultsView()->isMaskShown());
    QVERIFY(app.resultsView()->backButton()->isEnabled());
    QVERIFY(app.window()->isTitleVisible());
}

void TestAppShell::closingTheWindowQuits()
{
    Application app;
    app.startLaunch();
    app.finishLaunch();
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    // The close is queued, so it only runs once exec() starts the event loop.
    QTimer::singleShot(0, app.window(), &QWidget::close);
    // exec() only returns because closing the window ended the application.
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(quitting.count(), 1);
    // isStop is read through load(), and closing the window must leave it set.
    QVERIFY(app.isStop().load());
}

QTEST_MAIN(TestAppShell)
#include "tst_appshell.moc"
