/*
 * Checks the chart widgets and the geometry helpers behind them, first as pure functions with
 * worked pixel numbers, then by rendering the widgets into transparent images and sampling single
 * pixels. CylinderChartGeometry, CylinderLegendGeometry and BarChartGeometry measure y upward from
 * the foot, so pixel checks on the rendered image read at height minus that y. The anonymous
 * helpers render a widget, test whether anything was painted, and build the home node list with
 * chosen sizes. The later tests follow palette changes, including an application-wide switch that
 * arrives through the event loop. They also cover a scale set from a worker thread, saturation,
 * reset and the text handed to assistive tools.
 */
#include "ThemeTestPalettes.h"
#include "charts/BarChart.h"
#include "charts/BarChartGeometry.h"
#include "charts/CylinderChart.h"
#include "charts/CylinderChartGeometry.h"
#include "charts/CylinderLegend.h"
#include "charts/CylinderLegendGeometry.h"
#include "charts/FileTypeStyle.h"

#include <QAccessible>
#include <QThread>
#include <QtTest>

#include <limits>
#include <numeric>

using namespace tarnwick;

namespace {

QImage renderWidget(QWidget &widget)
{
    // Premultiplied ARGB with an alpha channel, filled transparent first, so that any pixel with
    // non-zero alpha must come from the widget's own painting.
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves the unpainted parts transparent, which
    // isBlank relies on.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Returns true only when every pixel has alpha 0; an image of zero size also counts as blank.
bool isBlank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// Overwrites the sizes of the first min(nodes, sizes) home nodes in order; extra sizes are ignored
// and missing ones keep what homeChartNodes gave, so an empty list returns the home nodes
// unchanged.
QVector<ChartNode> homeNodesWith(const QVector<qint64> &sizes)
{
    QVector<ChartNode> nodes = FileTypeStyle::homeChartNodes();
    for (int i = 0; i < nodes.size() && i < sizes.size(); ++i)
        nodes[i].size = sizes.at(i);
    return nodes;
}

// Counts paint events on the object it is installed on, through a counter the caller owns and that
// must outlive the filter.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(int *count)
        : m_count(count)
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++*m_count;
        // Returning false lets the paint event go on to the widget, so counting never stops it
        // from drawing.
        return false;
    }

private:
    int *m_count;
};

} // namespace

// Each private slot runs as one test; a slot named with _data supplies the rows that QFETCH reads
// in the slot of the same name.
class TestCharts : public QObject
{
    Q_OBJECT

private slots:
    void cylinderColumn_data();
    void cylinderColumn();
    void segmentThickness_data();
    void segmentThickness();
    void emptyTypesStackTenEach();
    void doubleScaleReachesHalfColumn();
    void legendRows_data();
    void legendRows();
    void barRows();
    void barLengths_data();
    void barLengths();
    void reloadWithSizes_data();
    void reloadWithSizes();
    void typeStyle_data();
    void typeStyle();
    void cylinderPaints_data();
    void cylinderPaints();
    void nothingWithoutNodes();
    void barChartPaints_data();
    void barChartPaints();
    void legendPaints_data();
    void legendPaints();
    void paletteChangeRecomputesColours();
    void applicationPaletteReachesCharts();
    void scaleFromAnotherThread();
    void scaleSaturates();
    void resetKeepsTypes();
    void chartsTellAssistiveToolsWhatTheyPaint();
};

void TestCharts::cylinderColumn_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QRectF>("column");
    QTest::addColumn<qreal>("ellipse");
    QTest::addColumn<qreal>("sideFrom");
    QTest::addColumn<qreal>("sideTo");
    QTest::addColumn<QRectF>("topFace");
    // The column is inset 5 on each side and the ellipse height is 0.3 of its width (190 × 0.3 =
    // 57, 90 × 0.3 = 27); the side runs between ellipse centres, from 5 + 57/2 = 33.5 to 335 +
    // 57/2 = 363.5, and the top face sits on the column's top at 335.
    QTest::newRow("200 x 400") << QSizeF(200, 400) << QRectF(5, 5, 190, 330) << 57.0 << 33.5 << 363.5
                               << QRectF(5, 335, 190, 57);
    QTest::newRow("100 x 300") << QSizeF(100, 300) << QRectF(5, 5, 90, 260) << 27.0 << 18.5 << 278.5
                               << QRectF(5, 265, 90, 27);
}

