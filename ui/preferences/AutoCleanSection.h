#pragma once

#include "settings/AutoCleanRule.h"

#include <QByteArray>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QSpinBox;

namespace tarnwick {

class SettingsRecord;
class TranslatedButton;
class TranslatedCheckBox;
class TranslatedComboBox;

// The preferences' "Clean up automatically" page: a switch, and under it what
// the timer's clean-up takes, what it does with it, how often and in which
// folders (the Downloads folder and the folders the user granted, nothing
// else). It edits the automatic clean-up rule of the shared record and says
// so with ruleChanged(); whoever applies the schedule answers through
// setAutoCleanState(). The rule never stands switched on with nothing to take
// or nowhere to take it from. Part of PreferencesWindow; UI thread.
class AutoCleanSection : public QWidget
{
    Q_OBJECT

public:
    // Asks the user for one folder, message above the choice; empty when
    // they gave none.
    using FolderAsker = std::function<QString(const QString &message)>;

    AutoCleanSection(std::shared_ptr<SettingsRecord> store, QWidget *parent = nullptr);

    // The controls take the record's rule and the folders now granted.
    void reload();
    void setFolderAsker(FolderAsker asker) { m_askFolder = std::move(asker); }
    // available false: no systemd user manager answers, so the switch is off
    // and cannot be turned on. A message with available true: the schedule
    // could not be applied, so the switch goes back off. The record follows
    // the switch; no ruleChanged() is emitted, as the caller knows.
    void setAutoCleanState(bool available, const QString &message);

    TranslatedCheckBox *switchBox() const { return m_switch; }
    TranslatedCheckBox *oldFilesBox() const { return m_oldFiles; }
    TranslatedCheckBox *largeFilesBox() const { return m_largeFiles; }
    QSpinBox *largeFilesDaysBox() const { return m_largeFilesDays; }
    TranslatedCheckBox *emptyFoldersBox() const { return m_emptyFolders; }
    TranslatedComboBox *actionPop() const { return m_action; }
    TranslatedComboBox *frequencyPop() const { return m_frequency; }
    // The Downloads folder's box first, then one per granted folder.
    const QList<TranslatedCheckBox *> &folderBoxes() const { return m_folderBoxes; }
    const QList<QByteArray> &folderPaths() const { return m_folderPaths; }
    QLabel *archiveFolderLabel() const { return m_archiveFolder; }
    QLabel *statusLabel() const { return m_status; }

signals:
    // The record holds a new rule, changed by the user.
    void ruleChanged(const AutoCleanRule &rule);
    // The record changed and wants saving.
    void recordChanged();

private:
    void buildFolderBoxes();
    // The rule the controls show, over the record's.
    AutoCleanRule shownRule() const;
    bool anyFolderChecked() const;
    bool choosesAnything() const;
    // Refuses a change that would leave the switched-on rule with nothing to
    // take or nowhere to take it from, or put the archive inside a cleaned
    // folder; the box goes back.
    void boxToggled(TranslatedCheckBox *box);
    void switchToggled(bool on);
    void actionChosen(int index);
    // Asks for the archive folder; true when one was taken and the record
    // holds it.
    bool chooseArchiveFolder();
    // The cleaned folder the archive folder lies in, empty when none.
    QString cleanedFolderHolding(const QString &archive) const;
    void commit();
    void refuse(const QString &why);
    void updateControls();

    const std::shared_ptr<SettingsRecord> m_store;
    FolderAsker m_askFolder;
    bool m_reloading = false;
    bool m_available = true;
    // The switch was turned on here and the hub has not answered yet.
    bool m_turnedOnHere = false;
    // A refusal or an error from applying the schedule, until the next change.
    QString m_problem;
    int m_actionIndex = 0;
    QString m_archivePath;

    TranslatedCheckBox *m_switch = nullptr;
    QWidget *m_details = nullptr;
    QWidget *m_whatArea = nullptr;
    TranslatedCheckBox *m_oldFiles = nullptr;
    TranslatedCheckBox *m_largeFiles = nullptr;
    QSpinBox *m_largeFilesDays = nullptr;
    TranslatedCheckBox *m_emptyFolders = nullptr;
    TranslatedComboBox *m_action = nullptr;
    QWidget *m_archiveRow = nullptr;
    QLabel *m_archiveFolder = nullptr;
    TranslatedButton *m_changeArchive = nullptr;
    TranslatedComboBox *m_frequency = nullptr;
    QWidget *m_folderArea = nullptr;
    QList<TranslatedCheckBox *> m_folderBoxes;
    QList<QByteArray> m_folderPaths;
    QLabel *m_status = nullptr;
};

} // namespace tarnwick
