/*
 * Qt Test cases for the theme layer: the colour each UI surface gets in light and dark mode, text
 * and check-box contrast on those surfaces, dark-mode detection, the accent colour, icon tinting,
 * the bars' separator lines and painting, the scroll bar style, and the bundled icons. Each slot
 * named X_data fills a table, and QtTest feeds its rows one at a time to the slot X, which reads
 * them with QFETCH. Most expected colours are taken from ThemeTestPalettes::make(dark), so they
 * follow that fixture. The helpers render widgets into transparent images and score how far a box
 * outline stands out, using Palette::contrastRatio. checkBoxesStandOut sets Fusion as the
 * application style, and it stays in force for the slots run after it.
 */
#include "ThemeTestPalettes.h"
#include "controls/BottomBar.h"
#include "controls/RoundButton.h"
#include "controls/SidePanel.h"
#include "controls/SteadyScrollBar.h"
#include "controls/TopBar.h"
#include "controls/TranslatedCheckBox.h"
#include "results/CleanupDialogs.h"
#include "results/FileRowDelegate.h"
#include "theme/AccentColour.h"
#include "theme/Appearance.h"
#include "theme/CheckIndicator.h"
#include "theme/Icons.h"
#include "theme/Palette.h"

#include <QEnterEvent>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QProxyStyle>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QtTest>

#include <memory>

using namespace tarnwick;

using Surface = Palette::Surface;
// Registers Surface with Qt's meta-type system, which QTest::addColumn<Surface> and QFETCH need in
// order to store it in a data row and read it back.
Q_DECLARE_METATYPE(Surface)

namespace {

// Paints the widget and its children into an image of the widget's own size and returns it.
QImage renderWidget(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // A fresh QImage holds undefined bytes; clearing it to transparent makes every pixel the
    // widget leaves alone read as alpha 0.
    image.fill(Qt::transparent);
    // Only what the widget paints itself, not the window background under it.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Builds the widget for a surface kind: "bottom" gives a BottomBar, "top" a TopBar, and any other
// string, "left" included, a SidePanel.
std::unique_ptr<QWidget> makeSurface(const QString &kind)
{
    if (kind == QLatin1String("bottom"))
        return std::make_unique<BottomBar>();
    if (kind == QLatin1String("top"))
        return std::make_unique<TopBar>();
    return std::make_unique<SidePanel>();
}

// The palette GTK hands Qt for its dark Adwaita theme, whose window and field
// colours lie so close that Fusion's box outline, a shade off the window,
// disappears; and its light counterpart.
QPalette faintPalette(bool dark)
{
    QPalette p;
    // Setting each colour for QPalette::All puts it in the active, inactive and disabled groups
    // alike, so the result does not depend on which group the widget paints with.
    const auto set = [&p](QPalette::ColorRole role, QColor colour) { p.setColor(QPalette::All, role, colour); };
    set(QPalette::Window, dark ? QColor(0x35, 0x35, 0x35) : QColor(0xf6, 0xf5, 0xf4));
    set(QPalette::WindowText, dark ? QColor(0xee, 0xee, 0xec) : QColor(0x2e, 0x34, 0x36));
    set(QPalette::Base, dark ? QColor(0x2d, 0x2d, 0x2d) : QColor(Qt::white));
    set(QPalette::Text, dark ? QColor(Qt::white) : QColor(Qt::black));
    set(QPalette::Button, dark ? QColor(0x37, 0x37, 0x37) : QColor(0xf6, 0xf5, 0xf4));
    set(QPalette::ButtonText, dark ? QColor(0xee, 0xee, 0xec) : QColor(0x2e, 0x34, 0x36));
    set(QPalette::Highlight, dark ? QColor(0x15, 0x53, 0x9e) : QColor(0x35, 0x84, 0xe4));
    set(QPalette::HighlightedText, QColor(Qt::white));
    return p;
}

// How far a box at box in image stands out from background: the weakest of
// its four sides, each at its strongest pixel across a band from just outside
// its edge to a little inside, along the middle third of the side.
double boxContrast(const QImage &image, const QRect &box, const QColor &background)
{
    // Returns the highest contrast of any pixel in band against background; it starts from 1 and
    // only ever rises.
    const auto strongestIn = [&](const QRect &band) {
        double best = 1;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                best = std::max(best, Palette::contrastRatio(image.pixelColor(x, y), background));
        return best;
    };
    // Each band is 4 pixels deep, from 1 outside the edge to 2 inside, and a third of the side
    // long. For the 18 by 18 box at (10, 23) used below, w and h are 6; the left band is QRect(9,
    // 29, 4, 6), columns 9 to 12, and the right band is QRect(25, 29, 4, 6), columns 25 to 28
    // around the right edge at 27.
    const int w = box.width() / 3;
    const int h = box.height() / 3;
    // Taking the minimum means one faint side fails the whole box even when the other three are
    // strong.
    return std::min({strongestIn(QRect(box.left() - 1, box.top() + h, 4, h)),
                     strongestIn(QRect(box.right() - 2, box.top() + h, 4, h)),
                     strongestIn(QRect(box.left() + w, box.top() - 1, w, 4)),
                     strongestIn(QRect(box.left() + w, box.bottom() - 2, w, 4))});
}

} // namespace

// QtTest runs these private slots in declaration order, so the application style set in
// checkBoxesStandOut is still active for the slots that follow it.
class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    void paletteTable_data();
    void paletteTable();
    void homeTextContrast_data();
    void homeTextContrast();
    void readableOn_data();
    void readableOn();
    void isDarkUI_data();
    void isDarkUI();
    void projectColorIsHighlight();
    void tintedWith_data();
    void tintedWith();
    void separatorLines_data();
    void separatorLines();
    void surfacePainting_data();
    void surfacePainting();
    void scrollerStaysLegacy();
    void checkBoxesStandOut_data();
    void checkBoxesStandOut();
    void aClearStyleBoxIsKept();
    void categoryIcons_data();
    void categoryIcons();
    void unknownIconIsNull();
    void appIconHasSizes();
};

