/*
 * Tests the ring chart of deleted-bytes counters at three levels: the pure RingChartGeometry
 * functions (centre, radius, angles, slot sweeps, hit testing, legend layout, readable grey), the
 * painted RingChart and RingLegend widgets grabbed as images, and the SavedSpaceWindow with its
 * headline and accessibility tree. Each test sets counters on the shared SettingsRecord store and
 * only then builds the widget. A window already shown picks up later changes only when reload is
 * called. Slot indices used below are 0 Pictures, 1 Movies, 2 Audio, 3 Archives, 5 Folders and 6
 * Others.
 */
#include "charts/RingChart.h"
#include "charts/RingChartGeometry.h"
#include "charts/RingLegend.h"
#include "charts/RingPopoverContent.h"
#include "charts/SavedSpaceWindow.h"
#include "settings/SettingsRecord.h"
#include "support/TextFormat.h"
#include "theme/Palette.h"

#include "ThemeTestPalettes.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QtMath>

using namespace tarnwick;

// The ring chart of deleted bytes: its geometry in numbers, the click rule,
// and what the three views show for the record's counters.
class TestRingChart : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and installs a fresh record, so no test sees counters set by
    // another; allZeroIsAGreyRingWithoutPopover relies on this for its zero total.
    void init() { SettingsRecord::setStore(std::make_shared<SettingsRecord>()); }
    // Drops the shared store once every test function has run.
    void cleanupTestCase() { SettingsRecord::setStore(nullptr); }

    void geometry();
    void slotsSweep();
    void clickRule_data();
    void clickRule();
    void legendRows();
    void contrast_data();
    void contrast();

    void allZeroIsAGreyRingWithoutPopover();
    void onlyFoldersIsABlueRing();
    void popoverNamesTheSlot();
    void legendListsSevenRows();
    void arrowKeysWalkTheSlotsHoldingBytes_data();
    void arrowKeysWalkTheSlotsHoldingBytes();
    void legendAndRingAreReadWithTheirSizes();
    void headlineShowsTheTotal();
    void headlineIsFilledAndOutlined_data();
    void headlineIsFilledAndOutlined();

private:
    // Angles run counter-clockwise from the positive x axis, and y is subtracted because widget y
    // grows downward: for a 300 x 300 size, 90 degrees at radius 100 gives (150, 50).
    static QPointF atAngle(const QSizeF &size, qreal degrees, qreal radius)
    {
        const QPointF c = RingChartGeometry::centre(size);
        return QPointF(c.x() + radius * qCos(qDegreesToRadians(degrees)), c.y() - radius * qSin(qDegreesToRadians(degrees)));
    }
};

void TestRingChart::geometry()
{
    const QSizeF size(300, 300);
    QCOMPARE(RingChartGeometry::centre(size), QPointF(150, 150));
    // With r = 118 and r - 12 = 106, the centre text spans x 44 to 256 and y 138 to 162; the frame
    // grown by 2 spans -2 to 302, and moving it 2.5 down puts its top at 0.5.
    QCOMPARE(RingChartGeometry::ringRadius(size), 118.0);
    // (cx - (r - 12), cy - 12), 2 (r - 12) x 24.
    QCOMPARE(RingChartGeometry::centreTextRect(size), QRectF(44, 138, 212, 24));
    // Grown by 2, moved 2.5 down.
    QCOMPARE(RingChartGeometry::frameRect(size), QRectF(-2, 0.5, 304, 304));
    // The four compass points fix the angle convention: right is 0, up 90, left 180 and down 270,
    // matching atAngle.
    QCOMPARE(RingChartGeometry::angleAt(QPointF(250, 150), size), 0.0);
    QCOMPARE(RingChartGeometry::angleAt(QPointF(150, 50), size), 90.0);
    QCOMPARE(RingChartGeometry::angleAt(QPointF(50, 150), size), 180.0);
    QCOMPARE(RingChartGeometry::angleAt(QPointF(150, 250), size), 270.0);
}