void TestCharts::cylinderColumn()
{
    QFETCH(QSizeF, size);
    QFETCH(QRectF, column);
    QFETCH(qreal, ellipse);
    QFETCH(qreal, sideFrom);
    QFETCH(qreal, sideTo);
    QFETCH(QRectF, topFace);
    // No nodes and a scale of 1000: there are no segments, but the base is still laid out and
    // carries the unknown type.
    const CylinderChartGeometry::Layout layout = CylinderChartGeometry::layout(size, {}, 1000);
    QCOMPARE(layout.column, column);
    QCOMPARE(layout.ellipseHeight, ellipse);
    QVERIFY(layout.segments.isEmpty());
    QCOMPARE(layout.base.type, ChartNodeKind::unknown);
    QCOMPARE(layout.base.side.top(), sideFrom);
    QCOMPARE(layout.base.side.bottom(), sideTo);
    QCOMPARE(layout.base.topFace, topFace);
}

void TestCharts::segmentThickness_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("base");
    QTest::addColumn<qreal>("expected");
    // The rows trace thickness = 10 + column × min(size / scale, 1), with size 0 or below held at
    // 10: half the scale gives 10 + 165 = 175 and the whole scale 10 + 330 = 340. Any bytes
    // against a zero scale, or more bytes than the scale, are held at 340, and the base always
    // takes the full 330.
    QTest::newRow("empty type") << qint64(0) << 100.0 << false << 10.0;
    QTest::newRow("zero scale, zero size") << qint64(0) << 0.0 << false << 10.0;
    QTest::newRow("half the scale") << qint64(50) << 100.0 << false << 175.0;
    QTest::newRow("whole scale") << qint64(100) << 100.0 << false << 340.0;
    QTest::newRow("base is the column") << qint64(0) << 1.0 << true << 330.0;
    QTest::newRow("zero scale with bytes is held at the column") << qint64(7) << 0.0 << false << 340.0;
    QTest::newRow("beyond the scale is held at the column") << qint64(500) << 100.0 << false << 340.0;
    QTest::newRow("negative counts as empty") << qint64(-40) << 100.0 << false << 10.0;
}

void TestCharts::segmentThickness()
{
    QFETCH(qint64, size);
    QFETCH(double, scale);
    QFETCH(bool, base);
    QFETCH(qreal, expected);
    QCOMPARE(CylinderChartGeometry::segmentThickness(size, scale, 330.0, base), expected);
}

void TestCharts::emptyTypesStackTenEach()
{
    // With the home nodes unchanged each of the six segments stays at the 10-pixel minimum, so
    // their bottom faces stack at 5, 15, …, 55 and the last top face sits at 65.
    const CylinderChartGeometry::Layout layout = CylinderChartGeometry::layout(QSizeF(200, 400), homeNodesWith({}), 100);
    QCOMPARE(layout.segments.size(), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(layout.segments.at(i).thickness, 10.0);
        QCOMPARE(layout.segments.at(i).bottomFace, QRectF(5, 5 + 10 * i, 190, 57));
        // Segments keep the order of the nodes they came from.
        QCOMPARE(layout.segments.at(i).type, FileTypeStyle::homeChartNodes().at(i).type);
    }
    QCOMPARE(layout.segments.last().topFace, QRectF(5, 65, 190, 57));
}

void TestCharts::doubleScaleReachesHalfColumn()
{
    const QVector<qint64> sizes{1200, 0, 300, 4500, 999, 15001};
    const qint64 sum = std::accumulate(sizes.cbegin(), sizes.cend(), qint64(0));
    // With the scale at twice the total, the proportional parts add up to 330 / 2, and the six
    // 10-pixel minimums add 60 more, even for the empty second type.
    const CylinderChartGeometry::Layout layout = CylinderChartGeometry::layout(QSizeF(200, 400), homeNodesWith(sizes), 2 * sum);
    qreal stack = 0;
    for (const CylinderChartGeometry::Segment &segment : layout.segments)
        stack += segment.thickness;
    QCOMPARE(stack, 330.0 / 2 + 10 * 6);
    // The last top face sits on the stack, 5 above the foot like the column.
    QCOMPARE(layout.segments.last().topFace.y(), 5 + stack);
}