// Pins the colour of every Surface in both modes. Rows that expect Base or Mid of the fixture
// palette check that the surface follows the palette; rows with literal colours check a fixed
// value.
void TestTheme::paletteTable_data()
{
    QTest::addColumn<Surface>("surface");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("expected");
    const QPalette light = ThemeTestPalettes::make(false);
    const QPalette dark = ThemeTestPalettes::make(true);
    // ResultsMask expects the same grey at alpha 0.2 (51 of 255) in both modes, so its colour does
    // not depend on dark.
    QColor mask(204, 204, 204);
    mask.setAlphaF(0.2);

    QTest::newRow("top bar light") << Surface::TopBar << false << QColor(250, 250, 250);
    QTest::newRow("top bar dark") << Surface::TopBar << true << dark.color(QPalette::Base);
    QTest::newRow("content light") << Surface::ContentArea << false << QColor(Qt::white);
    QTest::newRow("content dark") << Surface::ContentArea << true << dark.color(QPalette::Base);
    QTest::newRow("line views light") << Surface::LineView << false << QColor(Qt::white);
    QTest::newRow("line views dark") << Surface::LineView << true << QColor(30, 30, 30);
    QTest::newRow("left area light") << Surface::LeftArea << false << QColor(228, 223, 232);
    QTest::newRow("left area dark") << Surface::LeftArea << true << QColor(33, 30, 37);
    QTest::newRow("separator light") << Surface::Separator << false << light.color(QPalette::Mid);
    QTest::newRow("separator dark") << Surface::Separator << true << dark.color(QPalette::Mid);
    QTest::newRow("selected row light") << Surface::SelectedRow << false << QColor(193, 186, 194);
    QTest::newRow("selected row dark") << Surface::SelectedRow << true << QColor(53, 46, 57);
    QTest::newRow("button outline light") << Surface::ScanButtonOutline << false << light.color(QPalette::Mid);
    QTest::newRow("button outline dark") << Surface::ScanButtonOutline << true << dark.color(QPalette::Mid);
    // The hill behind the button is a field of the palette, lighter or darker than the window.
    QTest::newRow("button background light") << Surface::ScanButtonBackground << false << light.color(QPalette::Base);
    QTest::newRow("button background dark") << Surface::ScanButtonBackground << true << dark.color(QPalette::Base);
    QTest::newRow("cylinder top light") << Surface::CylinderBaseTop << false << QColor(204, 204, 204);
    QTest::newRow("cylinder top dark") << Surface::CylinderBaseTop << true << QColor(153, 153, 153);
    QTest::newRow("mask light") << Surface::ResultsMask << false << mask;
    QTest::newRow("mask dark") << Surface::ResultsMask << true << mask;
}