// Slots are laid end to end from 0 degrees in index order, each sweep proportional to its value;
// zero values get zero sweep, and an all-zero list gives every slot a zero sweep.
void TestRingChart::slotsSweep()
{
    const QVector<RingChartGeometry::Slot> half = RingChartGeometry::slotAngles({1'000'000, 1'000'000, 0, 0, 0, 0, 0});
    QCOMPARE(half[0].start, 0.0);
    QCOMPARE(half[0].sweep, 180.0);
    QCOMPARE(half[1].start, 180.0);
    QCOMPARE(half[1].sweep, 180.0);
    for (int i = 2; i < 7; ++i)
        QCOMPARE(half[i].sweep, 0.0);
    for (const RingChartGeometry::Slot &s : RingChartGeometry::slotAngles(QList<qint64>(7, 0)))
        QCOMPARE(s.sweep, 0.0);
    // Near the 64-bit limit the total saturates rather than wrapping.
    const qint64 huge = std::numeric_limits<qint64>::max() / 2 + 1;
    // huge + huge is one past the maximum, so the sum is held at the maximum and adding 5 keeps it
    // there.
    QCOMPARE(RingChartGeometry::total({huge, huge, 5}), std::numeric_limits<qint64>::max());
}

// Each row gives the seven values, a point in a 300 x 300 chart and the slot index expected there,
// or -1 for none.
void TestRingChart::clickRule_data()
{
    QTest::addColumn<QList<qint64>>("values");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("slot");
    const QSizeF size(300, 300);
    const QList<qint64> half{1'000'000, 1'000'000, 0, 0, 0, 0, 0};
    QTest::newRow("straight above: Pictures") << half << atAngle(size, 90, 100) << 0;
    QTest::newRow("straight below: Movies") << half << atAngle(size, 270, 100) << 1;
    // At exactly 180 degrees the boundary belongs to the slot starting there, just as 0 degrees on
    // the next row belongs to Pictures.
    QTest::newRow("left on the axis: the later slot") << half << QPointF(50, 150) << 1;
    QTest::newRow("right on the axis: Pictures") << half << QPointF(250, 150) << 0;
    // A radius of 10 is well inside the hole, yet the hit still goes by angle alone.
    QTest::newRow("in the hole: its angle") << half << atAngle(size, 45, 10) << 0;
    // (265, 40) is about 159 from the centre, beyond the 118 ring, but 35 and 40 from the nearest
    // edges, so it still counts, here at about 44 degrees.
    QTest::newRow("outside the ring, inside the margin") << half << QPointF(265, 40) << 0;
    // This point is only 20 from the top edge, so it is refused even though its angle of 90 would
    // pick Pictures.
    QTest::newRow("inside 30 of the edge") << half << QPointF(150, 20) << -1;
    QTest::newRow("all zero") << QList<qint64>(7, 0) << atAngle(size, 90, 100) << -1;
    const QList<qint64> folders{0, 0, 0, 0, 0, 5'000, 0};
    // A single non-zero slot sweeps the full circle, so every angle, 0 and 359 included, lands on
    // it.
    for (const int degrees : {0, 37, 90, 180, 271, 359})
        QTest::addRow("only folders at %d", degrees) << folders << atAngle(size, degrees, 90) << 5;
}

void TestRingChart::clickRule()
{
    QFETCH(QList<qint64>, values);
    QFETCH(QPointF, point);
    QFETCH(int, slot);
    QCOMPARE(RingChartGeometry::slotAt(point, QSizeF(300, 300), values), slot);
}

void TestRingChart::legendRows()
{
    // y_i = (H - 186) / 2 + 168 - 28 i from the bottom: slot 0 on top.
    const qreal h = 300;
    // For h = 300 the margin is (300 - 186) / 2 = 57: slot 0's square spans y 57 to 75, slot 6's
    // square spans 225 to 243, six steps of 28 apart, and 57 is left below.
    QCOMPARE(RingChartGeometry::legendSquare(0, h), QRectF(2, h - (57 + 168) - 18, 18, 18));
    QCOMPARE(RingChartGeometry::legendText(6, h), QRectF(32, h - 57 - 18, 150, 18));
    // The seven rows fill a block 186 high, centred.
    QCOMPARE(RingChartGeometry::legendSquare(0, h).top() - 0, 57.0);
    QCOMPARE(h - RingChartGeometry::legendSquare(6, h).bottom(), 57.0);
    // Legend lines put two spaces either side of the dash and write zero as "0 Bytes".
    QCOMPARE(RingChartGeometry::legendLine(3, 2'500'000), QStringLiteral("Archives  -  2.5 MB"));
    QCOMPARE(RingChartGeometry::legendLine(0, 0), QStringLiteral("Pictures  -  0 Bytes"));
}

// Backgrounds from white to black, the light and dark theme windows and a mid grey.
void TestRingChart::contrast_data()
{
    QTest::addColumn<QColor>("background");
    QTest::newRow("white") << QColor(Qt::white);
    QTest::newRow("light window") << ThemeTestPalettes::make(false).color(QPalette::Window);
    QTest::newRow("dark window") << ThemeTestPalettes::make(true).color(QPalette::Window);
    QTest::newRow("black") << QColor(Qt::black);
    QTest::newRow("mid grey") << QColor(119, 119, 119);
}

void TestRingChart::contrast()
{
    QFETCH(QColor, background);
    // The grey must be neutral, with equal channels, and reach a 4.5 contrast ratio on each
    // background; its name is printed on failure.
    const QColor grey = RingChartGeometry::readableGrey(background);
    QVERIFY2(Palette::contrastRatio(grey, background) >= 4.5, qPrintable(grey.name()));
    QCOMPARE(grey.red(), grey.green());
    QCOMPARE(grey.green(), grey.blue());
    // The legend and popover texts use the palette's text colours.
    for (bool dark : {false, true}) {
        const QPalette p = ThemeTestPalettes::make(dark);
        QVERIFY(Palette::contrastRatio(p.color(QPalette::WindowText), p.color(QPalette::Window)) >= 4.5);
    }
}

// The view is 312 square and the chart is inset by 6, so the chart's centre sits at (156, 156).
void TestRingChart::allZeroIsAGreyRingWithoutPopover()
{
    RingChart view;
    view.resize(312, 312);
    const QImage image = view.grab().toImage();
    // The top of the ring: r = 118 from the centre, in the chart inset by 6.
    const QColor top = image.pixelColor(156, 156 - 118);
    QCOMPARE(top.red(), top.green());
    QCOMPARE(top.green(), top.blue());
    QVERIFY(top != view.palette().color(QPalette::Window));
    // (156, 60) lies on the upper part of the ring, which would be Pictures if any slot held
    // bytes; with none, no popover opens.
    view.clickAt(QPointF(156, 60));
    QVERIFY(!view.popOver()->isVisible());
    QCOMPARE(RingChartGeometry::total(SettingsRecord::store()->values()), 0);
}

void TestRingChart::onlyFoldersIsABlueRing()
{
    SettingsRecord::store()->setFolder(7'000'000);
    RingChart view;
    view.resize(312, 312);
    view.setPalette(ThemeTestPalettes::make(false));
    const QImage image = view.grab().toImage();
    // The flag matches the dark flag passed to ThemeTestPalettes::make, here the light variant.
    const QColor blue = RingChartGeometry::slotColor(5, false);
    // The four compass points of the ring, 118 from the centre, all carry the Folders colour, so a
    // single slot closes the circle.
    for (const QPoint p : {QPoint(156, 38), QPoint(156, 274), QPoint(38, 156), QPoint(274, 156)})
        QCOMPARE(image.pixelColor(p), blue);
    view.show();
    // A click to the lower left of the centre, still on the one full slot.
    view.clickAt(QPointF(100, 250));
    QVERIFY(view.popOver()->isVisible());
    QCOMPARE(view.popOverView()->title()->text(), QStringLiteral("Folders"));
    QCOMPARE(view.popOverView()->intro()->text(), QStringLiteral("7.0 MB"));
}

// Real mouse clicks go through the widget's event handling rather than clickAt; (156, 80) is above
// the centre and (156, 240) below it.
void TestRingChart::popoverNamesTheSlot()
{
    SettingsRecord::store()->setPictures(1'000'000);
    SettingsRecord::store()->setMovie(1'000'000);
    RingChart view;
    view.resize(312, 312);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(156, 80));
    QVERIFY(view.popOver()->isVisible());
    QCOMPARE(view.popOverView()->title()->text(), QStringLiteral("Pictures"));
    // The popover writes 1,000,000 bytes as "1000.00 KB".
    QCOMPARE(view.popOverView()->intro()->text(), QStringLiteral("1000.00 KB"));
    // Above the click, as a popover at the top edge.
    QVERIFY(view.popOver()->geometry().bottom() <= view.mapToGlobal(QPoint(156, 80)).y());
    // Hidden first, so the second click must open the popover again for the new slot.
    view.popOver()->hide();
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(156, 240));
    QCOMPARE(view.popOverView()->title()->text(), QStringLiteral("Movies"));
}

