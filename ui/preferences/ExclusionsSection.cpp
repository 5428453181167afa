/*
 * Builds the never-touched page: a folder list and a name-pattern list, each with add and remove
 * controls, mirrored into the record's exclusions. reload() fills both lists from the record.
 * Every accepted add or remove edits a list widget first, then storeLists() writes both lists back
 * as one Exclusions value and emits recordChanged(). The list widgets are the working copy, so
 * textsOf() is how the current lists are read. A refused add leaves the lists alone and shows its
 * reason in the message label, which the next accepted add hides again.
 */
#include "preferences/ExclusionsSection.h"

#include "controls/TranslatedButton.h"
#include "controls/TranslatedLabel.h"
#include "model/Exclusions.h"
#include "settings/SettingsRecord.h"
#include "support/Translations.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace tarnwick {

namespace {

// Row texts in row order; used both to find duplicates and to build the stored lists.
QStringList textsOf(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Extended selection lets several rows be removed at once; the fixed height keeps both lists the
// same size in the grid.
QListWidget *makeList(const QString &accessibleName, const QString &objectName, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(objectName);
    list->setAccessibleName(accessibleName);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setFixedHeight(96);
    return list;
}

// Removes the selected rows; true when there were any.
bool removeSelected(QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    // Deleting a QListWidgetItem takes it out of its list, so no separate removal is needed.
    qDeleteAll(selected);
    return !selected.isEmpty();
}

} // namespace

ExclusionsSection::ExclusionsSection(std::shared_ptr<SettingsRecord> store, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
{
    setObjectName(QStringLiteral("exclusionsSection"));

    auto *intro = new TranslatedLabel(QStringLiteral("Tarnwick never scans, lists or cleans up what is here."), this);
    intro->setWordWrap(true);

    m_folders = makeList(Translations::localized("Folders never touched"), QStringLiteral("excludedFolders"), this);
    m_addFolder = new TranslatedButton(QStringLiteral("Add Folder…"), this);
    m_addFolder->setObjectName(QStringLiteral("addExcludedFolder"));
    m_removeFolder = new TranslatedButton(QStringLiteral("Remove"), this);
    m_removeFolder->setObjectName(QStringLiteral("removeExcludedFolder"));
    m_removeFolder->setAccessibleName(Translations::localized("Remove Folder"));

    m_patternField = new QLineEdit(this);
    m_patternField->setObjectName(QStringLiteral("excludedPatternField"));
    m_patternField->setPlaceholderText(Translations::localized("A name or pattern, such as *.iso"));
    m_patternField->setAccessibleName(Translations::localized("Name pattern to add"));
    m_addPattern = new TranslatedButton(QStringLiteral("Add"), this);
    m_addPattern->setObjectName(QStringLiteral("addExcludedPattern"));
    m_addPattern->setAccessibleName(Translations::localized("Add Pattern"));
    m_patterns = makeList(Translations::localized("Names never touched"), QStringLiteral("excludedPatterns"), this);
    m_removePattern = new TranslatedButton(QStringLiteral("Remove"), this);
    m_removePattern->setObjectName(QStringLiteral("removeExcludedPattern"));
    m_removePattern->setAccessibleName(Translations::localized("Remove Pattern"));

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("exclusionsMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    // Hidden until showMessage() gets a non-empty text.
    m_message->setVisible(false);
    auto *downloading = new TranslatedLabel(
        QStringLiteral("Files still downloading (*.part, *.crdownload, …) are always left alone."), this);
    downloading->setWordWrap(true);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->addWidget(new TranslatedLabel(QStringLiteral("Folders:"), this), 0, 0, 1, 2);
    grid->addWidget(m_folders, 1, 0, 3, 1);
    grid->addWidget(m_addFolder, 1, 1);
    grid->addWidget(m_removeFolder, 2, 1);
    auto *namesLabel = new TranslatedLabel(QStringLiteral("Names:"), this);
    namesLabel->setBuddy(m_patternField);
    grid->addWidget(namesLabel, 4, 0, 1, 2);
    grid->addWidget(m_patternField, 5, 0);
    grid->addWidget(m_addPattern, 5, 1);
    grid->addWidget(m_patterns, 6, 0, 2, 1);
    grid->addWidget(m_removePattern, 6, 1);
    // The stretch rows lie inside each list's span, so spare height goes to the lists rather than
    // to the buttons beside them.
    grid->setRowStretch(3, 1);
    grid->setRowStretch(7, 1);
    grid->setColumnStretch(0, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addWidget(intro);
    layout->addLayout(grid);
    layout->addWidget(m_message);
    layout->addWidget(downloading);
    layout->addStretch(1);

    // Fills the lists and sets the Remove buttons from the empty selection.
    reload();

    // Without a folder asker Add Folder… does nothing; an empty answer means the user gave no
    // folder.
    connect(m_addFolder, &QPushButton::clicked, this, [this] {
        if (!m_askFolder)
            return;
        const QString folder = m_askFolder(Translations::localized("Choose a folder Tarnwick never touches."));
        if (!folder.isEmpty())
            addFolder(folder);
    });
    connect(m_removeFolder, &QPushButton::clicked, this, [this] {
        if (removeSelected(m_folders))
            storeLists();
    });
    // The field is cleared only when the pattern was taken, so a refused pattern stays there to be
    // edited.
    const auto addTyped = [this] {
        if (addPattern(m_patternField->text()))
            m_patternField->clear();
    };
    connect(m_addPattern, &QPushButton::clicked, this, addTyped);
    connect(m_patternField, &QLineEdit::returnPressed, this, addTyped);
    connect(m_removePattern, &QPushButton::clicked, this, [this] {
        if (removeSelected(m_patterns))
            storeLists();
    });
    // The Remove buttons follow the selection of their own list.
    connect(m_folders, &QListWidget::itemSelectionChanged, this, &ExclusionsSection::updateButtons);
    connect(m_patterns, &QListWidget::itemSelectionChanged, this, &ExclusionsSection::updateButtons);
}

// Replaces both lists' rows with the record's; the message label is left as it is.
void ExclusionsSection::reload()
{
    const Exclusions exclusions = m_store->exclusions();
    m_folders->clear();
    m_folders->addItems(exclusions.folders());
    m_patterns->clear();
    m_patterns->addItems(exclusions.patterns());
    updateButtons();
}

bool ExclusionsSection::addFolder(const QString &folder)
{
    // Excluded folders are matched as absolute paths; a relative one would
    // silently exclude nothing.
    if (!folder.startsWith(QLatin1Char('/'))) {
        showMessage(Translations::localized("“%1” is not a full path, so it cannot be left out.").arg(folder));
        return false;
    }
    // cleanPath folds doubled slashes, "." and ".." and drops a trailing slash, so "/a/b/../c/" is
    // stored as "/a/c" and duplicates are found after cleaning.
    const QString cleaned = QDir::cleanPath(folder);
    // A duplicate is not stored again, yet the call still returns true and clears the message.
    if (!textsOf(m_folders).contains(cleaned)) {
        m_folders->addItem(cleaned);
        storeLists();
    }
    showMessage(QString());
    return true;
}

bool ExclusionsSection::addPattern(const QString &pattern)
{
    const QString trimmed = pattern.trimmed();
    // Blank input is ignored quietly: no message, and false so the field is not cleared.
    if (trimmed.isEmpty())
        return false;
    // What counts as usable is decided by Exclusions; the message tells the user a pattern cannot
    // hold "/".
    if (!Exclusions::isUsablePattern(trimmed)) {
        showMessage(Translations::localized("“%1” is not added: a pattern matches names, so it cannot hold “/”. "
                                            "Add a folder above to leave out a path.")
                        .arg(trimmed));
        return false;
    }
    if (!textsOf(m_patterns).contains(trimmed)) {
        m_patterns->addItem(trimmed);
        storeLists();
    }
    showMessage(QString());
    return true;
}

void ExclusionsSection::storeLists()
{
    // Both lists are written together from the widgets, in their row order.
    m_store->setExclusions(Exclusions(textsOf(m_folders), textsOf(m_patterns)));
    updateButtons();
    emit recordChanged();
}

void ExclusionsSection::showMessage(const QString &text)
{
    m_message->setText(text);
    // An empty text hides the label, so no blank gap is left under the grid.
    m_message->setVisible(!text.isEmpty());
}

void ExclusionsSection::updateButtons()
{
    // A Remove button is enabled only while its list has a selected row.
    m_removeFolder->setEnabled(!m_folders->selectedItems().isEmpty());
    m_removePattern->setEnabled(!m_patterns->selectedItems().isEmpty());
}

} // namespace tarnwick