void TestCharts::legendRows_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<int>("count");
    QTest::addColumn<qreal>("firstRow");
    QTest::addColumn<qreal>("pitch");
    // The block of rows is 52 + (count − 1) × pitch tall and is centred. With a pitch of 58, six
    // rows need 342: (400 − 342) / 2 = 29, and one row in 100 gives (100 − 52) / 2 = 24. A shorter
    // view packs the pitch to (height − 52) / 5, e.g. 248 / 5 = 49.6 or 168 / 5 = 33.6.
    QTest::newRow("six in 400") << QSizeF(160, 400) << 6 << 29.0 << 58.0;
    QTest::newRow("six exactly fitting") << QSizeF(160, 342) << 6 << 0.0 << 58.0;
    QTest::newRow("one in 100") << QSizeF(160, 100) << 1 << 24.0 << 58.0;
    QTest::newRow("six in 300 packed closer") << QSizeF(160, 300) << 6 << 0.0 << 49.6;
    QTest::newRow("six in 220 value under the title") << QSizeF(160, 220) << 6 << 0.0 << 33.6;
    // At 150 the pitch would be 19.6, so it is held at 30; the block is then 52 + 150 = 202 tall
    // and starts at (150 − 202) / 2 = −26, below the foot.
    QTest::newRow("six in 150 at the closest") << QSizeF(160, 150) << 6 << -26.0 << 30.0;
}

void TestCharts::legendRows()
{
    QFETCH(QSizeF, size);
    QFETCH(int, count);
    QFETCH(qreal, firstRow);
    QFETCH(qreal, pitch);
    QCOMPARE(CylinderLegendGeometry::firstRowY(size, count), firstRow);
    QCOMPARE(CylinderLegendGeometry::rowPitch(size, count), pitch);
    const QVector<CylinderLegendGeometry::Row> rows = CylinderLegendGeometry::layout(size, count);
    QCOMPARE(rows.size(), count);
    for (int i = 0; i < count; ++i) {
        const CylinderLegendGeometry::Row &row = rows.at(i);
        // Rows are inset 10 at each side and are 48 tall; the dot and the 15-pixel title sit at
        // the row's upper edge, the title starting 19 right of the row's left.
        QCOMPARE(row.row, QRectF(10, firstRow + pitch * i, size.width() - 20, 48));
        QCOMPARE(row.dot, QRectF(12, row.row.bottom() - 13, 11, 11));
        QCOMPARE(row.title, QRectF(29, row.row.bottom() - 15, size.width() - 20 - 19, 15));
        // The gap under the value shrinks once the pitch falls below 36: at 58 it is 6, making the
        // value 21 tall, and at 33.6 it is 3.6, making it 23.4.
        const qreal valueGap = std::min(6.0, pitch - 30);
        QCOMPARE(row.value, QRectF(14, row.row.y() + 6, size.width() - 20 - 4, 27 - valueGap));
        // The value starts under the title, and a 14-pixel line of it still
        // ends under the next row's title.
        QVERIFY(row.value.bottom() <= row.title.top());
        QVERIFY(row.value.bottom() - 14 + pitch >= row.title.bottom());
    }
    // A count of zero lays out no rows.
    QVERIFY(CylinderLegendGeometry::layout(size, 0).isEmpty());
}

void TestCharts::barRows()
{
    const QVector<BarChartGeometry::Row> rows =
        BarChartGeometry::layout(QSizeF(300, 300), {10, 20, 30, 40, 50, 60, 1000});
    QCOMPARE(rows.size(), 7);
    // Rows 24 tall, 34 apart (a gap of 10), the first at 35 from the foot.
    const qreal ys[] = {35, 69, 103, 137, 171, 205, 239};
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(rows.at(i).row, QRectF(1, ys[i], 198, 24));
        QCOMPARE(rows.at(i).label, QRectF(1, ys[i] + 3, 80, 18));
        // Bars start 10 after the 80-wide label that begins at x 1.
        QCOMPARE(rows.at(i).bar.x(), 91.0);
        QCOMPARE(rows.at(i).value, QRectF(rows.at(i).bar.right() + 10, ys[i] + 3, 100, 18));
    }
    // The largest size gets the full bar of 118 / 1.2 + 5 ≈ 103.3, ending near 194.3.
    QCOMPARE(rows.at(6).bar.width(), 118.0 / 1.2 + 5);
    QVERIFY(BarChartGeometry::layout(QSizeF(300, 300), {}).isEmpty());

    // A view too short for the full gaps keeps every row inside it.
    const QVector<BarChartGeometry::Row> packed = BarChartGeometry::layout(QSizeF(300, 190), QVector<qint64>(7, 1));
    // Seven 24-pixel rows take 168, so the 20 pixels left of the 188 used are shared by six gaps.
    QCOMPARE(BarChartGeometry::rowGap(QSizeF(300, 190), 7), 20.0 / 6);
    QCOMPARE(packed.first().row.y(), 0.0);
    QCOMPARE(packed.last().row.bottom(), 188.0);
    // At height 100 the rows cannot fit at all, and the gap is held at 2 rather than going
    // negative.
    QCOMPARE(BarChartGeometry::rowGap(QSizeF(300, 100), 7), 2.0);
}