void TestTheme::paletteTable()
{
    QFETCH(Surface, surface);
    QFETCH(bool, dark);
    QFETCH(QColor, expected);
    // QColor equality also compares alpha and the colour spec, so the mask rows fail if the
    // translucency differs.
    QCOMPARE(Palette::colourFor(surface, dark, ThemeTestPalettes::make(dark)), expected);
}

// Every text and icon colour the home view paints, with what it is painted
// on, as the views take them from the palette.
void TestTheme::homeTextContrast_data()
{
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");
    // Builds the same six rows for the light and then the dark fixture; addRow prefixes each tag
    // with the look, as in "dark scan title pressed".
    for (const bool dark : {false, true}) {
        const QPalette palette = ThemeTestPalettes::make(dark);
        // RoundButton's colour helpers take a widget, not a palette, so this bare widget is given
        // the palette for them to resolve against.
        QWidget widget;
        widget.setPalette(palette);
        const QColor window = palette.color(QPalette::Window);
        const char *look = dark ? "dark" : "light";
        QTest::addRow("%s chart titles", look) << Palette::chartTextColor(palette) << window;
        QTest::addRow("%s chart values", look) << Palette::valueTextColor(palette) << window;
        QTest::addRow("%s headings and notes", look) << palette.color(QPalette::WindowText) << window;
        QTest::addRow("%s scan title", look) << RoundButton::titleColorFor(&widget, false)
                                             << RoundButton::bgColorFor(&widget);
        QTest::addRow("%s scan title pressed", look) << RoundButton::titleColorFor(&widget, true)
                                                     << RoundButton::pressedColorFor(&widget);
        // The hill is told from the window by its outline and its own fill.
        QTest::addRow("%s hill differs from window", look) << RoundButton::bgColorFor(&widget) << window;
    }
}

void TestTheme::homeTextContrast()
{
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);
    const double ratio = Palette::contrastRatio(foreground, background);
    // The hill row compares two fills, not text over a fill, so it only has to differ at all, by a
    // ratio above 1.05; every other row is text or an icon on its background and needs at least
    // 4.5.
    if (QByteArray(QTest::currentDataTag()).endsWith("differs from window")) {
        QVERIFY2(ratio > 1.05, qPrintable(QString::number(ratio)));
        return;
    }
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3").arg(foreground.name(), background.name()).arg(ratio)));
}

void TestTheme::readableOn_data()
{
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");
    // unchanged says whether readableOn must hand back the foreground untouched; of these rows
    // only black on white is expected to pass as given.
    QTest::addColumn<bool>("unchanged");

    QTest::newRow("blue on light grey") << QColor(0x00, 0x7a, 0xff) << QColor(0xef, 0xef, 0xef) << false;
    QTest::newRow("accent on dark grey") << QColor(0x12, 0x60, 0x8a) << QColor(0x3d, 0x3d, 0x3d) << false;
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << true;
    QTest::newRow("white on mid grey") << QColor(Qt::white) << QColor(0x77, 0x77, 0x77) << false;
    // Black at alpha 100 on white is expected to be replaced, so transparency counts against a
    // colour even though opaque black on white is kept.
    QTest::newRow("half-transparent text") << QColor(0, 0, 0, 100) << QColor(Qt::white) << false;
}

