/*
 * Builds the automatic clean-up page and keeps its controls in step with the record's clean-up
 * rule. The constructor lays out the widgets and fills them through reload() before any signal is
 * connected. reload() also raises m_reloading, so the handlers and commit() drop the signals its
 * setters fire. Each user change goes through a handler (switchToggled, boxToggled, actionChosen,
 * chooseArchiveFolder). The handler either refuses the change, putting the control back under a
 * QSignalBlocker and showing the reason through refuse(), or calls commit(), which stores
 * shownRule() and emits both signals. updateControls() then sets enabling, visibility and the
 * status line from the controls and the m_available and m_problem state.
 */
#include "preferences/AutoCleanSection.h"

#include "access/GrantStore.h"
#include "controls/TranslatedButton.h"
#include "controls/TranslatedCheckBox.h"
#include "controls/TranslatedComboBox.h"
#include "controls/TranslatedLabel.h"
#include "desktop/UserFolders.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"
#include "support/Translations.h"

#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace tarnwick {

namespace {

// Item i of the action pop-up stands for action i.
constexpr AutoCleanRule::Action kActions[] = {AutoCleanRule::Action::Trash, AutoCleanRule::Action::Archive,
                                              AutoCleanRule::Action::Delete};
// Positions in kActions and in the action pop-up; they must match the item order given to m_action
// in the constructor.
constexpr int kArchiveIndex = 1;
constexpr int kDeleteIndex = 2;
constexpr AutoCleanRule::Frequency kFrequencies[] = {AutoCleanRule::Frequency::Daily, AutoCleanRule::Frequency::Weekly,
                                                     AutoCleanRule::Frequency::Monthly};

// Position of value in values. A value not listed falls back to 0, so an unknown stored action
// reads as Move to Trash and an unknown frequency as Daily.
template <typename T, std::size_t N>
int indexOf(const T (&values)[N], T value)
{
    for (std::size_t i = 0; i < N; ++i)
        if (values[i] == value)
            return int(i);
    return 0;
}

// Whether path is folder or lies inside it, by whole names.
bool isInside(const QByteArray &path, const QByteArray &folder)
{
    // Without this, an empty folder would become "/" below and make every absolute path count as
    // inside.
    if (folder.isEmpty())
        return false;
    if (path == folder)
        return true;
    // The trailing slash keeps a sibling from matching: folder "/x/d" becomes "/x/d/", which
    // "/x/d2" does not start with but "/x/d/a" does. Paths are compared as bytes, with no
    // resolving of ".." or links.
    const QByteArray withSlash = folder.endsWith('/') ? folder : folder + '/';
    return path.startsWith(withSlash);
}

// The column is installed as the widget's layout; buildFolderBoxes() later reaches the folder
// column through layout(), which relies on this.
QVBoxLayout *columnIn(QWidget *widget)
{
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    return column;
}

} // namespace

