/*
 * A widget that ignores the mouse and holds a rate; setRate, whether called directly or by a
 * property animation, passes each value to the delegate when one is set.
 */
#include "controls/TWAnimationControl.h"

#include "controls/TWAnimationControlDelegete.h"

#include <QPropertyAnimation>

TWAnimationControl::TWAnimationControl(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TWAnimationControl::setRate(double rate)
{
    m_rate = rate;
    if (m_adelegete)
        m_adelegete->animationControlDidChangeRate(rate);
}

QPropertyAnimation *TWAnimationControl::defaultAnimationForKey(const QByteArray &key)
{
    if (key != "rate")
        return nullptr;
    return new QPropertyAnimation(this, "rate", this);
}
