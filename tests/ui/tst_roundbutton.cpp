/*
 * Tests RoundButton, a scan button drawn as a disc over a band, with a progress ring, a pressed
 * state, and a flame layer (a FlameButton reached as spriteView) whose arm follows the ring. The
 * static geometry helpers are checked as a chain: baseRect comes from the widget size, bumpRadius
 * and discRect come from the base, and the inner, click and flame values come from the disc.
 * Interaction tests press through the mouse, keys, window blocking and accessibility. They check
 * that a RoundButtonListener hears each click once and gets a title callback that sets the title
 * and resets the rate. Painting tests render at device pixel ratio 2 and sample pixel colours.
 */
#include "controls/FlameButton.h"
#include "controls/RoundButton.h"
#include "controls/RoundButtonColours.h"

#include <QAccessible>
#include <QImage>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QtTest>

using namespace tarnwick;

namespace {

// Counts clicks and keeps the latest title callback, so a test can answer the click later the way
// the application would.
class RecordingListener : public RoundButtonListener
{
public:
    void roundButtonClicked(TitleCallback callBack) override
    {
        ++clicks;
        // Each click replaces the kept callback.
        callback = std::move(callBack);
    }
    int clicks = 0;
    TitleCallback callback;
};

QPalette makePalette(bool dark)
{
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(30, 30, 32) : QColor(236, 236, 236));
    palette.setColor(QPalette::WindowText, dark ? QColor(232, 232, 232) : QColor(20, 20, 20));
    return palette;
}

// Builds a left-button event at pos in target's coordinates. On release the button state is
// NoButton, as after a real release. sendEvent delivers it at once, so the effect can be checked
// on the next line.
void sendMouse(QWidget *target, QEvent::Type type, const QPointF &pos)
{
    QMouseEvent event(type, pos, target->mapToGlobal(pos), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Ticks the controller by hand until its walk ends. The guard stops after 1000 ticks, so a walk
// that never ends fails the check instead of hanging.
void drain(RingProgress *controller)
{
    for (int guard = 0; controller->isWalking() && guard < 1000; ++guard)
        controller->tick();
}

// Compares RGB only, allowing 2 per channel for antialiasing and rounding. Alpha is ignored.
bool sameColour(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
        && std::abs(a.blue() - b.blue()) <= 2;
}

// The image is twice the widget size with device pixel ratio 2, so a logical point p is read at
// pixel p * 2.
QImage render(RoundButton &div)
{
    QImage image(div.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2.0);
    image.fill(Qt::transparent);
    div.render(&image);
    return image;
}

} // namespace

class TestRoundButton : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data();
    void geometry();
    void rimPoint_data();
    void rimPoint();
    void flameLayerStaysInsideTheWidget_data();
    void flameLayerStaysInsideTheWidget();
    void bandRisesAroundDisc();

    void clickCallsListenerWithTitleCallback();
    void titleCallbackResetsAfterRunningWalk();
    void clickOutsideInnerSquareIsIgnored();
    void clickWithoutListenerOnlyPresses();
    void modalDialogFromPressEndsPress();
    void titleCallbackOutlivesButton();
    void completeScan();
    void keyboardActivates_data();
    void keyboardActivates();
    void titleCallbackFromWorkerThread();
    void assistiveToolsSeeAButtonTheyCanPress();

    void paint_data();
    void paint();
    void paletteChangeRecomputesColours();
    void flameFollowsRate();
    void pulse();
    void snapshots();
};

void TestRoundButton::geometry_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRectF>("base");
    QTest::addColumn<double>("bump");
    QTest::addColumn<QRectF>("disc");
    QTest::addColumn<QRectF>("inner");
    QTest::addColumn<QRectF>("click");
    QTest::addColumn<double>("flame");
    QTest::addColumn<double>("margin");
    QTest::addColumn<double>("flameScale");

    // For 200 x 100 the base reaches 2 px past each side and starts 4 px down. The disc is 76
    // square, centred at x 100 (62 + 38). The inner disc is inset 10 and the click square 8. The
    // flame scale grows with the disc: 0.6 at 76, and 0.6 * 136 / 76 at 136.
    QTest::newRow("200x100") << QSize(200, 100) << QRectF(-2, 4, 204, 96) << 44.0 << QRectF(62, 14, 76, 76)
                             << QRectF(72, 24, 56, 56) << QRectF(70, 22, 60, 60) << 33.0 << 10.0 << 0.6;
    QTest::newRow("300x160") << QSize(300, 160) << QRectF(-2, 4, 304, 156) << 74.0 << QRectF(82, 14, 136, 136)
                             << QRectF(92, 24, 116, 116) << QRectF(90, 22, 120, 120) << 63.0 << 18.0
                             << 0.6 * 136 / 76;
    // In a 40 x 20 widget the disc collapses to a point at (20, 12). The helpers do not clamp: the
    // click rectangle is -16 wide and the flame radius is -5.
    QTest::newRow("too small for a disc") << QSize(40, 20) << QRectF(-2, 4, 44, 16) << 4.0 << QRectF(20, 12, 0, 0)
                                          << QRectF(20, 12, 0, 0) << QRectF(28, 20, -16, -16) << -5.0 << 4.0 << 0.6;
}

