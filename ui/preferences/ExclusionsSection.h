#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;

namespace tarnwick {

class SettingsRecord;
class TranslatedButton;

// The preferences' "Never touch" page: the folders and the name patterns the
// user keeps out of every scan and clean-up, edited in the shared record's
// exclusions at once. A pattern names names, never a path: one holding '/'
// is refused with a word why. Part of PreferencesWindow; UI thread.
class ExclusionsSection : public QWidget
{
    Q_OBJECT

public:
    // Asks the user for one folder, message above the choice; empty when
    // they gave none.
    using FolderAsker = std::function<QString(const QString &message)>;

    ExclusionsSection(std::shared_ptr<SettingsRecord> store, QWidget *parent = nullptr);

    // The lists take the record's exclusions.
    void reload();
    void setFolderAsker(FolderAsker asker) { m_askFolder = std::move(asker); }

    // What Add Folder… and Add do with what the user gave; false, with the
    // reason shown, when it is refused.
    bool addFolder(const QString &folder);
    bool addPattern(const QString &pattern);

    QListWidget *folderList() const { return m_folders; }
    TranslatedButton *addFolderButton() const { return m_addFolder; }
    TranslatedButton *removeFolderButton() const { return m_removeFolder; }
    QLineEdit *patternField() const { return m_patternField; }
    TranslatedButton *addPatternButton() const { return m_addPattern; }
    QListWidget *patternList() const { return m_patterns; }
    TranslatedButton *removePatternButton() const { return m_removePattern; }
    QLabel *messageLabel() const { return m_message; }

signals:
    // The record changed and wants saving.
    void recordChanged();

private:
    void storeLists();
    void showMessage(const QString &text);
    void updateButtons();

    const std::shared_ptr<SettingsRecord> m_store;
    FolderAsker m_askFolder;
    QListWidget *m_folders = nullptr;
    TranslatedButton *m_addFolder = nullptr;
    TranslatedButton *m_removeFolder = nullptr;
    QLineEdit *m_patternField = nullptr;
    TranslatedButton *m_addPattern = nullptr;
    QListWidget *m_patterns = nullptr;
    TranslatedButton *m_removePattern = nullptr;
    QLabel *m_message = nullptr;
};

} // namespace tarnwick