void TestCharts::barLengths_data()
{
    QTest::addColumn<QVector<qint64>>("sizes");
    QTest::addColumn<QVector<qreal>>("lengths");
    // The bar width is 5 + 118 × size / (1.2 × largest size); zero and negative sizes keep the
    // 5-pixel stub, and half the largest gives 118 / 2.4 + 5.
    const qreal full = 118.0 / 1.2 + 5;
    QTest::newRow("all zero") << QVector<qint64>{0, 0, 0, 0, 0, 0, 0} << QVector<qreal>{5, 5, 5, 5, 5, 5, 5};
    QTest::newRow("images only") << QVector<qint64>{0, 0, 0, 0, 0, 0, 1000}
                                 << QVector<qreal>{5, 5, 5, 5, 5, 5, full};
    QTest::newRow("equal maxima") << QVector<qint64>{500, 0, 0, 250, 0, 0, 500}
                                  << QVector<qreal>{full, 5, 5, 118.0 / 2.4 + 5, 5, 5, full};
    QTest::newRow("negative draws as zero") << QVector<qint64>{-20, 0, 0, 0, 0, 0, 1000}
                                            << QVector<qreal>{5, 5, 5, 5, 5, 5, full};
}

void TestCharts::barLengths()
{
    QFETCH(QVector<qint64>, sizes);
    QFETCH(QVector<qreal>, lengths);
    const QVector<BarChartGeometry::Row> rows = BarChartGeometry::layout(QSizeF(300, 300), sizes);
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(rows.at(i).bar.width(), lengths.at(i));
}

void TestCharts::reloadWithSizes_data()
{
    QTest::addColumn<QVector<qint64>>("counts");
    QTest::addColumn<QVector<qint64>>("expected");
    // Counts fill the seven fixed rows in order; extra counts are dropped and missing ones read as
    // zero.
    QTest::newRow("seven") << QVector<qint64>{1, 2, 3, 4, 5, 6, 7} << QVector<qint64>{1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("extra ignored") << QVector<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9}
                                   << QVector<qint64>{1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("missing are zero") << QVector<qint64>{9, 8} << QVector<qint64>{9, 8, 0, 0, 0, 0, 0};
    QTest::newRow("none") << QVector<qint64>{} << QVector<qint64>{0, 0, 0, 0, 0, 0, 0};
}

void TestCharts::reloadWithSizes()
{
    QFETCH(QVector<qint64>, counts);
    QFETCH(QVector<qint64>, expected);
    BarChart chart;
    // A palette from ThemeTestPalettes::make(false) picks the light colours that the loop
    // compares.
    chart.setPalette(ThemeTestPalettes::make(false));
    chart.reloadWithSizes(counts);
    const QVector<BarChartItem> items = chart.items();
    // The fixed row order of BarChart, which is the order items() returns.
    const QVector<ChartNodeKind> types{ChartNodeKind::others, ChartNodeKind::zipfile, ChartNodeKind::folder, ChartNodeKind::doc,
                                       ChartNodeKind::audio,  ChartNodeKind::video,   ChartNodeKind::photo};
    QCOMPARE(items.size(), 7);
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(items.at(i).type, types.at(i));
        QCOMPARE(items.at(i).size, expected.at(i));
        QCOMPARE(items.at(i).color, FileTypeStyle::colorForType(types.at(i), false));
        QCOMPARE(items.at(i).title, FileTypeStyle::titleForType(types.at(i)));
    }
    // clear empties the items rather than zeroing them.
    chart.clear();
    QVERIFY(chart.items().isEmpty());
}

