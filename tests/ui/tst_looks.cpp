#include "AppDelegate.h"
#include "charts/PVCategoryDisplayView.h"
#include "charts/PVCy3d.h"
#include "charts/TWBarChart.h"
#include "home/TWlaunchViewController.h"
#include "results/TWContentViewController.h"
#include "results/TWCustomTable.h"
#include "scanbutton/PVSpriteDiv.h"
#include "settings/TWStoreObject.h"
#include "shell/TWMainWindow.h"

#include "TestSupport.h"
#include "ThemeTestPalettes.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Pictures go to TW_RENDER_DIR when it is set, for people to look at.
void keep(const QImage &image, const QString &name)
{
    const QByteArray dir = qgetenv("TW_RENDER_DIR");
    if (!dir.isEmpty())
        image.save(QFile::decodeName(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Every visible child lies inside its parent and is at least as big as it asks.
void verifyNothingClipped(QWidget *root)
{
    for (QWidget *child : root->findChildren<QWidget *>()) {
        if (!child->isVisible() || child->isWindow())
            continue;
        const QRect inParent = child->geometry();
        QVERIFY2(child->parentWidget()->rect().contains(inParent),
                 qPrintable(child->objectName() + QStringLiteral(" sticks out of ") + child->parentWidget()->objectName()));
        const QSize least = child->minimumSizeHint().expandedTo(child->minimumSize());
        if (least.isValid())
            QVERIFY2(child->width() >= least.width() && child->height() >= least.height(),
                     qPrintable(child->objectName() + QStringLiteral(" is smaller than it needs")));
    }
}

} // namespace

class TestLooks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void homeAtTheMinimumSize();
    void views_data();
    void views();

private:
    QTemporaryDir m_config;
};

void TestLooks::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestLooks::homeAtTheMinimumSize()
{
    TWStoreObject::set_store(std::make_shared<TWStoreObject>());
    TWStoreObject::store()->setAutoScan(false);
    AppDelegate app;
    app.applicationWillFinishLaunching();
    app.applicationDidFinishLaunching();
    app.window()->resize(app.window()->minimumSize());
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    QCoreApplication::processEvents();
    QCOMPARE(app.window()->size(), app.window()->minimumSize());
    verifyNothingClipped(app.tabVC1());
    keep(app.window()->grab().toImage(), QStringLiteral("home-minimum"));
}

void TestLooks::views_data()
{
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
    QApplication::setPalette(ThemeTestPalettes::make(dark));
    TWStoreObject::set_store(std::make_shared<TWStoreObject>());
    TWStoreObject::store()->setAutoScan(false);
    TWStoreObject::store()->setPictrue(120'000'000);
    TWStoreObject::store()->setArhive(800'000'000);
    TWStoreObject::store()->setOthers(35'000'000);

    AppDelegate app;
    app.applicationWillFinishLaunching();
    app.applicationDidFinishLaunching();
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    TWlaunchViewController *home = app.tabVC1();

    if (state == QLatin1String("scanning")) {
        // What the scan run feeds the home view half-way through a walk.
        // Images, Movies, Music, Archives, Folders, PDF, Other.
        home->setFoundSizes({200'000'000, 60'000'000, 20'000'000, 40'000'000, 0, 150'000'000, 300'000'000});
        home->setChartMaxSize(770'000'000);
        home->scanOpView()->setTitle(QStringLiteral("Stop"));
        home->updateWithRate(0.42);
        QTest::qWait(600); // the ring walks and the flame burns
        QCOMPARE(home->p(), 0.42);
    } else if (state == QLatin1String("found")) {
        // The results of a small scan, with a file selected for the preview.
        QTemporaryDir folder;
        const QByteArray root = QFile::encodeName(folder.path());
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(QColor(40, 120, 200));
        QVERIFY(picture.save(folder.filePath(QStringLiteral("holiday.png"))));
        QVERIFY(TestSupport::writeFile(root + "/notes.txt", 2000, 'n'));
        QVERIFY(TestSupport::writeFile(root + "/clip.mp4", 300000));
        QSignalSpy finished(&app, &AppDelegate::scanFinished);
        app.scan({root}, {});
        QVERIFY(finished.wait(10000));
        QCOMPARE(app.displayView(), static_cast<QWidget *>(app.tabVC2()));
        TWCustomTable *files = app.tabVC2()->contentTable();
        files->setCurrentIndex(files->model()->index(0, 0));
        QTest::qWait(400); // the preview and the thumbnail arrive from workers
    } else if (state == QLatin1String("results") || state == QLatin1String("back")) {
        app.changefeatureTo(1);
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

QTEST_MAIN(TestLooks)
#include "tst_looks.moc"
