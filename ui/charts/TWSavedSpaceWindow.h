#pragma once

#include <QWidget>

class QLabel;
class TWStoreDisplayView;
class TWStoreView;

// The "Saved space" window: the headline total of the bytes deletions have
// freed, the ring chart and its legend. Everything is read from the shared
// settings record when shown and when reload() is called (after a deletion).
// Made once by AppWindows on first use and kept; UI thread.
class TWSavedSpaceWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TWSavedSpaceWindow(QWidget *parent = nullptr);

    void reload();

    QLabel *headline() const { return m_headline; }
    TWStoreView *storeView() const { return m_storeView; }
    TWStoreDisplayView *displayView() const { return m_displayView; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_headline = nullptr;
    TWStoreView *m_storeView = nullptr;
    TWStoreDisplayView *m_displayView = nullptr;
};