void TestTheme::readableOn()
{
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);
    QFETCH(bool, unchanged);

    // Every row is held to the 4.5 threshold after the call, whether or not the colour was
    // changed.
    const QColor readable = Palette::readableOn(foreground, background);
    QVERIFY2(Palette::contrastRatio(readable, background) >= 4.5, qPrintable(readable.name()));
    QCOMPARE(readable == foreground, unchanged);
    // The hue check applies only to opaque colours with HSV saturation above 100 of 255, since
    // greys have no hue to keep. For the accent row, 0x12608a has saturation (138 - 18) / 138 *
    // 255, about 221, so its hue may move by at most 12 degrees; white on mid grey has saturation
    // 0 and is skipped.
    if (!unchanged && foreground.alpha() == 255 && foreground.hsvSaturation() > 100) // the hue survives
        QVERIFY(qAbs(readable.hsvHue() - foreground.hsvHue()) <= 12);
}

void TestTheme::isDarkUI_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestTheme::isDarkUI()
{
    QFETCH(bool, dark);
    // isDarkUI is given a widget carrying the fixture palette and must report the mode that
    // palette was built for.
    QWidget widget;
    widget.setPalette(ThemeTestPalettes::make(dark));
    QCOMPARE(Appearance::isDarkUI(&widget), dark);
}

void TestTheme::projectColorIsHighlight()
{
    // Covers both overloads of projectColor, one taking a widget and one taking a palette; each
    // mode has its own fixed expected colour.
    QWidget widget;
    widget.setPalette(ThemeTestPalettes::make(true));
    QCOMPARE(AccentColour::projectColor(&widget), QColor(90, 120, 250));
    QCOMPARE(AccentColour::projectColor(ThemeTestPalettes::make(false)), QColor(50, 100, 220));
}

void TestTheme::tintedWith_data()
{
    // Non-premultiplied, premultiplied and byte-ordered RGBA layouts, so tintedWith is checked on
    // each way an icon's alpha may be stored.
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QColor>("tint");
    QTest::newRow("argb32 red") << QImage::Format_ARGB32 << QColor(255, 0, 0);
    QTest::newRow("premultiplied accent") << QImage::Format_ARGB32_Premultiplied << QColor(50, 100, 220);
    QTest::newRow("rgba8888 white") << QImage::Format_RGBA8888 << QColor(Qt::white);
}

void TestTheme::tintedWith()
{
    QFETCH(QImage::Format, format);
    QFETCH(QColor, tint);
    // A round icon: opaque disc, transparent corners, half-transparent rim.
    QImage icon(20, 16, format);
    // The image is filled because a new QImage's pixels are uninitialised, and the corners checked
    // below must start fully transparent.
    icon.fill(Qt::transparent);
    {
        QPainter painter(&icon);
        // Antialiasing leaves partially covered pixels on the rim, which the alpha check at (2, 8)
        // relies on.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(10, 200, 30));
        // The 16 pixel disc spans columns 2 to 17 and rows 0 to 15, so (10, 8) lies inside it
        // while (0, 0) and (19, 15) lie outside.
        painter.drawEllipse(QRectF(2, 0, 16, 16));
    }
    const QImage tinted = Appearance::tintedWith(icon, tint);
    QCOMPARE(tinted.size(), icon.size());
    QCOMPARE(qAlpha(tinted.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(tinted.pixel(19, 15)), 0);
    // A QColor built from a QRgb is opaque whatever the pixel's alpha, so this compares only red,
    // green and blue against the tint.
    QCOMPARE(QColor(tinted.pixel(10, 8)), tint);
    // The soft edge keeps its partial coverage.
    QCOMPARE(qAlpha(tinted.pixel(2, 8)), qAlpha(icon.convertToFormat(QImage::Format_ARGB32).pixel(2, 8)));
    // A null image must come back null.
    QVERIFY(Appearance::tintedWith(QImage(), tint).isNull());
}

void TestTheme::separatorLines_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QLineF>("expected");
    // Lines sit on half pixels: for a bar 40 high the bottom line runs at y = 39.5, the middle of
    // pixel row 39, so a one pixel pen fills exactly the last row; the top line at 0.5 fills row
    // 0, and the side panel's at 199.5 fills column 199 of 200.
    QTest::newRow("bottom line") << "bottom" << QSizeF(300, 40) << QLineF(0, 39.5, 300, 39.5);
    QTest::newRow("top line") << "top" << QSizeF(300, 40) << QLineF(0, 0.5, 300, 0.5);
    QTest::newRow("left area") << "left" << QSizeF(200, 500) << QLineF(199.5, 0, 199.5, 500);
}

