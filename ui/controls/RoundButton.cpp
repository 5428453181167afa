/*
 * Draws and drives RoundButton: a band with a central bump, a red disc in it, a green pie over the
 * disc for progress, an inner disc carrying the title, and a FlameButton child laid over the disc.
 * A key press or press() marks the button as clicking and hands the listener a title callback.
 * That callback may be called from any thread; it applies the title and resets progress on the UI
 * thread. Progress runs through RingProgress, which steps m_rate via setRate, and a pulse
 * animation swings the alpha property between 1.0 and 0.6. Painting and placeSpriteView both
 * derive their geometry from contentBaseRect, so they agree on where the disc is.
 */
#include "controls/RoundButton.h"

#include "controls/FlameButton.h"
#include "controls/RoundButtonAccessible.h"
#include "controls/RoundButtonColours.h"
#include "support/Translations.h"
#include "theme/AccentColour.h"
#include "theme/Appearance.h"
#include "theme/Drawing.h"
#include "theme/Palette.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarnwick {

namespace {

constexpr double kPulseHigh = 1.0;
// The pulse swings the disc's opacity between these two values.
constexpr double kPulseLow = 0.6;
constexpr int kPulseMs = 1000;
// The label's designed size in points; it grows with the disc but never shrinks below this.
constexpr double kLabelPointSize = 13.0;

double degrees(double d)
{
    return d * std::numbers::pi / 180.0;
}

} // namespace

RoundButton::RoundButton(QWidget *parent)
    : QWidget(parent)
    , m_title(Translations::localized("Scan"))
    , m_rateController(new RingProgress(this))
{
    // Before anything that tells assistive tools about the button: the first
    // interface they get is the one kept.
    RoundButtonAccessible::install();
    // The widget does not paint its whole rect, so it does not claim opaque painting, and what
    // lies outside the band shows through.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Tab reaches it; a mouse click does not leave a focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(m_title);
    // The flame view is made only after this call, and updateColors guards its use with a null
    // check.
    updateColors();
    m_spriteView = new FlameButton(this);
    // The flame view is placed at once, and resizeEvent and setRate move it again as the size
    // changes.
    placeSpriteView();
}

RoundButton::~RoundButton() = default;

void RoundButton::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    setAccessibleName(title);
    update();
}

void RoundButton::setIsClicking(bool clicking)
{
    if (clicking == m_isClicking)
        return;
    m_isClicking = clicking;
    update();
}

void RoundButton::setRate(double rate)
{
    m_rate = std::clamp(rate, 0.0, 1.0);
    // A hidden button gets its resize event only when shown; the flame must
    // already sit on the disc it will be shown on.
    placeSpriteView();
    // The flame view gets the same clamped rate the pie is drawn with.
    m_spriteView->showProgress(m_rate);
    update();
}

void RoundButton::setAlpha(double alpha)
{
    m_alpha = std::clamp(alpha, 0.0, 1.0);
    update();
}

RingProgress::UpdateCallback RoundButton::updateCallback()
{
    // Through the QPointer, a callback that outlives the button does nothing.
    QPointer<RoundButton> self(this);
    return [self](double value) {
        if (self)
            self->setRate(value);
    };
}

void RoundButton::showProgress(double target, bool fast)
{
    m_rateController->animateTo(fast, target, updateCallback());
}

void RoundButton::completeScan()
{
    // This is a reset request, so if a walk is running it waits for that walk to end before the
    // ring drops to 0.
    showProgress(0.0);
    setIsClicking(false);
}

RoundButton::TitleCallback RoundButton::titleCallback()
{
    QPointer<RoundButton> self(this);
    return [self](const QString &title) {
        auto apply = [self, title] {
            // self is checked when apply runs, after any queueing, not when the callback is
            // called.
            if (!self)
                return;
            self->setTitle(title);
            self->showProgress(0.0);
        };
        // On the UI thread apply runs at once; from any other thread it is queued on the
        // application object, so setTitle always runs on the UI thread.
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            apply();
        else
            QMetaObject::invokeMethod(QCoreApplication::instance(), apply, Qt::QueuedConnection);
    };
}

void RoundButton::press()
{
    setIsClicking(true);
    // With no listener, a press only shows the pressed look.
    if (m_listener)
        m_listener->roundButtonClicked(titleCallback());
}

void RoundButton::release()
{
    showProgress(0.0);
    setIsClicking(false);
}

void RoundButton::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchWindow();
}