// A dark palette and a single 42-byte counter; the others stay zero.
void TestRingChart::legendListsSevenRows()
{
    SettingsRecord::store()->setAudio(42);
    RingLegend legend;
    legend.resize(legend.sizeHint());
    legend.setPalette(ThemeTestPalettes::make(true));
    const QImage image = legend.grab().toImage();
    const qreal h = legend.height();
    // Every square painted in its slot's colour, zeros included.
    for (int i = 0; i < 7; ++i) {
        const QPoint inside = RingChartGeometry::legendSquare(i, h).center().toPoint();
        QCOMPARE(image.pixelColor(inside), RingChartGeometry::slotColor(i, true));
    }
    QCOMPARE(RingChartGeometry::legendLine(2, 42), QStringLiteral("Audio  -  0.04 KB"));
    // Seven rows 28 apart with an 18-high last row need 186.
    QVERIFY(legend.sizeHint().height() >= 186);
}

// Each row lists keys pressed in order and the popover title expected after each one.
void TestRingChart::arrowKeysWalkTheSlotsHoldingBytes_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QStringList>("titles");
    // Pictures, Archives and Folders hold bytes; the others are skipped.
    QTest::newRow("right from nothing starts at the first")
        << QList<int>{Qt::Key_Right} << QStringList{QStringLiteral("Pictures")};
    QTest::newRow("left from nothing starts at the last")
        << QList<int>{Qt::Key_Left} << QStringList{QStringLiteral("Folders")};
    // Pictures to Archives skips Movies and Audio, Archives to Folders skips slot 4, and Folders
    // wraps past Others back to Pictures; Down steps like Right.
    QTest::newRow("on round the ring, empty slots skipped")
        << QList<int>{Qt::Key_Right, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right}
        << QStringList{QStringLiteral("Pictures"), QStringLiteral("Archives"), QStringLiteral("Folders"),
                       QStringLiteral("Pictures")};
    // Space from nothing opens the first slot, and Up steps back, wrapping from Pictures to
    // Folders.
    QTest::newRow("back again") << QList<int>{Qt::Key_Space, Qt::Key_Up}
                                << QStringList{QStringLiteral("Pictures"), QStringLiteral("Folders")};
}