void TestCharts::typeStyle_data()
{
    QTest::addColumn<ChartNodeKind>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QColor>("light");
    // The unknown type has an empty title and a half-transparent grey.
    QColor translucent(204, 204, 204);
    translucent.setAlphaF(0.5);
    QTest::newRow("photo") << ChartNodeKind::photo << "Images" << QColor(255, 59, 48);
    QTest::newRow("video") << ChartNodeKind::video << "Movies" << QColor(52, 199, 89);
    QTest::newRow("audio") << ChartNodeKind::audio << "Music" << QColor(255, 149, 0);
    QTest::newRow("doc") << ChartNodeKind::doc << "PDF" << QColor(162, 228, 184);
    QTest::newRow("zipfile") << ChartNodeKind::zipfile << "Archives" << QColor(175, 82, 222);
    QTest::newRow("others") << ChartNodeKind::others << "Other" << QColor(0, 122, 255);
    QTest::newRow("folder") << ChartNodeKind::folder << "Folders" << QColor(255, 204, 0);
    QTest::newRow("unkwon") << ChartNodeKind::unknown << "" << translucent;
}

void TestCharts::typeStyle()
{
    QFETCH(ChartNodeKind, type);
    QFETCH(QString, title);
    QFETCH(QColor, light);
    QCOMPARE(FileTypeStyle::titleForType(type), title);
    QCOMPARE(FileTypeStyle::colorForType(type, false), light);
    // Dark colours are only required to be valid, not compared to fixed values.
    QVERIFY(FileTypeStyle::colorForType(type, true).isValid());
}

void TestCharts::cylinderPaints_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestCharts::cylinderPaints()
{
    QFETCH(bool, dark);
    CylinderChart cylinder;
    cylinder.setPalette(ThemeTestPalettes::make(dark));
    cylinder.resize(200, 400);
    cylinder.setFileNodes(homeNodesWith({}));
    // With the home nodes unchanged and a scale of 100, the segments stack as in
    // emptyTypesStackTenEach.
    cylinder.setMaxValue(100);
    const QImage image = renderWidget(cylinder);
    // The top face of the sixth empty segment, centred at 65 + 28.5 from the
    // foot, shows the red top colour; the base's top face its own grey.
    QCOMPARE(QColor(image.pixel(100, 400 - 94)), QColor(255, 26, 60));
    QCOMPARE(QColor(image.pixel(100, 400 - 364)), cylinder.topSideColor2());
    // The front of the Images segment, between its foot at 55 and its top
    // face at 65, in its type colour.
    QCOMPARE(QColor(image.pixel(100, 400 - 60)), FileTypeStyle::colorForType(ChartNodeKind::photo, dark));
}

void TestCharts::nothingWithoutNodes()
{
    CylinderChart cylinder;
    cylinder.resize(200, 400);
    QVERIFY(!cylinder.hasFileNodes());
    QVERIFY(isBlank(renderWidget(cylinder)));
    cylinder.setFileNodes({});
    // An empty node list still draws the cylinder's base, so "has nodes" means nodes were set, not
    // that the list has entries.
    QVERIFY(!isBlank(renderWidget(cylinder)));
    cylinder.clearFileNodes();
    // clearFileNodes returns the widget to drawing nothing.
    QVERIFY(isBlank(renderWidget(cylinder)));

    CylinderLegend legend;
    legend.resize(160, 400);
    QVERIFY(isBlank(renderWidget(legend)));
    legend.setFileNodes({});
    // Unlike the cylinder, the legend draws nothing for an empty list.
    QVERIFY(isBlank(renderWidget(legend)));

    BarChart chart;
    chart.resize(300, 300);
    // A bar chart never given sizes draws nothing.
    QVERIFY(isBlank(renderWidget(chart)));
}

void TestCharts::barChartPaints_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestCharts::barChartPaints()
{
    QFETCH(bool, dark);
    BarChart chart;
    chart.setPalette(ThemeTestPalettes::make(dark));
    chart.resize(300, 300);
    // Only Images has bytes, so it alone gets the full bar and every other row keeps its 5-pixel
    // stub.
    chart.reloadWithSizes({0, 0, 0, 0, 0, 0, 1000});
    const QImage image = renderWidget(chart);
    // Images is the top row: 239 to 263 from the foot, its bar from 91 to 194.
    const int topRowY = 300 - 251;
    QCOMPARE(QColor(image.pixel(190, topRowY)), FileTypeStyle::colorForType(ChartNodeKind::photo, dark));
    // y 47 from the foot lies in the lowest row (35 to 59), Other; x 93 falls inside its stub from
    // 91 to 96, while x 100 lies past it and is still transparent.
    QCOMPARE(QColor(image.pixel(93, 300 - 47)), FileTypeStyle::colorForType(ChartNodeKind::others, dark));
    QCOMPARE(qAlpha(image.pixel(100, 300 - 47)), 0);
}