void RoundButton::watchWindow()
{
    QWidget *top = window();
    // The filter is installed once per window and moved when the top-level window changes.
    if (top == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = top;
    top->installEventFilter(this);
}

bool RoundButton::eventFilter(QObject *watched, QEvent *event)
{
    // A listener that opens a modal dialog from the press (the folder-access
    // panel) swallows the release; without this the button would stay pressed.
    if (watched == m_watchedWindow && event->type() == QEvent::WindowBlocked && m_isClicking)
        release();
    // The filter only watches; it never consumes the event.
    return QWidget::eventFilter(watched, event);
}

void RoundButton::keyPressEvent(QKeyEvent *event)
{
    const bool activates = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
        || event->key() == Qt::Key_Enter;
    if (!activates) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Auto-repeats and presses while already clicking are ignored, so holding Space presses once.
    if (!event->isAutoRepeat() && !m_isClicking)
        press();
}

void RoundButton::keyReleaseEvent(QKeyEvent *event)
{
    const bool activates = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
        || event->key() == Qt::Key_Enter;
    if (!activates) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    if (!event->isAutoRepeat() && m_isClicking)
        release();
}

void RoundButton::startAnimation()
{
    if (!m_pulse) {
        // The animation is built on the first start and reused; each finished leg starts the next
        // through pulseLegFinished.
        m_pulse = defaultAnimationForKey("alpha");
        m_pulse->setEasingCurve(QEasingCurve::InOutSine);
        connect(m_pulse, &QAbstractAnimation::finished, this, &RoundButton::pulseLegFinished);
    }
    // Any running leg is stopped so the new pulse starts from the current alpha.
    m_pulse->stop();
    m_isAnimating = true;
    pulseLegFinished();
}

void RoundButton::stopAnimation()
{
    m_isAnimating = false;
    if (m_pulse)
        m_pulse->stop();
}

void RoundButton::pulseLegFinished()
{
    if (!m_isAnimating)
        return;
    // Each leg heads for the far end from wherever the opacity now is, so the
    // pulse also starts from the resting 0.8.
    m_pulse->setStartValue(m_alpha);
    // Above 0.6 it heads down to 0.6, otherwise up to 1.0, so from 0.8 the legs go to 0.6, 1.0,
    // 0.6 and so on.
    m_pulse->setEndValue(m_alpha > kPulseLow ? kPulseLow : kPulseHigh);
    m_pulse->start();
}

QPropertyAnimation *RoundButton::defaultAnimationForKey(const QByteArray &key)
{
    // Only the "alpha" key gets an animation; any other key gives null.
    if (key != "alpha")
        return nullptr;
    auto *animation = new QPropertyAnimation(this, "alpha", this);
    // Each leg takes one second, so a full swing takes two.
    animation->setDuration(kPulseMs);
    return animation;
}

QSize RoundButton::sizeHint() const
{
    return QSize(320, 180);
}

QSize RoundButton::minimumSizeHint() const
{
    return QSize(120, 70);
}

QRectF RoundButton::baseRect(const QSizeF &size)
{
    // The band overhangs each side by 2 and sits 2 lower. Size 320 by 180 gives x from -2 to 322
    // and y from 4 to 180.
    return QRectF(QPointF(0, 0), size).adjusted(-2, 2, 2, -2).translated(0, 2);
}

QRectF RoundButton::contentBaseRect(const QSizeF &size)
{
    // The disc is the band height less 20 and the flame layer reaches disc/7.6
    // past it, 10 of which the band already leaves free: solve for the room.
    const double room = std::max(0.0, std::floor((size.height() - 96.0) / 9.6));
    return baseRect(QSizeF(size.width(), size.height() - 2 * room)).translated(0, room);
}

double RoundButton::bumpRadius(const QRectF &base)
{
    return (base.height() - 8) / 2;
}

QRectF RoundButton::discRect(const QRectF &base)
{
    // The disc's diameter is the base height less 20, centred on the base; a base 160 high gives a
    // disc of 140.
    const double radius = std::max(0.0, (base.height() - 12 - 8) / 2);
    QRectF disc(0, 0, 2 * radius, 2 * radius);
    disc.moveCenter(base.center());
    return disc;
}

QRectF RoundButton::innerDiscRect(const QRectF &disc)
{
    // A disc under 20 across gets an empty inner rect at its centre instead of an inverted one.
    if (disc.width() < 20 || disc.height() < 20)
        return QRectF(disc.center(), QSizeF(0, 0));
    return disc.adjusted(10, 10, -10, -10);
}

double RoundButton::flameMargin(const QRectF &disc)
{
    // A disc of 140 gives round(18.42) = 18, and any disc gets at least 4.
    return std::max(4.0, std::round(disc.height() / 7.6));
}

QRectF RoundButton::flameLayerRect(const QRectF &disc)
{
    const double m = flameMargin(disc);
    return disc.adjusted(-m, -m, m, m);
}

double RoundButton::flameScale(const QRectF &disc)
{
    // The scale stays 0.6 up to a 76 px disc and then grows with it; 140 gives about 1.105.
    return 0.6 * std::max(1.0, disc.height() / 76.0);
}

QRectF RoundButton::clickRect(const QRectF &disc)
{
    return disc.adjusted(8, 8, -8, -8);
}

double RoundButton::flameRadius(const QRectF &disc)
{
    // A disc of 140 gives 65.
    return (disc.height() - 2) / 2 - 4;
}

void RoundButton::placeSpriteView()
{
    const QRectF disc = discRect(contentBaseRect(size()));
    const QRect layer = flameLayerRect(disc).toRect();
    // This runs on every setRate, so geometry and disc are set only when they differ.
    if (m_spriteView->geometry() != layer)
        m_spriteView->setGeometry(layer);
    // The offset comes from the rounded layer rect, so the disc keeps its exact place in the
    // button even when toRect moves the layer by a fraction.
    const QRectF discInLayer = disc.translated(-QPointF(layer.topLeft()));
    if (m_spriteView->disc() != discInLayer)
        m_spriteView->setDisc(discInLayer);
}

QPointF RoundButton::rimPoint(const QPointF &centre, double radius, double rate)
{
    // Rate 0 is 12 o'clock and the point moves clockwise; 0.25 gives 3 o'clock.
    const double angle = 2.0 * std::numbers::pi * rate;
    return centre + QPointF(radius * std::sin(angle), -radius * std::cos(angle));
}

int RoundButton::pieSpanAngle(double rate)
{
    // QPainter angles are sixteenths of a degree with counter-clockwise positive, so the minus
    // makes the pie grow clockwise. Rate 0.5 gives -2880.
    return -static_cast<int>(std::lround(std::clamp(rate, 0.0, 1.0) * 360.0 * 16.0));
}

QPainterPath RoundButton::bandPath(const QRectF &base)
{
    const double r = bumpRadius(base);
    const QPointF c = base.center();
    // The side circles sit 2r·cos30° left and right of centre and r higher, so their centres lie
    // 2r from the middle one and each touches it.
    const double dx = 2 * r * std::cos(degrees(30));
    auto circle = [r](const QPointF &centre) { return QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r); };

    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.moveTo(base.left(), base.bottom());
    path.lineTo(base.left(), c.y());
    // Angles run counter-clockwise on screen, 90 at 12 o'clock.
    path.arcTo(circle(QPointF(c.x() - dx, c.y() - r)), 270, 60);
    // The middle circle runs from 150 through 90 to 30 degrees, tracing the top of the bump.
    path.arcTo(circle(c), 150, -120);
    path.arcTo(circle(QPointF(c.x() + dx, c.y() - r)), 210, 60);
    path.lineTo(base.right(), c.y());
    path.lineTo(base.right(), base.bottom());
    path.closeSubpath();
    return path;
}