void TestRoundButton::geometry()
{
    QFETCH(QSize, size);
    QFETCH(QRectF, base);
    QFETCH(double, bump);
    QFETCH(QRectF, disc);
    QFETCH(QRectF, inner);
    QFETCH(QRectF, click);
    QFETCH(double, flame);
    QFETCH(double, margin);
    QFETCH(double, flameScale);

    QCOMPARE(RoundButton::baseRect(size), base);
    QCOMPARE(RoundButton::bumpRadius(base), bump);
    QCOMPARE(RoundButton::discRect(base), disc);
    QCOMPARE(RoundButton::innerDiscRect(disc), inner);
    QCOMPARE(RoundButton::clickRect(disc), click);
    QCOMPARE(RoundButton::flameRadius(disc), flame);
    QCOMPARE(RoundButton::flameMargin(disc), margin);
    QCOMPARE(RoundButton::flameScale(disc), flameScale);

    // The layout is checked on a shown widget. The flame layer is the disc, placed within
    // contentBaseRect, grown by flameMargin on every side. Inside its own coordinates the layer
    // draws the disc at (m, m).
    RoundButton div;
    div.resize(size);
    div.show();
    // The flame layer leaves room round the disc for the flame's tongue; in a
    // tall widget the disc keeps clear of the edges so the layer fits.
    const QRectF placed = RoundButton::discRect(RoundButton::contentBaseRect(size));
    const double m = RoundButton::flameMargin(placed);
    QCOMPARE(QRectF(div.spriteView()->geometry()), placed.adjusted(-m, -m, m, m));
    QCOMPARE(div.spriteView()->disc(), QRectF(QPointF(m, m), placed.size()));
}

void TestRoundButton::rimPoint_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("span");

    // Centre (100, 52), radius 33: the 200 x 100 button.
    QTest::newRow("0: 12 o'clock") << 0.0 << QPointF(100, 19) << 0;
    // The rate runs clockwise from 12 o'clock on screen, where y grows downwards, so 0.25 gives
    // (100 + 33, 52). Pie angles are in sixteenths of a degree and negative for clockwise,
    // starting from 90 * 16, as QPainter::drawPie takes them.
    QTest::newRow("0.25: 3 o'clock") << 0.25 << QPointF(133, 52) << -90 * 16;
    QTest::newRow("0.5: 6 o'clock") << 0.5 << QPointF(100, 85) << -180 * 16;
    QTest::newRow("0.75: 9 o'clock") << 0.75 << QPointF(67, 52) << -270 * 16;
    QTest::newRow("1: full circle") << 1.0 << QPointF(100, 19) << -360 * 16;
    // Only the span is clamped to a full turn. The rim point is not clamped, so rate 1.5 lands at
    // 6 o'clock.
    QTest::newRow("above 1 is a full circle") << 1.5 << QPointF(100, 85) << -360 * 16;
}

void TestRoundButton::rimPoint()
{
    QFETCH(double, rate);
    QFETCH(QPointF, point);
    QFETCH(int, span);
    const QPointF p = RoundButton::rimPoint(QPointF(100, 52), 33, rate);
    // The point is printed on failure, since a distance alone would not show which way it is off.
    QVERIFY2(QLineF(p, point).length() < 1e-9, qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    QCOMPARE(RoundButton::pieStartAngle(), 90 * 16);
    QCOMPARE(RoundButton::pieSpanAngle(rate), span);
}

void TestRoundButton::flameLayerStaysInsideTheWidget_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("design size") << QSize(320, 180);
    QTest::newRow("home view") << QSize(400, 300);
    QTest::newRow("tall") << QSize(500, 520);
    QTest::newRow("small") << QSize(120, 70);
}

