#pragma once

#include <QWidget>

class QLabel;

namespace tarnwick {

class RingLegend;
class RingChart;

// The "Saved space" window: the headline total of the bytes deletions have
// freed, the ring chart and its legend. Everything is read from the shared
// settings record when shown and when reload() is called (after a deletion).
// Made once by AppWindows on first use and kept; UI thread.
class SavedSpaceWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SavedSpaceWindow(QWidget *parent = nullptr);

    void reload();

    QLabel *headline() const { return m_headline; }
    RingChart *storeView() const { return m_storeView; }
    RingLegend *displayView() const { return m_displayView; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_headline = nullptr;
    RingChart *m_storeView = nullptr;
    RingLegend *m_displayView = nullptr;
};

} // namespace tarnwick