AutoCleanSection::AutoCleanSection(std::shared_ptr<SettingsRecord> store, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
{
    setObjectName(QStringLiteral("autoCleanSection"));

    m_switch = new TranslatedCheckBox(QStringLiteral("Clean up automatically"), this);
    m_switch->setObjectName(QStringLiteral("autoCleanSwitch"));

    m_details = new QWidget(this);
    auto *form = new QFormLayout(m_details);
    // The left margin indents the details under the switch, and fields keep their size hint so the
    // pop-ups do not stretch across the page.
    form->setContentsMargins(24, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_whatArea = new QWidget(m_details);
    auto *what = columnIn(m_whatArea);
    m_oldFiles = new TranslatedCheckBox(QStringLiteral("Old Files"), m_whatArea);
    m_oldFiles->setObjectName(QStringLiteral("autoCleanOldFiles"));
    m_largeFiles = new TranslatedCheckBox(QStringLiteral("Large Files older than"), m_whatArea);
    m_largeFiles->setObjectName(QStringLiteral("autoCleanLargeFiles"));
    m_largeFilesDays = new QSpinBox(m_whatArea);
    m_largeFilesDays->setObjectName(QStringLiteral("autoCleanLargeFilesDays"));
    // reload() bounds the stored day count to the same range with qBound before setting it.
    m_largeFilesDays->setRange(int(AutoCleanRule::kMinDays), int(AutoCleanRule::kMaxDays));
    // A value typed digit by digit would be stored, and scheduled, at each key.
    m_largeFilesDays->setKeyboardTracking(false);
    m_largeFilesDays->setAccessibleName(Translations::localized("Large Files older than"));
    auto *largeRow = new QHBoxLayout;
    largeRow->setSpacing(6);
    largeRow->addWidget(m_largeFiles);
    largeRow->addWidget(m_largeFilesDays);
    largeRow->addWidget(new TranslatedLabel(QStringLiteral("days"), m_whatArea));
    largeRow->addStretch(1);
    m_emptyFolders = new TranslatedCheckBox(QStringLiteral("Empty Folders"), m_whatArea);
    m_emptyFolders->setObjectName(QStringLiteral("autoCleanEmptyFolders"));
    what->addWidget(m_oldFiles);
    what->addLayout(largeRow);
    what->addWidget(m_emptyFolders);
    form->addRow(new TranslatedLabel(QStringLiteral("Items:"), m_details), m_whatArea);

    m_folderArea = new QWidget(m_details);
    // Left empty here; buildFolderBoxes(), called from reload(), adds one box per folder to this
    // column.
    columnIn(m_folderArea);
    form->addRow(new TranslatedLabel(QStringLiteral("Folders:"), m_details), m_folderArea);

    auto *how = new QWidget(m_details);
    auto *howColumn = columnIn(how);
    // Item order must match kActions: Trash, Archive, Delete.
    m_action = new TranslatedComboBox(QStringList{"Move to Trash", "Move to a folder…", "Delete permanently"}, how);
    m_action->setObjectName(QStringLiteral("autoCleanAction"));
    m_action->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    howColumn->addWidget(m_action, 0, Qt::AlignLeft);
    m_archiveRow = new QWidget(how);
    auto *archiveColumn = columnIn(m_archiveRow);
    auto *archiveLine = new QHBoxLayout;
    m_archiveFolder = new QLabel(m_archiveRow);
    m_archiveFolder->setObjectName(QStringLiteral("autoCleanArchiveFolder"));
    m_archiveFolder->setTextFormat(Qt::PlainText);
    m_archiveFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_changeArchive = new TranslatedButton(QStringLiteral("Change Folder…"), m_archiveRow);
    m_changeArchive->setObjectName(QStringLiteral("autoCleanChangeFolder"));
    archiveLine->addWidget(m_archiveFolder);
    archiveLine->addWidget(m_changeArchive);
    archiveLine->addStretch(1);
    archiveColumn->addLayout(archiveLine);
    auto *sorted = new TranslatedLabel(QStringLiteral("Items are sorted into year and month folders."), m_archiveRow);
    // Unwrapped: a form gives a wrapped label in a nested column too little
    // height for its lines.
    archiveColumn->addWidget(sorted);
    howColumn->addWidget(m_archiveRow);
    auto *actionLabel = new TranslatedLabel(QStringLiteral("Action:"), m_details);
    actionLabel->setBuddy(m_action);
    form->addRow(actionLabel, how);

    // Item order must match kFrequencies; updateControls() also reads index 0 as daily and 2 as
    // monthly for the status line.
    m_frequency = new TranslatedComboBox(QStringList{"Daily", "Weekly", "Monthly"}, m_details);
    m_frequency->setObjectName(QStringLiteral("autoCleanFrequency"));
    m_frequency->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto *frequencyLabel = new TranslatedLabel(QStringLiteral("How often:"), m_details);
    frequencyLabel->setBuddy(m_frequency);
    form->addRow(frequencyLabel, m_frequency);

    // The status sits outside m_details, so it stays readable when the details are disabled.
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("autoCleanStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addWidget(m_switch);
    layout->addWidget(m_details);
    layout->addWidget(m_status);
    layout->addStretch(1);

    // Runs before the connections below exist, so filling the controls from the record stores
    // nothing and emits nothing.
    reload();

    connect(m_switch, &QCheckBox::toggled, this, &AutoCleanSection::switchToggled);
    // The folder boxes are connected in buildFolderBoxes() as they are made, because they can be
    // rebuilt later.
    for (TranslatedCheckBox *box : {m_oldFiles, m_largeFiles, m_emptyFolders})
        connect(box, &QCheckBox::toggled, this, [this, box] { boxToggled(box); });
    // The day count and frequency need no check, so a change to either is stored at once.
    connect(m_largeFilesDays, &QSpinBox::valueChanged, this, &AutoCleanSection::commit);
    connect(m_frequency, &QComboBox::currentIndexChanged, this, &AutoCleanSection::commit);
    connect(m_action, &QComboBox::currentIndexChanged, this, &AutoCleanSection::actionChosen);
    // The lambda drops chooseArchiveFolder()'s result, which only actionChosen() needs.
    connect(m_changeArchive, &QPushButton::clicked, this, [this] { chooseArchiveFolder(); });
}

// Downloads comes first, then each granted folder not already listed, so a grant of the Downloads
// folder itself shows once. A list equal to the current one keeps the existing boxes and their
// checks. Otherwise every box is deleted and rebuilt unchecked, and reload() sets the checks
// afterwards.
void AutoCleanSection::buildFolderBoxes()
{
    QList<QByteArray> paths{UserFolders::downloadsFolder()};
    for (const QByteArray &granted : GrantStore(SettingsFile::standardUserDefaults()).grantedFolders())
        if (!paths.contains(granted))
            paths << granted;
    if (paths == m_folderPaths)
        return;
    // Destroying the boxes takes them out of the column layout and ends their connections.
    qDeleteAll(m_folderBoxes);
    m_folderBoxes.clear();
    m_folderPaths = paths;
    for (const QByteArray &path : std::as_const(m_folderPaths)) {
        auto *box = new TranslatedCheckBox(m_folderArea);
        const QString shown = QFile::decodeName(path);
        // The first box made is the Downloads folder, told apart by m_folderBoxes still being
        // empty at that point.
        box->setText(m_folderBoxes.isEmpty() ? Translations::localized("Downloads folder (%1)").arg(shown) : shown);
        box->setObjectName(m_folderBoxes.isEmpty() ? QStringLiteral("autoCleanDownloads") : QStringLiteral("autoCleanFolder"));
        m_folderArea->layout()->addWidget(box);
        m_folderBoxes << box;
        connect(box, &QCheckBox::toggled, this, [this, box] { boxToggled(box); });
    }
}

void AutoCleanSection::reload()
{
    m_reloading = true;
    buildFolderBoxes();
    const AutoCleanRule rule = m_store->autoCleanRule();
    // The switch shows on only when the rule is on and the schedule is available; when unavailable
    // it shows off without the record changing.
    m_switch->setChecked(rule.enabled && m_available);
    m_oldFiles->setChecked(rule.oldFiles);
    m_largeFiles->setChecked(rule.largeFiles);
    m_largeFilesDays->setValue(int(qBound(AutoCleanRule::kMinDays, rule.largeFilesDays, AutoCleanRule::kMaxDays)));
    m_emptyFolders->setChecked(rule.emptyFolders);
    // m_actionIndex, not the pop-up, holds the accepted action; updateControls() sets the pop-up
    // back from it.
    m_actionIndex = indexOf(kActions, rule.action);
    m_action->setCurrentIndex(m_actionIndex);
    m_archivePath = rule.archiveFolder;
    m_frequency->setCurrentIndex(indexOf(kFrequencies, rule.frequency));
    // Stored folders are matched to boxes by decoded path; a stored folder without a box, no
    // longer granted, is shown nowhere.
    for (qsizetype i = 0; i < m_folderBoxes.size(); ++i) {
        // None named means the Downloads folder.
        const bool checked = rule.folders.isEmpty() ? i == 0 : rule.folders.contains(QFile::decodeName(m_folderPaths[i]));
        m_folderBoxes[i]->setChecked(checked);
    }
    m_reloading = false;
    updateControls();
}

// Starts from the record's rule so fields without a control here are kept, then overwrites each
// field the page shows.
AutoCleanRule AutoCleanSection::shownRule() const
{
    AutoCleanRule rule = m_store->autoCleanRule();
    rule.enabled = m_switch->isChecked();
    rule.oldFiles = m_oldFiles->isChecked();
    rule.largeFiles = m_largeFiles->isChecked();
    rule.largeFilesDays = m_largeFilesDays->value();
    rule.emptyFolders = m_emptyFolders->isChecked();
    // Reads the accepted m_actionIndex rather than the pop-up, which shows Delete while its
    // question is still open.
    rule.action = kActions[m_actionIndex];
    rule.archiveFolder = m_archivePath;
    // qMax guards the -1 a combo box reports when it has no current item.
    rule.frequency = kFrequencies[qMax(0, m_frequency->currentIndex())];
    // Example: with boxes for Downloads and /data, checking only Downloads stores no folders,
    // checking both stores both paths, and checking none keeps the record's list.
    QStringList folders;
    for (qsizetype i = 0; i < m_folderBoxes.size(); ++i)
        if (m_folderBoxes[i]->isChecked())
            folders << QFile::decodeName(m_folderPaths[i]);
    // The Downloads folder alone is kept as none named, so it follows the
    // Downloads folder wherever the desktop puts it. With none checked the
    // record's folders (none of them granted now) stay: none named would
    // mean the Downloads folder, which the user did not choose.
    if (m_folderBoxes.size() > 0 && folders == QStringList{QFile::decodeName(m_folderPaths.first())})
        rule.folders.clear();
    else if (!folders.isEmpty())
        rule.folders = folders;
    return rule;
}

bool AutoCleanSection::anyFolderChecked() const
{
    return std::any_of(m_folderBoxes.cbegin(), m_folderBoxes.cend(), [](const QCheckBox *box) { return box->isChecked(); });
}

// True when at least one kind of item and at least one folder are checked; the switch is only
// allowed on with both.
bool AutoCleanSection::choosesAnything() const
{
    return (m_oldFiles->isChecked() || m_largeFiles->isChecked() || m_emptyFolders->isChecked()) && anyFolderChecked();
}

// Turning on with nothing chosen is refused: the switch is reset under a blocker so this handler
// is not re-entered, and nothing is stored. m_turnedOnHere marks a turn-on made here, so
// setAutoCleanState() also clears the record if the schedule then fails.
void AutoCleanSection::switchToggled(bool on)
{
    if (m_reloading)
        return;
    if (on && !choosesAnything()) {
        const QSignalBlocker blocker(m_switch);
        m_switch->setChecked(false);
        refuse(Translations::localized("Choose at least one kind of item and one folder to clean up automatically."));
        return;
    }
    m_turnedOnHere = on;
    commit();
}

// The box has already changed when this runs; a refusal flips it back under a blocker and stores
// nothing.
void AutoCleanSection::boxToggled(TranslatedCheckBox *box)
{
    if (m_reloading)
        return;
    // Stays -1 for the item-kind boxes, which skips the archive check below.
    const qsizetype folder = m_folderBoxes.indexOf(box);
    QString why;
    // The first case covers unchecking the last item kind or folder while the switch is on. The
    // second covers checking a folder that is or holds the archive folder while Archive is the
    // action.
    if (m_switch->isChecked() && !choosesAnything())
        why = Translations::localized("Choose at least one kind of item and one folder to clean up automatically.");
    else if (folder >= 0 && box->isChecked() && m_actionIndex == kArchiveIndex
             && isInside(QFile::encodeName(m_archivePath), m_folderPaths[folder]))
        why = Translations::localized("Cleaned-up items cannot be moved into %1: it lies in a folder that is cleaned up.")
                  .arg(m_archivePath);
    if (!why.isEmpty()) {
        const QSignalBlocker blocker(box);
        box->setChecked(!box->isChecked());
        refuse(why);
        return;
    }
    commit();
}

// Returns the first checked folder that is or contains archive, comparing encoded bytes through
// isInside().
QString AutoCleanSection::cleanedFolderHolding(const QString &archive) const
{
    const QByteArray path = QFile::encodeName(archive);
    for (qsizetype i = 0; i < m_folderBoxes.size(); ++i)
        if (m_folderBoxes[i]->isChecked() && isInside(path, m_folderPaths[i]))
            return QFile::decodeName(m_folderPaths[i]);
    return QString();
}

// An index below 0 comes from a cleared pop-up. goBack shows the last accepted action again under
// a blocker, so this handler is not called a second time.
void AutoCleanSection::actionChosen(int index)
{
    if (m_reloading || index < 0)
        return;
    const auto goBack = [this] {
        const QSignalBlocker blocker(m_action);
        m_action->setCurrentIndex(m_actionIndex);
    };
    // Archive is accepted only once a folder is taken; chooseArchiveFolder() then sets
    // m_actionIndex and commits by itself.
    if (index == kArchiveIndex) {
        if (!chooseArchiveFolder())
            goBack();
        return;
    }
    // Cancel is the default, and any answer other than the Delete Permanently button, closing the
    // box included, restores the earlier action.
    if (index == kDeleteIndex) {
        QMessageBox box(QMessageBox::Warning, Translations::localized("Delete permanently?"),
                        Translations::localized("The automatic clean-up will delete what it takes instead of moving it to the Trash."),
                        QMessageBox::NoButton, window());
        box.setObjectName(QStringLiteral("autoCleanDeleteQuestion"));
        box.setTextFormat(Qt::PlainText);
        box.setInformativeText(Translations::localized("Nothing it deletes can be undone."));
        QPushButton *deleteButton = box.addButton(Translations::localized("Delete Permanently"), QMessageBox::DestructiveRole);
        QPushButton *cancel = box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(cancel);
        box.exec();
        if (box.clickedButton() != deleteButton) {
            goBack();
            return;
        }
    }
    // Reached for Trash, or for Delete once confirmed.
    m_actionIndex = index;
    commit();
}

// Without a folder asker this acts as if the user gave no folder.
bool AutoCleanSection::chooseArchiveFolder()
{
    const QString chosen = m_askFolder ? m_askFolder(Translations::localized(
                                             "Choose the folder cleaned-up items are moved to. Items are sorted into year and month folders."))
                                       : QString();
    if (chosen.isEmpty())
        return false;
    // Only absolute paths are taken; anything else is refused with the reason shown.
    if (!chosen.startsWith(QLatin1Char('/'))) {
        refuse(Translations::localized("Cleaned-up items cannot be moved into %1: it is not a full path.").arg(chosen));
        return false;
    }
    // Uses the same rule as boxToggled(), which refuses checking a folder that holds the archive
    // once it is chosen.
    if (!cleanedFolderHolding(chosen).isEmpty()) {
        refuse(Translations::localized("Cleaned-up items cannot be moved into %1: it lies in a folder that is cleaned up.").arg(chosen));
        return false;
    }
    m_archivePath = chosen;
    // Also reached from Change Folder… while Archive is already the action; setting the index here
    // covers the call from actionChosen().
    m_actionIndex = kArchiveIndex;
    commit();
    return true;
}

// Ignored during reload(). Clears any earlier refusal or schedule error, stores the shown rule,
// refreshes the controls, then emits recordChanged() before ruleChanged().
void AutoCleanSection::commit()
{
    if (m_reloading)
        return;
    const AutoCleanRule rule = shownRule();
    m_problem.clear();
    m_store->setAutoCleanRule(rule);
    updateControls();
    emit recordChanged();
    emit ruleChanged(rule);
}

// Only shows the reason. Nothing is stored, and m_problem stays until the next commit() or
// setAutoCleanState().
void AutoCleanSection::refuse(const QString &why)
{
    m_problem = why;
    updateControls();
}

void AutoCleanSection::setAutoCleanState(bool available, const QString &message)
{
    m_available = available;
    // A message is kept only while available; when unavailable, updateControls() shows its own
    // fixed status instead.
    m_problem = available ? message : QString();
    // Any failure turns a checked switch off under a blocker, so switchToggled() does not commit
    // or emit ruleChanged().
    if ((!available || !message.isEmpty()) && m_switch->isChecked()) {
        {
            const QSignalBlocker blocker(m_switch);
            m_switch->setChecked(false);
        }
        // What the user just turned on and could not be set up goes off in
        // the record too. A rule stored on, seen from a session where no
        // user manager answers (a remote login), stays as stored: its timer
        // belongs to the desktop session, which still runs it.
        if (available || m_turnedOnHere) {
            AutoCleanRule rule = m_store->autoCleanRule();
            rule.enabled = false;
            m_store->setAutoCleanRule(rule);
            emit recordChanged();
        }
    }
    // Every answer ends the pending turn-on, so a later answer cannot clear the record for a
    // turn-on already answered.
    m_turnedOnHere = false;
    updateControls();
}

// Sets enabling, visibility and the status line from the current state; it stores nothing.
void AutoCleanSection::updateControls()
{
    const bool on = m_switch->isChecked();
    m_switch->setEnabled(m_available);
    m_details->setEnabled(m_available);
    // While off, the choices stay open only when they choose nothing, so the
    // user can choose before turning the switch on.
    m_whatArea->setEnabled(on || !choosesAnything());
    m_folderArea->setEnabled(on || !choosesAnything());
    for (QWidget *control : {static_cast<QWidget *>(m_action), static_cast<QWidget *>(m_archiveRow),
                             static_cast<QWidget *>(m_frequency)})
        control->setEnabled(on);
    // The day count is editable only while Large Files is checked.
    m_largeFilesDays->setEnabled(m_largeFiles->isChecked());
    {
        // A dialog's closing activates the window, which reloads the pop-up
        // from the record before the choice made in the dialog is stored.
        const QSignalBlocker blocker(m_action);
        m_action->setCurrentIndex(m_actionIndex);
    }
    // The archive folder row is shown only while Archive is the accepted action.
    m_archiveRow->setVisible(m_actionIndex == kArchiveIndex);
    m_archiveFolder->setText(m_archivePath);

    // Status order: unavailable first, then a refusal or schedule error, then the frequency while
    // on; otherwise empty and hidden.
    QString status;
    if (!m_available)
        status = Translations::localized("Automatic clean-up needs a systemd user session");
    else if (!m_problem.isEmpty())
        status = m_problem;
    else if (on)
        status = Translations::localized(m_frequency->currentIndex() == 0   ? "Runs daily."
                                         : m_frequency->currentIndex() == 2 ? "Runs monthly."
                                                                            : "Runs weekly.");
    m_status->setText(status);
    m_status->setVisible(!status.isEmpty());
}

} // namespace tarnwick