void TestRingChart::arrowKeysWalkTheSlotsHoldingBytes()
{
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, titles);
    SettingsRecord::store()->setPictures(2'000'000);
    SettingsRecord::store()->setArchives(1'000'000);
    SettingsRecord::store()->setFolder(500'000);
    RingChart view;
    view.resize(312, 312);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The ring must be reachable with Tab for the keys to matter to a keyboard user.
    QVERIFY(view.focusPolicy() & Qt::TabFocus);
    view.setFocus();
    for (int i = 0; i < keys.size(); ++i) {
        // The open popover holds the keyboard: the keys go where a user's go.
        QWidget *target = view.popOver()->isVisible() ? static_cast<QWidget *>(view.popOver()) : &view;
        QTest::keyClick(target, Qt::Key(keys[i]));
        QVERIFY(view.popOver()->isVisible());
        QCOMPARE(view.popOverView()->title()->text(), titles[i]);
        // A screen reader hears the slot as the ring's name changes.
        QVERIFY2(view.accessibleName().endsWith(titles[i] + QStringLiteral(", ") + view.popOverView()->intro()->text()),
                 qPrintable(view.accessibleName()));
    }
    view.popOver()->hide();
    // With the popover closed, the ring's name carries no slot.
    QCOMPARE(view.accessibleName(), QStringLiteral("Saved Space"));
}

