#pragma once

#include <QWidget>

#include <memory>

class TWLocalizedBox;
class TWLocalizedLinkButton;
class TWLocalizedPop;
class TWStoreObject;

// The preferences window: automatic scan at launch, the four thresholds of
// the smart groups, and whether deletions ask first. Its controls edit the
// shared settings record it holds (taken from TWStoreObject::store() when the
// window is made, so after the settings are restored) and show the record's
// values each time the window comes up. Every change is in the record at
// once, so the next scan copies it, and is written to the defaults file
// straight away. Made once by AppWindows on first use and kept; UI thread.
class TWPrefrences : public QWidget
{
    Q_OBJECT

public:
    // The defaults key the automatic-scan setting is kept under: the archived
    // record leaves it out, and a box that forgot its state at every launch
    // would mislead.
    static constexpr const char *kAutoScanKey = "AutoScan";
    // The shared record as the defaults file holds it, automatic scan
    // included: what a launch starts with.
    static void readSettings();

    explicit TWPrefrences(QWidget *parent = nullptr);
    ~TWPrefrences() override;

    const std::shared_ptr<TWStoreObject> &store() const { return m_store; }

    // The controls take the record's current values.
    void reload();

    TWLocalizedBox *autoScanBox() const { return m_autoScan; }
    TWLocalizedPop *largeMinsizePop() const { return m_largeMinsize; }
    TWLocalizedPop *smallerMaxPop() const { return m_smallerMax; }
    TWLocalizedPop *lastAccesedPop() const { return m_lastAccesed; }
    TWLocalizedPop *oldFlagPop() const { return m_oldFlag; }
    TWLocalizedBox *deletePromptBox() const { return m_deletePrompt; }
    TWLocalizedLinkButton *savedSpaceButton() const { return m_savedSpace; }

signals:
    void savedSpaceRequested();

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void changed();
    // Into the standard defaults file, merged with what others wrote there.
    void save();

    const std::shared_ptr<TWStoreObject> m_store;
    bool m_reloading = false;
    TWLocalizedBox *m_autoScan = nullptr;
    TWLocalizedPop *m_largeMinsize = nullptr;
    TWLocalizedPop *m_smallerMax = nullptr;
    TWLocalizedPop *m_lastAccesed = nullptr;
    TWLocalizedPop *m_oldFlag = nullptr;
    TWLocalizedBox *m_deletePrompt = nullptr;
    TWLocalizedLinkButton *m_savedSpace = nullptr;
};