void TestTheme::separatorLines()
{
    QFETCH(QString, kind);
    QFETCH(QSizeF, size);
    QFETCH(QLineF, expected);
    // "left" and any other kind go to SidePanel, as in makeSurface.
    const QLineF line = kind == QLatin1String("bottom") ? BottomBar::separatorLine(size)
                        : kind == QLatin1String("top")  ? TopBar::separatorLine(size)
                                                        : SidePanel::separatorLine(size);
    QCOMPARE(line, expected);
}

void TestTheme::surfacePainting_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QPoint>("onLine");
    // surfacePainting resizes every widget to 100 by 20, so onLine is the last row for the bottom
    // bar (y 19), the first for the top bar (y 0) and the last column for the side panel (x 99),
    // matching separatorLine at that size. The fills are the LineView and LeftArea colours from
    // paletteTable.
    QTest::newRow("bottom light") << "bottom" << false << QColor(Qt::white) << QPoint(50, 19);
    QTest::newRow("bottom dark") << "bottom" << true << QColor(30, 30, 30) << QPoint(50, 19);
    QTest::newRow("top light") << "top" << false << QColor(Qt::white) << QPoint(50, 0);
    QTest::newRow("top dark") << "top" << true << QColor(30, 30, 30) << QPoint(50, 0);
    QTest::newRow("left light") << "left" << false << QColor(228, 223, 232) << QPoint(99, 10);
    QTest::newRow("left dark") << "left" << true << QColor(33, 30, 37) << QPoint(99, 10);
}

void TestTheme::surfacePainting()
{
    QFETCH(QString, kind);
    QFETCH(bool, dark);
    QFETCH(QColor, fill);
    QFETCH(QPoint, onLine);
    const std::unique_ptr<QWidget> view = makeSurface(kind);
    view->resize(100, 20);
    view->setPalette(ThemeTestPalettes::make(!dark));
    // The colours must follow a palette changed after creation.
    view->setPalette(ThemeTestPalettes::make(dark));
    const QImage image = renderWidget(*view);
    // (40, 10) lies off every separator line at this size, so it must show the plain surface fill.
    QCOMPARE(QColor(image.pixel(40, 10)), fill);
    // The line pixel must be the palette's Mid, the same colour paletteTable expects for
    // Separator.
    QCOMPARE(QColor(image.pixel(onLine)), ThemeTestPalettes::make(dark).color(QPalette::Mid));
}

void TestTheme::scrollerStaysLegacy()
{
    SteadyScrollBar scroller(Qt::Vertical);
    // Overlay is requested, but the bar must keep Legacy as its effective style while still
    // reporting what was asked for.
    scroller.setScrollerStyle(SteadyScrollBar::Overlay);
    QCOMPARE(scroller.requestedScrollerStyle(), SteadyScrollBar::Overlay);
    QCOMPARE(scroller.scrollerStyle(), SteadyScrollBar::Legacy);
    // A zero SH_ScrollBar_Transient hint means the style does not treat the bar as transient.
    QCOMPARE(scroller.style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, &scroller), 0);
    scroller.resize(16, 200);
    // Rendering a 16 by 200 bar runs its paint code under that style.
    QVERIFY(!renderWidget(scroller).isNull());
}

void TestTheme::checkBoxesStandOut_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<QString>("where");
    // Two fixture palettes and two faint ones, each crossed with four places a box appears, give
    // sixteen rows with tags such as "faint dark file row".
    const std::pair<const char *, QPalette> palettes[] = {
        {"light", ThemeTestPalettes::make(false)},
        {"dark", ThemeTestPalettes::make(true)},
        {"faint light", faintPalette(false)},
        {"faint dark", faintPalette(true)},
    };
    for (const auto &[name, palette] : palettes)
        for (const char *where : {"indicator", "check box", "delete question", "file row"})
            QTest::addRow("%s %s", name, where) << palette << QString::fromLatin1(where);
}

