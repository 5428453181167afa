#pragma once

#include <QWidget>

class QPropertyAnimation;
class TWAnimationControlDelegete;

// An invisible control whose rate can be animated; every value the rate takes
// is passed on to its delegate, so an animation streams smooth intermediate
// values to whatever draws them. Owned by the view that places it; UI thread.
class TWAnimationControl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double rate READ rate WRITE setRate)

public:
    explicit TWAnimationControl(QWidget *parent = nullptr);

    // Not owned.
    TWAnimationControlDelegete *adelegete() const { return m_adelegete; }
    void setAdelegete(TWAnimationControlDelegete *delegete) { m_adelegete = delegete; }

    double rate() const { return m_rate; }
    void setRate(double rate);

    // A new animation of the property key ("rate", Qt's default duration),
    // owned by the control; null for any other key.
    QPropertyAnimation *defaultAnimationForKey(const QByteArray &key);

private:
    TWAnimationControlDelegete *m_adelegete = nullptr;
    double m_rate = 0.0;
};