void TestRoundButton::flameLayerStaysInsideTheWidget()
{
    QFETCH(QSize, size);
    const QRectF layer = RoundButton::flameLayerRect(RoundButton::discRect(RoundButton::contentBaseRect(size)));
    // At every size the flame layer (the disc grown by its margin) must fit the widget's height,
    // with 1.5 px of slack for rounding.
    QVERIFY2(layer.top() >= -1.5 && layer.bottom() <= size.height() + 1.5,
             qPrintable(QStringLiteral("%1..%2 in %3").arg(layer.top()).arg(layer.bottom()).arg(size.height())));
    // The room is taken only where the flame needs it: the disc still fills most of the height.
    QVERIFY(RoundButton::discRect(RoundButton::contentBaseRect(size)).height() >= 0.6 * (size.height() - 20));
}

void TestRoundButton::bandRisesAroundDisc()
{
    const QRectF base = RoundButton::baseRect(QSize(200, 100));
    const QPainterPath band = RoundButton::bandPath(base);
    const QRectF box = band.boundingRect();
    // Lower half plus a bump of radius 44 over the centre (100, 52).
    QVERIFY(std::abs(box.top() - (52 - 44)) < 0.01);
    QVERIFY(std::abs(box.bottom() - base.bottom()) < 0.01);
    QVERIFY(band.contains(QPointF(100, 12))); // inside the bump
    QVERIFY(band.contains(QPointF(10, 70))); // lower half
    QVERIFY(!band.contains(QPointF(10, 40))); // upper half, away from the bump
    // This point is about (23.8, 22): 30 above the centre and 2 * 44 * cos 30° to its left. It
    // must fall outside the band.
    QVERIFY(!band.contains(QPointF(100 - 2 * 44 * std::cos(M_PI / 6), 52 - 30))); // inside a fillet's hollow
}

void TestRoundButton::clickCallsListenerWithTitleCallback()
{
    RoundButton div;
    div.resize(200, 100);
    div.show();
    RecordingListener listener;
    div.setListener(&listener);
    div.showProgress(0.4);
    // Draining lets the rate walk up to 0.4 before the click. The title callback must then zero
    // both the shown rate and the controller's current value.
    drain(div.rateController());
    QVERIFY(div.rate() > 0.3);

    // (48, 48) is the centre of the 96 x 96 flame layer, inside the click square. The press alone
    // calls the listener; the release later adds no click.
    sendMouse(div.spriteView(), QEvent::MouseButtonPress, QPointF(48, 48));
    QCOMPARE(listener.clicks, 1);
    QVERIFY(div.isClicking());
    QVERIFY(listener.callback);

    // Called on the UI thread, the callback takes effect before it returns, so plain QCOMPARE is
    // enough here.
    listener.callback(QStringLiteral("Stop"));
    QCOMPARE(div.title(), QStringLiteral("Stop"));
    QCOMPARE(div.rate(), 0.0);
    QCOMPARE(div.rateController()->current(), 0.0);

    sendMouse(div.spriteView(), QEvent::MouseButtonRelease, QPointF(48, 48));
    QVERIFY(!div.isClicking());
    QCOMPARE(listener.clicks, 1);
}

void TestRoundButton::titleCallbackResetsAfterRunningWalk()
{
    RoundButton div;
    div.resize(200, 100);
    div.showProgress(0.4);
    // The widget is never shown and nothing ticks the controller, so the walk from showProgress is
    // still running when the callback comes.
    QVERIFY(div.rateController()->isWalking());
    div.titleCallback()(QStringLiteral("Scan"));
    QCOMPARE(div.title(), QStringLiteral("Scan"));
    QVERIFY(div.rate() > 0.0); // the reset waits for the walk
    drain(div.rateController());
    QCOMPARE(div.rate(), 0.0);
}

void TestRoundButton::clickOutsideInnerSquareIsIgnored()
{
    RoundButton div;
    div.resize(200, 100);
    div.show();
    RecordingListener listener;
    div.setListener(&listener);
    // (16, 16) is inside the flame layer but outside the click square, so the press neither counts
    // nor sets isClicking.
    sendMouse(div.spriteView(), QEvent::MouseButtonPress, QPointF(16, 16));
    QCOMPARE(listener.clicks, 0);
    QVERIFY(!div.isClicking());
}