void TestTheme::checkBoxesStandOut()
{
    QFETCH(QPalette, palette);
    QFETCH(QString, where);
    // Fusion is set application-wide so the message box and check box draw with it; the painted
    // rows use their own Fusion instance below.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // The first two places are real widgets grabbed whole; the other two paint the indicator into
    // images filled with each surface colour.
    if (where == QLatin1String("check box") || where == QLatin1String("delete question")) {
        for (const Qt::CheckState state : {Qt::Unchecked, Qt::Checked}) {
            // The dialog is built in both places, but its check box is taken only for "delete
            // question"; as question is declared first, box is destroyed before it.
            std::unique_ptr<QMessageBox> question(CleanupDialogs::deleteConfirmation(nullptr, 1, 1000));
            std::unique_ptr<QCheckBox> box;
            if (where == QLatin1String("check box"))
                box = std::make_unique<TranslatedCheckBox>(QStringLiteral("Select All"));
            else
                box.reset(question->findChild<QCheckBox *>(QStringLiteral("suppressDeletePrompt")));
            QVERIFY(box);
            // Detaching makes the box a top-level widget, so grab captures it alone, at its own
            // size and with the palette set next.
            box->setParent(nullptr);
            box->setPalette(palette);
            box->setCheckState(state);
            box->resize(box->sizeHint());
            const QImage image = box->grab().toImage();
            QStyleOptionButton option;
            option.initFrom(box.get());
            // The indicator rectangle comes from the style with an option initialised from the
            // box, the same geometry the style uses when it paints it.
            const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box.get());
            // The outline is scored against the palette's Window colour; the message gives the
            // state as its enum value, 0 unchecked or 2 checked.
            const double contrast = boxContrast(image, indicator, palette.color(QPalette::Window));
            QVERIFY2(contrast >= 3.0, qPrintable(QStringLiteral("%1 when %2").arg(contrast).arg(int(state))));
        }
        return;
    }

    // Unchecked and checked, on every surface a box is drawn on.
    QListView view;
    view.setPalette(palette);
    // A one-cell model gives the delegate a single index whose check state is set on each pass.
    QStandardItemModel model(1, 1);
    FileRowDelegate delegate;
    // A separate Fusion instance, owned here, is passed straight to CheckIndicator::draw.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    // Each surface colour CheckIndicator lists for this palette becomes the image background, so
    // the box is scored against exactly what it is drawn on.
    for (const QColor &surface : CheckIndicator::surfaces(palette)) {
        QImage drawn[2];
        for (const bool checked : {false, true}) {
            // Indexed by the bool: drawn[0] is unchecked, drawn[1] checked.
            QImage &image = drawn[checked];
            image = QImage(300, 64, QImage::Format_ARGB32_Premultiplied);
            image.fill(surface);
            QPainter painter(&image);
            QRect box;
            if (where == QLatin1String("indicator")) {
                QStyleOptionButton option;
                // An 18 pixel box at y 23 in a 64 pixel image is vertically centred, 23 + 9 = 32;
                // boxContrast's bands then reach from column 9 and row 22 to column 28 and row 41,
                // all inside the image.
                option.rect = box = QRect(10, 23, 18, 18);
                option.palette = palette;
                option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
                CheckIndicator::draw(fusion.get(), &option, &painter, nullptr);
            } else {
                model.setData(model.index(0, 0), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
                QStyleOptionViewItem option;
                option.initFrom(&view);
                option.widget = &view;
                option.rect = image.rect();
                // Selection is cleared so the delegate paints the row on the surface rather than
                // in a selection colour.
                option.state &= ~QStyle::State_Selected;
                delegate.paint(&painter, option, model.index(0, 0));
                // geometryFor gives the check rectangle the delegate uses for a row of this size,
                // so the score is taken where it drew the box.
                box = FileRowDelegate::geometryFor(option.rect).check;
            }
            // Ending the painter flushes its drawing into image before any pixel is read.
            painter.end();
            const double contrast = boxContrast(image, box, surface);
            const QString drawnOn = surface.name() + (checked ? QStringLiteral(", checked") : QString());
            QVERIFY2(contrast >= 3.0, qPrintable(QStringLiteral("%1 on %2").arg(contrast).arg(drawnOn)));
        }
        // Contrast alone would pass if both states drew the same box, so the two images must also
        // differ.
        QVERIFY(drawn[0] != drawn[1]);
    }
}

