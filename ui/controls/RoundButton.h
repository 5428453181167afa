#pragma once

#include "controls/RingProgress.h"
#include "controls/RoundButtonListener.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

class QPropertyAnimation;

namespace tarnwick {

class FlameButton;

// The big round button of the home and results views: a red disc with a
// label, a progress ring that walks towards the real progress, and a flame
// that rides the ring's tip (the FlameButton child, which also takes the
// clicks). Clicks go to the listener. Owned by the view that shows it; UI
// thread only.
//
// Driving it:
//   setListener(d)          d->roundButtonClicked(titleCallback()) on a click
//                           (mouse on the disc, or Space/Enter with focus)
//   showProgress(r)       ring walks to r (fast step; slow for deletions)
//   completeScan()          ring back to 0 after the running walk, not pressed
//   titleCallback()         the callback a click hands out, for callers that
//                           start the same work without a click
class RoundButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(double rate READ rate WRITE setRate)
    Q_PROPERTY(double alpha READ alpha WRITE setAlpha)

public:
    using TitleCallback = RoundButtonListener::TitleCallback;

    explicit RoundButton(QWidget *parent = nullptr);
    ~RoundButton() override;

    // Not owned; the listener must outlive the button or be cleared first.
    RoundButtonListener *listener() const { return m_listener; }
    void setListener(RoundButtonListener *listener) { m_listener = listener; }

    FlameButton *spriteView() const { return m_spriteView; }

    QString title() const { return m_title; }
    void setTitle(const QString &title);

    bool isClicking() const { return m_isClicking; }
    void setIsClicking(bool clicking);

    QColor lineColor() const { return m_lineColor; }
    QColor bgColor() const { return m_bgColor; }

    // Shown progress, 0 to 1; turns the flame with it.
    double rate() const { return m_rate; }
    void setRate(double rate);

    // Opacity of the red disc.
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);

    RingProgress *rateController() const { return m_rateController; }

    // Sets rate() and redraws: what every step of rateController() applies.
    RingProgress::UpdateCallback updateCallback();
    // Walks the ring to target: fast for the scan, slow for deletions. A
    // target of 0 waits for the running walk and then resets the ring.
    void showProgress(double target, bool fast = true);
    // The end of a run: the ring back to 0 with the fast step, not pressed.
    void completeScan();
    // Sets the title and resets the ring; safe to keep after the button is
    // gone, and when called off the UI thread it is carried over to it.
    TitleCallback titleCallback();

    // What the mouse (on the disc) and the keyboard (Space, Enter) do: press
    // shows the pressed state and hands the listener titleCallback(); release
    // ends the pressed state and resets the ring.
    void press();
    void release();

    // Pulses the disc's opacity between 1.0 and 0.6, a second each way.
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_isAnimating; }
    // A new animation of the property key ("alpha", one second), owned by the
    // button; null for any other key.
    QPropertyAnimation *defaultAnimationForKey(const QByteArray &key);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Geometry, in widget coordinates (y grows downwards).
    // The button's working rectangle: wider by 2 on each side, 2 shorter at
    // top and bottom, then 2 lower.
    static QRectF baseRect(const QSizeF &size);
    // The working rectangle of a widget of this size: the band and disc keep
    // clear of the top and bottom edges by as much as the flame reaches past
    // the disc, so the flame is never cut off by the widget's own edge.
    static QRectF contentBaseRect(const QSizeF &size);
    // Radius of the bump the background band makes around the disc.
    static double bumpRadius(const QRectF &base);
    static QRectF discRect(const QRectF &base);
    static QRectF innerDiscRect(const QRectF &disc);
    // The flame layer: the disc with room around it for the flame's tongue.
    static double flameMargin(const QRectF &disc);
    static QRectF flameLayerRect(const QRectF &disc);
    // The flame's size against the one it was drawn for, on a 76-point disc.
    static double flameScale(const QRectF &disc);
    // The part of the disc that takes clicks.
    static QRectF clickRect(const QRectF &disc);
    // Distance of the flame from the disc's centre.
    static double flameRadius(const QRectF &disc);
    // The point at rate on a circle: 0 at 12 o'clock, clockwise, 0.25 at 3.
    static QPointF rimPoint(const QPointF &centre, double radius, double rate);
    // The progress sector for drawPie: start and span in 1/16 degree.
    static int pieStartAngle() { return 90 * 16; }
    static int pieSpanAngle(double rate);
    // The lower half of base with a round bump around the disc, joined by
    // two fillets of the bump's radius.
    static QPainterPath bandPath(const QRectF &base);
    // Outline and background colours for a light or dark palette.
    static QColor lineColorFor(const QWidget *widget);
    static QColor bgColorFor(const QWidget *widget);
    // The inner disc while pressed, and the title on the disc.
    static QColor pressedColorFor(const QWidget *widget);
    static QColor titleColorFor(const QWidget *widget, bool pressed);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void updateColors();
    void placeSpriteView();
    void watchWindow();
    void pulseLegFinished();

    RoundButtonListener *m_listener = nullptr;
    FlameButton *m_spriteView = nullptr;
    QString m_title;
    bool m_isClicking = false;
    QColor m_lineColor;
    QColor m_bgColor;
    double m_rate = 0.0;
    double m_alpha = 0.8;
    QPropertyAnimation *m_pulse = nullptr;
    bool m_isAnimating = false;
    RingProgress *m_rateController = nullptr;
    QPointer<QWidget> m_watchedWindow;
    // The label's font and elided text, worked out again only when what they
    // depend on changes: the ring repaints every frame while it fills.
    struct Label
    {
        QFont base;
        QString title;
        double innerHeight = -1.0;
        double innerWidth = -1.0;
        QFont font;
        QString text;
        QSizeF size;
    };
    Label m_label;
};

} // namespace tarnwick