void TestRoundButton::clickWithoutListenerOnlyPresses()
{
    RoundButton div;
    div.resize(200, 100);
    div.show();
    const QString title = div.title();
    // With no listener a press still shows the pressed state. The release then leaves the title
    // and rate as they were.
    sendMouse(div.spriteView(), QEvent::MouseButtonPress, QPointF(48, 48));
    QVERIFY(div.isClicking());
    sendMouse(div.spriteView(), QEvent::MouseButtonRelease, QPointF(48, 48));
    QVERIFY(!div.isClicking());
    QCOMPARE(div.title(), title);
    QCOMPARE(div.rate(), 0.0);
}

void TestRoundButton::modalDialogFromPressEndsPress()
{
    QWidget host;
    // The button is a child of host, so the WindowBlocked event is sent to its window. isClicking
    // must clear even though no release arrives.
    auto *div = new RoundButton(&host);
    div->resize(200, 100);
    host.show();
    RecordingListener listener;
    div->setListener(&listener);
    sendMouse(div->spriteView(), QEvent::MouseButtonPress, QPointF(48, 48));
    QVERIFY(div->isClicking());
    // The listener's dialog blocks the window; the release goes to the dialog.
    QEvent blocked(QEvent::WindowBlocked);
    QCoreApplication::sendEvent(&host, &blocked);
    QVERIFY(!div->isClicking());
    QCOMPARE(listener.clicks, 1);
}

void TestRoundButton::titleCallbackOutlivesButton()
{
    RoundButtonListener::TitleCallback callback;
    {
        RoundButton div;
        callback = div.titleCallback();
    }
    // The check passes if this call returns. QVERIFY(true) only records that the line was reached.
    callback(QStringLiteral("Scan")); // must not touch the destroyed button
    QVERIFY(true);
}

void TestRoundButton::completeScan()
{
    RoundButton div;
    div.resize(200, 100);
    div.setIsClicking(true);
    div.showProgress(1.0);
    drain(div.rateController());
    QVERIFY(div.rate() > 0.9);
    // completeScan clears the rate and the pressed state together, even with the ring full and the
    // button held.
    div.completeScan();
    QCOMPARE(div.rate(), 0.0);
    QVERIFY(!div.isClicking());
}

void TestRoundButton::keyboardActivates_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("clicks");

    QTest::newRow("space") << int(Qt::Key_Space) << 1;
    QTest::newRow("return") << int(Qt::Key_Return) << 1;
    QTest::newRow("enter") << int(Qt::Key_Enter) << 1;
    QTest::newRow("another key") << int(Qt::Key_A) << 0;
}

void TestRoundButton::keyboardActivates()
{
    QFETCH(int, key);
    QFETCH(int, clicks);

    RoundButton div;
    RecordingListener listener;
    div.setListener(&listener);
    // The second event has autorepeat set. Only Space, Return and Enter click, and a repeat adds
    // no click. The pressed state lasts until the key's release.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&div, &press);
    QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(&div, &repeat); // held down: still one click
    QCOMPARE(listener.clicks, clicks);
    QCOMPARE(div.isClicking(), clicks > 0);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&div, &release);
    QVERIFY(!div.isClicking());
}

