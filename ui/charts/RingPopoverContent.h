#pragma once

#include <QWidget>

class QLabel;

namespace tarnwick {

// The popover's content: the name of the clicked slot (title) and its size
// (intro). Owned by RingChart's popover; UI thread.
class RingPopoverContent : public QWidget
{
    Q_OBJECT

public:
    explicit RingPopoverContent(QWidget *parent = nullptr);

    QLabel *title() const { return m_title; }
    QLabel *intro() const { return m_intro; }

private:
    QLabel *m_title = nullptr;
    QLabel *m_intro = nullptr;
};

} // namespace tarnwick
