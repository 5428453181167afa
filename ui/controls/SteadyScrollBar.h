#pragma once

#include <QScrollBar>

class QProxyStyle;

namespace tarnwick {

// A scroll bar that always keeps its track and never turns into a transient
// overlay, whatever the style or the caller asks. Owned by its scroll area;
// UI thread.
class SteadyScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    enum ScrollerStyle { Legacy = 0, Overlay = 1 };

    explicit SteadyScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

    ScrollerStyle scrollerStyle() const { return Legacy; }
    // Recorded for whoever asks what was requested; the look stays legacy.
    void setScrollerStyle(ScrollerStyle style) { m_requestedStyle = style; }
    ScrollerStyle requestedScrollerStyle() const { return m_requestedStyle; }

private:
    QProxyStyle *m_legacyStyle = nullptr;
    ScrollerStyle m_requestedStyle = Legacy;
};

} // namespace tarnwick