void TestCharts::legendPaints_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestCharts::legendPaints()
{
    QFETCH(bool, dark);
    CylinderLegend legend;
    legend.setPalette(ThemeTestPalettes::make(dark));
    legend.resize(160, 400);
    // Sizes from zero up to nine billion bytes, so the rows carry values of very different
    // lengths; the pixels checked are dots, which sizes do not move.
    legend.setFileNodes(homeNodesWith({0, 1500, 2'000'000, 30, 9'000'000'000, 12}));
    const QImage image = renderWidget(legend);
    // The lowest row's dot: row foot at 29, dot centre 29 + 48 - 7.5.
    QCOMPARE(QColor(image.pixel(17, 400 - 70)), FileTypeStyle::colorForType(ChartNodeKind::others, dark));
    // The top row's dot: Images.
    QCOMPARE(QColor(image.pixel(17, 400 - 360)), FileTypeStyle::colorForType(ChartNodeKind::photo, dark));
}

void TestCharts::paletteChangeRecomputesColours()
{
    CylinderChart cylinder;
    cylinder.setPalette(ThemeTestPalettes::make(false));
    // The light palette gives a lighter grey top side than the dark one.
    QCOMPARE(cylinder.topSideColor2(), QColor(204, 204, 204));
    cylinder.setPalette(ThemeTestPalettes::make(true));
    QCOMPARE(cylinder.topSideColor2(), QColor(153, 153, 153));
    // The red top colour is the same one cylinderPaints finds in both themes.
    QCOMPARE(cylinder.topSideColor1(), QColor(255, 26, 60));

    BarChart chart;
    chart.setPalette(ThemeTestPalettes::make(false));
    chart.reloadWithSizes({1, 2, 3, 4, 5, 6, 7});
    QCOMPARE(chart.items().last().color, FileTypeStyle::colorForType(ChartNodeKind::photo, false));
    // A palette change recolours the existing items without a reload and keeps their sizes.
    chart.setPalette(ThemeTestPalettes::make(true));
    QCOMPARE(chart.items().last().color, FileTypeStyle::colorForType(ChartNodeKind::photo, true));
    QCOMPARE(chart.items().last().size, qint64(7));
}

void TestCharts::applicationPaletteReachesCharts()
{
    // A desktop theme switch arrives as a new application palette, which
    // reaches the widgets through the event loop.
    const QPalette before = QApplication::palette();
    // The palette is set before the chart exists, so the first paint uses the light colours.
    QApplication::setPalette(ThemeTestPalettes::make(false));
    CylinderChart cylinder;
    cylinder.resize(200, 400);
    cylinder.setFileNodes(FileTypeStyle::homeChartNodes());
    int paints = 0;
    PaintCounter counter(&paints);
    cylinder.installEventFilter(&counter);
    cylinder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cylinder));
    QTRY_VERIFY(paints > 0);
    // Counting restarts here, so the next wait needs a paint caused by the palette switch.
    paints = 0;

    QApplication::setPalette(ThemeTestPalettes::make(true));
    // QTRY spins the event loop until the new palette has reached the chart and it has recomputed
    // its colours.
    QTRY_COMPARE(cylinder.topSideColor2(), QColor(153, 153, 153));
    QTRY_VERIFY(paints > 0);
    // The original palette is put back so later tests are not run in the dark theme.
    QApplication::setPalette(before);
}

void TestCharts::scaleFromAnotherThread()
{
    CylinderChart cylinder;
    // A new chart starts with a scale of 1000.
    QCOMPARE(cylinder.maxValue(), quint64(1000));
    std::unique_ptr<QThread> worker(QThread::create([&cylinder] {
        // Each call sets the scale to twice the size found, so the last call, 5000, leaves 10000.
        for (quint64 found = 1; found <= 5000; ++found)
            cylinder.setMaxSize(found);
    }));
    worker->start();
    // The value is read on the test thread only after the worker has ended.
    QVERIFY(worker->wait(30000));
    QCOMPARE(cylinder.maxValue(), quint64(10000));
}

void TestCharts::scaleSaturates()
{
    CylinderChart cylinder;
    // Doubling max / 2 + 1 would overflow, so the scale is held at the largest quint64.
    cylinder.setMaxSize(std::numeric_limits<quint64>::max() / 2 + 1);
    QCOMPARE(cylinder.maxValue(), std::numeric_limits<quint64>::max());
    // The scale can fall as well as rise: 21 doubles to 42.
    cylinder.setMaxSize(21);
    QCOMPARE(cylinder.maxValue(), quint64(42));
}

void TestCharts::resetKeepsTypes()
{
    const QVector<ChartNode> nodes = homeNodesWith({5, 6, 7, 8, 9, 10});
    CylinderChart cylinder;
    cylinder.setFileNodes(nodes);
    cylinder.setMaxValue(77);
    cylinder.reset();
    CylinderLegend legend;
    legend.setFileNodes(nodes);
    legend.reset();
    // reset brings back kResetMaxValue and the home node list with its own sizes, dropping the
    // sizes set above.
    QCOMPARE(cylinder.maxValue(), CylinderChart::kResetMaxValue);
    QCOMPARE(cylinder.fileNodes(), FileTypeStyle::homeChartNodes());
    QCOMPARE(legend.fileNodes(), FileTypeStyle::homeChartNodes());
}

void TestCharts::chartsTellAssistiveToolsWhatTheyPaint()
{
    // Read as drawn, top row first: Images above, Other at the bottom.
    BarChart bars;
    // Sizes are placed by looking up each type's index in rowTypes, not by a fixed position.
    QVector<qint64> sizes(BarChart::rowTypes().size(), 0);
    sizes[BarChart::rowTypes().indexOf(ChartNodeKind::photo)] = 120'000'000;
    sizes[BarChart::rowTypes().indexOf(ChartNodeKind::others)] = 35'000'000;
    bars.reloadWithSizes(sizes);
    bars.resize(300, 260);
    // The description has one line per row, and each line reads as the type's title, a colon and
    // the size in decimal units, so 120,000,000 bytes reads 120.0 MB.
    const QStringList barLines = QAccessible::queryAccessibleInterface(&bars)->text(QAccessible::Description).split('\n');
    QCOMPARE(barLines.size(), 7);
    QCOMPARE(barLines.first(), FileTypeStyle::titleForType(ChartNodeKind::photo) + QStringLiteral(": 120.0 MB"));
    QCOMPARE(barLines.last(), FileTypeStyle::titleForType(ChartNodeKind::others) + QStringLiteral(": 35.0 MB"));
    // The widget's own size feeds the layout, so the row positions compared are the ones the chart
    // draws.
    const QVector<BarChartGeometry::Row> rows = BarChartGeometry::layout(bars.size(), sizes);
    const qsizetype photo = BarChart::rowTypes().indexOf(ChartNodeKind::photo);
    const qsizetype others = BarChart::rowTypes().indexOf(ChartNodeKind::others);
    QVERIFY(rows.at(photo).label.y() > rows.at(others).label.y()); // higher up, in the chart's rising coordinates

    CylinderLegend legend;
    // Nodes are given bottom first; Other has zero bytes and Photo has 200,000,000.
    legend.setFileNodes({{ChartNodeKind::others, 0}, {ChartNodeKind::photo, 200'000'000}});
    // The layout for the same two rows at another size, used only for their order.
    const QVector<CylinderLegendGeometry::Row> legendRows = CylinderLegendGeometry::layout(QSizeF(160, 300), 2);
    QVERIFY(legendRows.at(1).title.y() > legendRows.at(0).title.y()); // the second node is drawn above the first
    // Both met as charts, not as nameless fillers.
    QCOMPARE(QAccessible::queryAccessibleInterface(&bars)->role(), QAccessible::Chart);
    QCOMPARE(QAccessible::queryAccessibleInterface(&legend)->role(), QAccessible::Chart);
    // The legend describes the upper node first, and a zero size reads "Zero bytes" rather than a
    // number.
    QCOMPARE(QAccessible::queryAccessibleInterface(&legend)->text(QAccessible::Description),
             FileTypeStyle::titleForType(ChartNodeKind::photo) + QStringLiteral(": 200.0 MB\n")
                 + FileTypeStyle::titleForType(ChartNodeKind::others) + QStringLiteral(": Zero bytes"));
}

QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