void TestRoundButton::assistiveToolsSeeAButtonTheyCanPress()
{
    RoundButton div;
    RecordingListener listener;
    div.setListener(&listener);
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(&div);
    QVERIFY(button);
    // The role is Button and the accessible name is the title, which is "Scan" for a new button.
    QCOMPARE(button->role(), QAccessible::Button);
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Scan"));
    QVERIFY(button->actionInterface());
    QVERIFY(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    // Their press is a click: the listener hears it once and the button lets go.
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(listener.clicks, 1);
    QVERIFY(!div.isClicking());
    // The new title is the name read out; the fill is told as a share.
    listener.callback(QStringLiteral("Stop"));
    // QTRY_COMPARE lets events run until the accessible name matches, up to its default timeout.
    QTRY_COMPARE(button->text(QAccessible::Name), QStringLiteral("Stop"));
    div.setRate(0.42);
    // The description starts with the rate as a whole percentage: 0.42 reads as 42.
    QVERIFY(button->text(QAccessible::Description).startsWith(QStringLiteral("42")));

    // A disabled button offers no press.
    div.setEnabled(false);
    // Disabling removes the press action. Calling doAction anyway leaves the count at 1.
    QVERIFY(!button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(listener.clicks, 1);
}

void TestRoundButton::titleCallbackFromWorkerThread()
{
    RoundButton div;
    const RoundButtonListener::TitleCallback callback = div.titleCallback();
    // The callback is copied into the thread's lambda and called there. The title changes only
    // once the UI thread's events run, which QTRY_COMPARE does while it waits.
    QScopedPointer<QThread> worker(QThread::create([callback] { callback(QStringLiteral("Stop")); }));
    worker->start();
    QVERIFY(worker->wait());
    QTRY_COMPARE(div.title(), QStringLiteral("Stop")); // arrives on the UI thread
}

void TestRoundButton::paint_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<double>("rate");
    QTest::addColumn<bool>("clicking");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("expected");

    // Sample points on the 200 x 100 button. (10, 90) is low in the band and (10, 20) is above it.
    // top, right and left lie on the rim, radius 33 round (100, 52). inner is inside the inner
    // disc (72, 24, 56, 56).
    const QPoint band(10, 90), above(10, 20), top(100, 19), right(133, 52), left(67, 52), inner(100, 76);
    for (bool dark : {false, true}) {
        const QString theme = dark ? QStringLiteral("dark ") : QStringLiteral("light ");
        // Prefixes each row name with the theme, so the 14 rows keep unique names.
        auto row = [&](const char *name) -> QTestData & { return QTest::newRow(qPrintable(theme + QLatin1String(name))); };
        row("band takes the background") << dark << 0.0 << false << band << "bg";
        row("above the band is the window") << dark << 0.0 << false << above << "window";
        row("idle ring is red") << dark << 0.0 << false << top << "red";
        row("idle inner disc") << dark << 0.0 << false << inner << "bg";
        // At 0.4 the ring is expected green through 3 o'clock (0.25) and still red at 9 o'clock
        // (0.75).
        row("ring at 0.4 is green at 3 o'clock") << dark << 0.4 << false << right << "green";
        row("ring at 0.4 is red at 9 o'clock") << dark << 0.4 << false << left << "red";
        row("pressed inner disc is blue") << dark << 0.0 << true << inner << "blue";
    }
}

void TestRoundButton::paint()
{
    QFETCH(bool, dark);
    QFETCH(double, rate);
    QFETCH(bool, clicking);
    QFETCH(QPoint, point);
    QFETCH(QString, expected);

    RoundButton div;
    div.setPalette(makePalette(dark));
    div.resize(200, 100);
    div.setRate(rate);
    div.setIsClicking(clicking);
    // The logical point is doubled to read the 2x image.
    const QColor pixel = render(div).pixelColor(point * 2);

    // Each expectation is a colour source. bg is the button's own bgColor and window is the
    // palette's Window. red and green are loose channel bounds. blue is exactly pressedColorFor.
    if (expected == QLatin1String("bg"))
        QVERIFY2(sameColour(pixel, div.bgColor()), qPrintable(pixel.name()));
    else if (expected == QLatin1String("window"))
        QVERIFY2(sameColour(pixel, makePalette(dark).color(QPalette::Window)), qPrintable(pixel.name()));
    else if (expected == QLatin1String("red"))
        QVERIFY2(pixel.red() > 180 && pixel.green() < 130 && pixel.blue() < 130, qPrintable(pixel.name()));
    else if (expected == QLatin1String("green"))
        QVERIFY2(pixel.green() > 150 && pixel.red() < 120, qPrintable(pixel.name()));
    else if (expected == QLatin1String("blue"))
        QVERIFY2(sameColour(pixel, RoundButton::pressedColorFor(&div)), qPrintable(pixel.name()));
    else
        QFAIL("unknown expectation");
}

void TestRoundButton::paletteChangeRecomputesColours()
{
    RoundButton div;
    div.setPalette(makePalette(false));
    // bgColor follows the palette's Base role and lineColor its Mid role. Both are recomputed on
    // each setPalette; lightLine checks the value held before the change.
    QCOMPARE(div.bgColor(), makePalette(false).color(QPalette::Base));
    const QColor lightLine = div.lineColor();

    div.setPalette(makePalette(true));
    QCOMPARE(div.bgColor(), makePalette(true).color(QPalette::Base));
    QCOMPARE(div.lineColor(), makePalette(true).color(QPalette::Mid));
    QCOMPARE(lightLine, makePalette(false).color(QPalette::Mid));
}

void TestRoundButton::flameFollowsRate()
{
    RoundButton div;
    div.resize(200, 100);
    div.show();
    FlameButton *flame = div.spriteView();
    // In the flame layer (96 x 96), the centre is (48, 48) and the arm 33 long.
    QCOMPARE(flame->armPosition(), QPointF(48, 15));
    QVERIFY(!flame->emitter().isEmitting());
    QVERIFY(!flame->isAnimating()); // idle: no frames at all

    // Rate 0.25 moves the arm from (48, 15) at 12 o'clock to (48 + 33, 48), and starts the emitter
    // and the frames.
    div.setRate(0.25);
    QVERIFY(QLineF(flame->armPosition(), QPointF(81, 48)).length() < 1e-9);
    QVERIFY(flame->emitter().isEmitting());
    QVERIFY(flame->isAnimating());
    // advanceFlame steps the emitter by 0.3 s by hand, without waiting for frames.
    flame->advanceFlame(0.3);
    QVERIFY(!flame->emitter().particles().isEmpty());
    for (const auto &p : flame->emitter().particles())
        QVERIFY(QLineF(p.position, QPointF(81, 48)).length() < 20); // a small flame, near its arm

    // Frames stop while hidden and resume on show, while the emitter keeps its state.
    div.hide();
    QVERIFY(!flame->isAnimating());
    div.show();
    QVERIFY(flame->isAnimating());

    div.setRate(0.0);
    flame->advanceFlame(1.0); // longer than any particle lives
    // At rate 0 emission stops, and after 1 s no particle is left, so the emitter is idle.
    QVERIFY(flame->emitter().isIdle());
}

void TestRoundButton::pulse()
{
    RoundButton div;
    // alpha rests at 0.8. Only alpha has a default animation, 1000 ms long; title has none.
    QCOMPARE(div.alpha(), 0.8);
    QVERIFY(!div.defaultAnimationForKey("title"));
    QPropertyAnimation *animation = div.defaultAnimationForKey("alpha");
    QVERIFY(animation);
    QCOMPARE(animation->duration(), 1000);
    QCOMPARE(animation->propertyName(), QByteArray("alpha"));

    div.startAnimation();
    QVERIFY(div.isAnimating());
    // The running leg is taken as the last QPropertyAnimation child.
    auto *leg = div.findChildren<QPropertyAnimation *>().constLast();
    QCOMPARE(leg->state(), QAbstractAnimation::Running);
    QCOMPARE(leg->endValue().toDouble(), 0.6); // from the resting 0.8 it heads down first
    // Jumping to the full duration ends the leg at once. The same animation object is then aimed
    // back up at 1.0.
    leg->setCurrentTime(1000); // the leg ends; the next heads back up
    QCOMPARE(div.alpha(), 0.6);
    QCOMPARE(leg->endValue().toDouble(), 1.0);
    div.stopAnimation();
    QVERIFY(!div.isAnimating());
    QCOMPARE(leg->state(), QAbstractAnimation::Stopped);
}

// Pictures to look at, written only when TW_RENDER_DIR names a folder.
void TestRoundButton::snapshots()
{
    const QString dir = qEnvironmentVariable("TW_RENDER_DIR");
    if (dir.isEmpty())
        QSKIP("TW_RENDER_DIR not set");
    for (bool dark : {false, true}) {
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        QWidget host;
        host.setPalette(makePalette(dark));
        host.setAutoFillBackground(true);
        host.resize(980, 240);
        auto *idle = new RoundButton(&host);
        idle->setGeometry(10, 20, 320, 180);
        auto *busy = new RoundButton(&host);
        busy->setGeometry(330, 20, 320, 180);
        busy->setTitle(QStringLiteral("Stop"));
        host.show();
        // Twenty-one steps of 0.005, each advancing the flame 0.03 s, so particles have built up
        // along the way.
        for (int step = 0; step <= 20; ++step) { // the ring walking from 0.30 to 0.40
            busy->setRate(0.30 + step * 0.005);
            busy->spriteView()->advanceFlame(0.03);
        }
        QImage image(host.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2.0);
        host.render(&image);
        QVERIFY(image.save(dir + QStringLiteral("/scanbutton-%1.png").arg(theme)));

        auto *small = new RoundButton(&host);
        small->setGeometry(0, 0, 200, 100);
        small->show();
        small->setIsClicking(true);
        small->setRate(0.25);
        small->spriteView()->advanceFlame(0.6);
        QImage pressed(QSize(200, 100) * 2, QImage::Format_ARGB32_Premultiplied);
        pressed.setDevicePixelRatio(2.0);
        // Filled with the window colour because the small button is rendered alone, without the
        // host's background.
        pressed.fill(makePalette(dark).color(QPalette::Window));
        small->render(&pressed);
        QVERIFY(pressed.save(dir + QStringLiteral("/scanbutton-pressed-%1.png").arg(theme)));
    }
}

QTEST_MAIN(TestRoundButton)
#include "tst_roundbutton.moc"
