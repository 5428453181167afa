#include "AppDelegate.h"
#include "home/TWlaunchViewController.h"
#include "results/TWContentViewController.h"
#include "shell/TWMainWindow.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

class TestAppShell : public QObject
{
    Q_OBJECT

private slots:
    void launchShowsHomeView();
    void changefeatureTo_data();
    void changefeatureTo();
    void backReturnsHomeAndDropsTheMask();
    void closingTheWindowQuits();
};

void TestAppShell::launchShowsHomeView()
{
    AppDelegate app;
    app.applicationWillFinishLaunching();
    app.applicationDidFinishLaunching();
    QVERIFY(app.window()->isVisible());
    QCOMPARE(app.displayView(), app.tabVC1());
    QCOMPARE(app.window()->shownView(), app.tabVC1());
    QVERIFY(app.window()->isTitleVisible());
    QCOMPARE(app.window()->windowTitle(), QStringLiteral("Tarnwick"));
    QVERIFY(!app.isScanning());
    // Nothing smaller than the minimum size can clip the home view.
    QVERIFY2(app.window()->minimumWidth() >= app.tabVC1()->minimumSizeHint().width(), qPrintable(QString::number(app.tabVC1()->minimumSizeHint().width())));
    QVERIFY(app.window()->minimumHeight() >= app.tabVC1()->minimumSizeHint().height());
}

void TestAppShell::changefeatureTo_data()
{
    QTest::addColumn<qint64>("feature");
    QTest::addColumn<bool>("results");
    QTest::newRow("home") << qint64(0) << false;
    QTest::newRow("results") << qint64(1) << true;
    QTest::newRow("any other value is the results") << qint64(2) << true;
    QTest::newRow("negative too") << qint64(-1) << true;
}

void TestAppShell::changefeatureTo()
{
    QFETCH(qint64, feature);
    QFETCH(bool, results);
    AppDelegate app;
    app.applicationWillFinishLaunching();
    app.applicationDidFinishLaunching();

    app.changefeatureTo(feature);
    QWidget *expected = results ? static_cast<QWidget *>(app.tabVC2()) : app.tabVC1();
    QWidget *other = results ? static_cast<QWidget *>(app.tabVC1()) : app.tabVC2();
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
    AppDelegate app;
    app.applicationWillFinishLaunching();
    app.applicationDidFinishLaunching();
    app.changefeatureTo(1);
    app.tabVC2()->renderMask(true);
    QVERIFY(app.tabVC2()->isMaskShown());
    // Under the mask the back button takes no click and no key.
    QVERIFY(!app.tabVC2()->backButton()->isEnabled());

    app.back();
    QCOMPARE(app.displayView(), app.tabVC1());
    QVERIFY(!app.tabVC2()->isMaskShown());
    QVERIFY(app.tabVC2()->backButton()->isEnabled());
    QVERIFY(app.window()->isTitleVisible());
}

void TestAppShell::closingTheWindowQuits()
{
    AppDelegate app;
    app.applicationWillFinishLaunching();
    app.applicationDidFinishLaunching();
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    QTimer::singleShot(0, app.window(), &QWidget::close);
    // exec() only returns because closing the window ended the application.
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(quitting.count(), 1);
    QVERIFY(app.isStop().load());
}

QTEST_MAIN(TestAppShell)
#include "tst_appshell.moc"