void TestTheme::aClearStyleBoxIsKept()
{
    // A style that outlines its box in the text colour needs no help.
    class ClearBoxStyle : public QProxyStyle
    {
    public:
        using QProxyStyle::QProxyStyle;
        // Other primitives go to the proxied style; the check box becomes a rectangle outlined in
        // Text and filled with Base, shrunk by one pixel so the one pixel pen stays inside
        // option->rect.
        void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const override
        {
            if (element != PE_IndicatorCheckBox)
                return QProxyStyle::drawPrimitive(element, option, painter, widget);
            painter->setPen(option->palette.color(QPalette::Text));
            painter->setBrush(option->palette.color(QPalette::Base));
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        }
    };
    // Uses the faint palettes, where window and field colours lie close together, so only the Text
    // outline makes this box visible.
    for (const bool dark : {false, true}) {
        ClearBoxStyle clear(QStringLiteral("Fusion"));
        const QPalette palette = faintPalette(dark);
        QStyleOptionButton option;
        option.rect = QRect(4, 4, 16, 16);
        option.palette = palette;
        option.state = QStyle::State_Enabled | QStyle::State_Off;
        QImage kept(24, 24, QImage::Format_ARGB32_Premultiplied);
        kept.fill(palette.color(QPalette::Window));
        // styles starts as a copy of kept, with the same window fill, so the two images differ
        // only in what is drawn on them.
        QImage styles = kept;
        {
            QPainter painter(&kept);
            CheckIndicator::draw(&clear, &option, &painter, nullptr);
        }
        {
            QPainter painter(&styles);
            clear.drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, nullptr);
        }
        // The readability check must accept this style's box at this size.
        QVERIFY(CheckIndicator::styleBoxIsReadable(&clear, palette, option.rect.size()));
        // Identical pixels show that CheckIndicator::draw painted exactly what the style paints
        // itself, adding nothing.
        QCOMPARE(kept, styles);
    }
}

void TestTheme::categoryIcons_data()
{
    QTest::addColumn<QString>("name");
    // Every name categoryIconNames lists gets a row, and the count of 13 is pinned, so adding or
    // dropping a category fails here.
    const QStringList names = Icons::categoryIconNames();
    QCOMPARE(names.size(), 13);
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
    // "additional_tools" is tested as a row of its own, after the listed names.
    QTest::newRow("additional_tools") << QStringLiteral("additional_tools");
}

void TestTheme::categoryIcons()
{
    QFETCH(QString, name);
    const QColor tint(50, 100, 220);
    // Each icon is drawn at 32 pixels in a tint; partially transparent pixels are left out of the
    // colour check, while every fully opaque pixel must be the tint exactly.
    const QImage icon = Icons::categoryIcon(name, 32, tint);
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.size(), QSize(32, 32));
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    int opaque = 0;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const QRgb pixel = icon.pixel(x, y);
            if (qAlpha(pixel) == 255) {
                ++opaque;
                QCOMPARE(QColor(pixel), tint);
            }
        }
    }
    // More than 20 opaque pixels rules out an icon that comes back blank.
    QVERIFY2(opaque > 20, "the icon draws something");
}

void TestTheme::unknownIconIsNull()
{
    // An unknown name and a known one at size 0 both yield a null image.
    QVERIFY(Icons::categoryIcon(QStringLiteral("no-such-icon"), 32, Qt::red).isNull());
    QVERIFY(Icons::image(QStringLiteral("pictures"), 0).isNull());
}

void TestTheme::appIconHasSizes()
{
    const QIcon icon = Icons::appIcon();
    QVERIFY(!icon.isNull());
    // availableSizes lists the sizes the icon holds, so both the 256 and the 16 pixel versions
    // must be present.
    QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
    QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
}

// Creates the application object QtTest needs and runs every slot of TestTheme.
QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
