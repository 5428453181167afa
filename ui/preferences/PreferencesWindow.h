#pragma once

#include <QWidget>

#include <memory>

namespace tarnwick {

class TranslatedCheckBox;
class TranslatedLinkButton;
class TranslatedComboBox;
class SettingsRecord;

// The preferences window: automatic scan at launch, the four thresholds of
// the smart groups, and whether deletions ask first. Its controls edit the
// shared settings record it holds (taken from SettingsRecord::store() when the
// window is made, so after the settings are restored) and show the record's
// values each time the window comes up. Every change is in the record at
// once, so the next scan copies it, and is written to the defaults file
// straight away. Made once by AppWindows on first use and kept; UI thread.
class PreferencesWindow : public QWidget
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

    explicit PreferencesWindow(QWidget *parent = nullptr);
    ~PreferencesWindow() override;

    const std::shared_ptr<SettingsRecord> &store() const { return m_store; }

    // The controls take the record's current values.
    void reload();

    TranslatedCheckBox *autoScanBox() const { return m_autoScan; }
    TranslatedComboBox *largeMinSizePop() const { return m_largeMinSize; }
    TranslatedComboBox *smallerMaxPop() const { return m_smallerMax; }
    TranslatedComboBox *lastAccessedPop() const { return m_lastAccessed; }
    TranslatedComboBox *oldFlagPop() const { return m_oldFlag; }
    TranslatedCheckBox *deletePromptBox() const { return m_deletePrompt; }
    TranslatedLinkButton *savedSpaceButton() const { return m_savedSpace; }

signals:
    void savedSpaceRequested();

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void changed();
    // Into the standard defaults file, merged with what others wrote there.
    void save();

    const std::shared_ptr<SettingsRecord> m_store;
    bool m_reloading = false;
    TranslatedCheckBox *m_autoScan = nullptr;
    TranslatedComboBox *m_largeMinSize = nullptr;
    TranslatedComboBox *m_smallerMax = nullptr;
    TranslatedComboBox *m_lastAccessed = nullptr;
    TranslatedComboBox *m_oldFlag = nullptr;
    TranslatedCheckBox *m_deletePrompt = nullptr;
    TranslatedLinkButton *m_savedSpace = nullptr;
};

} // namespace tarnwick