// window.displayView() gives the legend and window.storeView() the ring; their interfaces are
// fetched only after the window is shown.
void TestRingChart::legendAndRingAreReadWithTheirSizes()
{
    SettingsRecord::store()->setPictures(1'200'000'000);
    SavedSpaceWindow window;
    window.show();
    QAccessibleInterface *frame = QAccessible::queryAccessibleInterface(&window);
    QCOMPARE(frame->role(), QAccessible::Window);
    QCOMPARE(frame->text(QAccessible::Name), QStringLiteral("Saved Space"));
    QAccessibleInterface *legend = QAccessible::queryAccessibleInterface(window.displayView());
    QCOMPARE(legend->childCount(), 7);
    QCOMPARE(legend->child(0)->role(), QAccessible::StaticText);
    QCOMPARE(legend->child(0)->text(QAccessible::Name), QStringLiteral("Pictures, 1.20 GB"));
    QCOMPARE(legend->child(6)->text(QAccessible::Name), QStringLiteral("Others, 0 Bytes"));
    QCOMPARE(legend->indexOfChild(legend->child(3)), 3);
    QAccessibleInterface *ring = QAccessible::queryAccessibleInterface(window.storeView());
    QCOMPARE(ring->role(), QAccessible::Chart);
    QVERIFY(ring->state().focusable);
    // The ring's description lists the slots one per line in index order.
    QVERIFY(ring->text(QAccessible::Description).startsWith(QStringLiteral("Pictures, 1.20 GB\nMovies, 0 Bytes")));
    // A deletion elsewhere is read on the next reload.
    SettingsRecord::store()->setMovie(3'000'000);
    window.reload();
    // Built with the same formatter the widgets use, so the expectation follows its format rather
    // than fixing one.
    const QString movies = QStringLiteral("Movies, ") + TextFormat::chartSizeString(3'000'000);
    QVERIFY2(ring->text(QAccessible::Description).contains(movies), qPrintable(ring->text(QAccessible::Description)));
    QCOMPARE(legend->child(1)->text(QAccessible::Name), movies);
}

// The headline is the sum of all counters: 1,000,000,000 + 500,000,000 gives "1.50 GB", and adding
// 1,000,000,000 more with a reload gives "2.50 GB".
void TestRingChart::headlineShowsTheTotal()
{
    SettingsRecord::store()->setPictures(1'000'000'000);
    SettingsRecord::store()->setPdf(500'000'000);
    SavedSpaceWindow window;
    window.show();
    QCOMPARE(window.headline()->text(), QStringLiteral("1.50 GB"));
    QVERIFY(window.headline()->font().bold());
    SettingsRecord::store()->setOthers(1'000'000'000);
    window.reload();
    QCOMPARE(window.headline()->text(), QStringLiteral("2.50 GB"));
}

void TestRingChart::headlineIsFilledAndOutlined_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// A single "I" makes the middle row cross one stem, so the scan below meets exactly one outlined
// shape.
void TestRingChart::headlineIsFilledAndOutlined()
{
    QFETCH(bool, dark);
    const QPalette palette = ThemeTestPalettes::make(dark);
    SavedSpaceWindow window;
    window.setPalette(palette);
    QLabel *headline = window.headline();
    // Large enough for the outline (a fiftieth of the size) to be pixels wide.
    QFont large = headline->font();
    // At 400 pixels the outline is 400 / 50 = 8 pixels wide.
    large.setPixelSize(400);
    headline->setFont(large);
    headline->setText(QStringLiteral("I"));
    headline->resize(headline->sizeHint());
    const QImage image = headline->grab().toImage();

    // Across the middle of the stem: the window, then the grey outline, then
    // the fill in the window's text colour, then the outline again.
    const QColor grey(60, 60, 60);
    const QColor fill = palette.color(QPalette::WindowText);
    QList<QColor> runs;
    QList<int> lengths;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, image.height() / 2);
        // Pixels of any other colour, such as the window or a blended edge, are skipped, so only
        // exact matches form runs.
        if (c != grey && c != fill)
            continue;
        // A new run starts whenever the colour differs from the last run's.
        if (runs.isEmpty() || runs.back() != c) {
            runs << c;
            lengths << 0;
        }
        ++lengths.back();
    }
    QCOMPARE(runs, (QList<QColor>{grey, fill, grey}));
    QVERIFY2(lengths[0] >= 2 && lengths[2] >= 2, qPrintable(QStringLiteral("%1 %2").arg(lengths[0]).arg(lengths[2])));
    // The fill across the stem is wider than one side of the outline.
    QVERIFY(lengths[1] > lengths[0]);
}

QTEST_MAIN(TestRingChart)
#include "tst_ringchart.moc"
