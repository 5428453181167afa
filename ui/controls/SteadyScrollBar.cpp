/*
 * Gives each scroll bar its own proxy style that answers no to the transient scroll bar hint and
 * passes every other question on to the application's style.
 */
#include "controls/SteadyScrollBar.h"

#include <QProxyStyle>

namespace tarnwick {

namespace {

// Follows the application's style in everything but transience.
class LegacyScrollStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Zero tells the scroll bar it is not transient, so its track stays drawn.
        if (hint == SH_ScrollBar_Transient)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

SteadyScrollBar::SteadyScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
    , m_legacyStyle(new LegacyScrollStyle)
{
    // The parent deletes the style with the bar, since setStyle does not take ownership.
    m_legacyStyle->setParent(this);
    setStyle(m_legacyStyle);
}

} // namespace tarnwick
