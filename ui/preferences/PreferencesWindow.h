#pragma once

#include "settings/AutoCleanRule.h"

#include <QWidget>

#include <functional>
#include <memory>

class QTabWidget;

namespace tarnwick {

class AutoCleanSection;
class ExclusionsSection;
class TranslatedCheckBox;
class TranslatedLinkButton;
class TranslatedComboBox;
class SettingsRecord;

// The preferences window: automatic scan at launch, the four thresholds of
// the smart groups and whether deletions ask first on its first page; the
// automatic clean-up and what is never touched on pages of their own. Its
// controls edit the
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
    TranslatedLinkButton *recentCleanupsButton() const { return m_recentCleanups; }
    QTabWidget *pages() const { return m_pages; }
    AutoCleanSection *autoCleanSection() const { return m_autoClean; }
    ExclusionsSection *exclusionsSection() const { return m_exclusions; }
    // How the window asks for a folder (archive, excluded folder): a folder
    // dialog unless replaced (tests). Empty when the user gave none.
    void setFolderAsker(std::function<QString(const QString &message)> asker);

public slots:
    // What applying the automatic clean-up's schedule came to: available
    // false when no systemd user manager answers; a message when it failed.
    // Either turns the switch, and the record, back off.
    void setAutoCleanState(bool available, const QString &message);

signals:
    void savedSpaceRequested();
    void recentCleanupsRequested();
    // The user changed the automatic clean-up; the record already holds rule.
    void autoCleanChanged(const AutoCleanRule &rule);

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
    TranslatedLinkButton *m_recentCleanups = nullptr;
    QTabWidget *m_pages = nullptr;
    AutoCleanSection *m_autoClean = nullptr;
    ExclusionsSection *m_exclusions = nullptr;
};

} // namespace tarnwick