QColor RoundButton::lineColorFor(const QWidget *widget)
{
    // A null widget falls back to a default-constructed palette.
    const QPalette palette = widget ? widget->palette() : QPalette();
    return Palette::colourFor(Palette::Surface::ScanButtonOutline, Appearance::isDarkUI(widget), palette);
}

QColor RoundButton::bgColorFor(const QWidget *widget)
{
    const QPalette palette = widget ? widget->palette() : QPalette();
    return Palette::colourFor(Palette::Surface::ScanButtonBackground, Appearance::isDarkUI(widget), palette);
}

QColor RoundButton::pressedColorFor(const QWidget *widget)
{
    // The system blue, deepened until the white title reads on it.
    return Palette::readableOn(Palette::systemBlueColor(Appearance::isDarkUI(widget)), Qt::white);
}

QColor RoundButton::titleColorFor(const QWidget *widget, bool pressed)
{
    if (pressed)
        return Qt::white;
    const QPalette palette = widget ? widget->palette() : QPalette();
    // The window text colour is adjusted until it reads on the band's background.
    return Palette::readableOn(palette.color(QPalette::WindowText), bgColorFor(widget));
}

void RoundButton::updateColors()
{
    m_lineColor = lineColorFor(this);
    m_bgColor = bgColorFor(this);
    // The flame view reads its colours separately, so it is told to refresh them.
    if (m_spriteView)
        m_spriteView->refreshColors();
    update();
}

void RoundButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSpriteView();
}

void RoundButton::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The enabled state changes the fade, so it needs a repaint. A new parent while visible may
    // mean a new window, whose WindowBlocked must be watched instead.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        updateColors();
    else if (event->type() == QEvent::EnabledChange)
        update();
    else if (event->type() == QEvent::ParentChange && isVisible())
        watchWindow();
}

void RoundButton::paintEvent(QPaintEvent *)
{
    const bool dark = Appearance::isDarkUI(this);
    const QRectF base = contentBaseRect(size());
    const QRectF disc = discRect(base);
    const QRectF inner = innerDiscRect(disc);
    const QPen outline(m_lineColor, 1.0);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Off, it reads as off: faded, as the desktop's own buttons fade.
    if (!isEnabled())
        painter.setOpacity(0.45);

    painter.save();
    painter.setPen(outline);
    painter.setBrush(m_bgColor);
    painter.drawPath(bandPath(base));
    painter.restore();

    QColor red = RoundButtonColours::discRed();
    // m_alpha is what the pulse animates.
    red.setAlphaF(static_cast<float>(m_alpha));
    painter.setPen(Qt::NoPen);
    painter.setBrush(red);
    painter.drawEllipse(disc);

    if (m_rate > 0.0) {
        const double radius = disc.height() / 2;
        // discRect centres the disc on the base, so the pie covers exactly the disc.
        const QRectF pie(base.center().x() - radius, base.center().y() - radius, 2 * radius, 2 * radius);
        painter.setBrush(Palette::systemGreenColor(dark));
        painter.drawPie(pie, pieStartAngle(), pieSpanAngle(m_rate));
    }

    painter.setPen(outline);
    // While clicking, the inner disc takes the deepened blue so the white title reads on it.
    painter.setBrush(m_isClicking ? pressedColorFor(this) : m_bgColor);
    painter.drawEllipse(inner);

    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(disc);

    if (hasFocus()) {
        painter.setPen(QPen(AccentColour::projectColor(this), 2.0));
        // The focus ring sits 3 px outside the disc.
        painter.drawEllipse(disc.adjusted(-3, -3, 3, 3));
    }

    const QFont widgetFont = this->font();
    // Sizing and eliding are redone only when the inner disc, the title or the widget font
    // changes; otherwise the cached label is drawn.
    if (m_label.innerHeight != inner.height() || m_label.innerWidth != inner.width() || m_label.title != m_title
        || m_label.base != widgetFont) {
        // The label grows with the disc, never below its designed size.
        // The widget's own font (the application's), so the desktop's family and
        // its fallback for Chinese glyphs apply; only the size follows the disc.
        QFont font = Drawing::designFont(widgetFont, kLabelPointSize);
        const double pixels = QFontInfo(font).pixelSize();
        // The target is 19% of the inner height: an inner disc of 120 wants 22.8 px. A design font
        // already larger than that is kept.
        const double wanted = inner.height() * 0.19;
        if (pixels > 0 && wanted > pixels) {
            // A point-sized font is scaled by the pixel ratio, and a pixel-sized one is set
            // directly.
            if (font.pointSizeF() > 0)
                font.setPointSizeF(font.pointSizeF() * wanted / pixels);
            else
                font.setPixelSize(static_cast<int>(std::round(wanted)));
        }
        const QFontMetricsF metrics(font);
        // The title is elided to fit the inner width less 8.
        m_label.text = metrics.elidedText(m_title, Qt::ElideRight, std::max(0.0, inner.width() - 8));
        m_label.size = metrics.size(Qt::TextSingleLine, m_label.text);
        m_label.font = font;
        m_label.base = widgetFont;
        m_label.title = m_title;
        m_label.innerHeight = inner.height();
        m_label.innerWidth = inner.width();
    }
    painter.setFont(m_label.font);
    painter.setPen(titleColorFor(this, m_isClicking));
    const QString &text = m_label.text;
    QRectF label(QPointF(0, 0), m_label.size);
    label.moveCenter(base.center());
    // The text rect is the measured size widened by 10 and 2 and centred on the base, so
    // AlignCenter keeps the title on the disc's centre.
    painter.drawText(label.adjusted(-10, -2, 10, 2), Qt::AlignCenter, text);
}

} // namespace tarnwick
