/*
 * Builds a tabbed preferences window whose General page holds the launch-scan box, four
 * smart-group threshold pop-ups and the delete-prompt box, with the automatic clean-up and the
 * exclusions as further pages sharing the same settings record. reload copies the record into the
 * controls under the m_reloading guard. Any user edit on the General page runs changed, which
 * writes every control back into the record and then calls save to write the defaults file. The
 * two sections write the record themselves and only ask for save. The record is reloaded whenever
 * the window is shown or activated, and the static readSettings fills the shared record from the
 * defaults file at launch.
 */
#include "preferences/PreferencesWindow.h"

#include "preferences/AutoCleanSection.h"
#include "preferences/ExclusionsSection.h"

#include "controls/AccessibleClasses.h"
#include "controls/FolderChooser.h"
#include "controls/TranslatedCheckBox.h"
#include "controls/TranslatedComboBox.h"
#include "controls/TranslatedLabel.h"
#include "controls/TranslatedLinkButton.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"
#include "support/Translations.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarnwick {

namespace {

// Item i of each pop-up stands for index i of the record's mapping
// (miniSize, smallerSize, inDays, outDays).
void setUpPop(TranslatedComboBox *pop, const QString &name)
{
    // The object names let code and tests find each pop-up by name, and AdjustToContents sizes
    // each box to its widest item text.
    pop->setObjectName(name);
    pop->setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

void addRow(QFormLayout *form, TranslatedLabel *label, QWidget *field)
{
    // Making the field the label's buddy sends the label's mnemonic to the field and ties the two
    // together for screen readers.
    label->setBuddy(field);
    form->addRow(label, field);
}

// One folder from a read-only folder dialog, message above it.
QString askForFolder(QWidget *parent, const QString &message)
{
    // A modal dialog on the stack, gone when the call returns, so nothing about one choice carries
    // over to the next.
    FolderChooser chooser(parent);
    chooser.setWindowTitle(Translations::localized("Choose a Folder"));
    chooser.setMessage(message);
    chooser.setLabelText(QFileDialog::Accept, Translations::localized("Choose"));
    chooser.setDirectory(QDir::home());
    // Cancelling and accepting with nothing chosen both give the empty string that callers read as
    // no folder.
    if (chooser.exec() != QDialog::Accepted || chooser.chosenPaths().empty())
        return QString();
    // Only the first chosen path is used, and QFile::decodeName turns its local 8-bit bytes into a
    // QString.
    return QFile::decodeName(chooser.chosenPaths().front());
}

} // namespace

// Qt::Window keeps it a top-level window of its own even when it is given a parent. m_store is
// taken before any control is built, because every page below reads and writes that one record.
PreferencesWindow::PreferencesWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_store(SettingsRecord::store())
{
    // A window of its own, read as one (a frame with the title as its name).
    AccessibleClasses::readAs(staticMetaObject.className(), QAccessible::Window);
    setObjectName(QStringLiteral("PreferencesWindow"));
    setWindowTitle(Translations::localized("Preferences"));

    // In document mode the tab widget draws no frame around the pages.
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("preferencesPages"));
    m_pages->setDocumentMode(true);
    // Its tab bar takes the focus, with a place of its own in the Tab chain;
    // the pages' frame around it would be read as a nameless stop.
    m_pages->setFocusPolicy(Qt::NoFocus);
    // The General page, whose three rows are stacked in generalLayout further down.
    auto *general = new QWidget(m_pages);
    m_autoScan = new TranslatedCheckBox(QStringLiteral("Scan the Downloads folder automatically at launch"), general);
    m_autoScan->setObjectName(QStringLiteral("autoScanBox"));

    auto *groups = new QGroupBox(Translations::localized("Smart groups"), general);
    // Each pop-up's item order must match the record's index mapping, so index 1 here means 20 MB.
    // Reordering or inserting items changes which threshold a stored index selects.
    m_largeMinSize = new TranslatedComboBox(QStringList{"5 MB", "20 MB", "50 MB", "100 MB"}, groups);
    setUpPop(m_largeMinSize, QStringLiteral("largeMinsizePop"));
    m_smallerMax = new TranslatedComboBox(QStringList{"5 KB", "20 KB", "50 KB", "100 KB"}, groups);
    setUpPop(m_smallerMax, QStringLiteral("smallerMaxPop"));
    m_lastAccessed = new TranslatedComboBox(QStringList{"180 days", "90 days", "30 days"}, groups);
    setUpPop(m_lastAccessed, QStringLiteral("lastAccesedPop"));
    m_oldFlag = new TranslatedComboBox(QStringList{"360 days", "720 days", "1080 days"}, groups);
    setUpPop(m_oldFlag, QStringLiteral("oldFlagPop"));

    auto *form = new QFormLayout(groups);
    // Fields keep their size hint instead of stretching to the form's width.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    addRow(form, new TranslatedLabel(QStringLiteral("Large Files: larger than"), groups), m_largeMinSize);
    addRow(form, new TranslatedLabel(QStringLiteral("Small Files: smaller than"), groups), m_smallerMax);
    addRow(form, new TranslatedLabel(QStringLiteral("Recent: added within the last"), groups), m_lastAccessed);
    addRow(form, new TranslatedLabel(QStringLiteral("Old Files: added more than"), groups), m_oldFlag);
    auto *nextScan = new TranslatedLabel(QStringLiteral("Changes apply from the next scan."), groups);
    nextScan->setWordWrap(true);
    form->addRow(nextScan);

    m_deletePrompt = new TranslatedCheckBox(QStringLiteral("Ask before deleting"), general);
    m_deletePrompt->setObjectName(QStringLiteral("deletePromptBox"));

    // Both link buttons belong to the window rather than to a page, so they stay below the tabs
    // whichever page is showing.
    m_savedSpace = new TranslatedLinkButton(QStringLiteral("Show Saved Space"), this);
    m_savedSpace->setObjectName(QStringLiteral("savedSpaceButton"));

    m_recentCleanups = new TranslatedLinkButton(QStringLiteral("Show Recent Clean-ups"), this);
    m_recentCleanups->setObjectName(QStringLiteral("recentCleanupsButton"));

    auto *generalLayout = new QVBoxLayout(general);
    generalLayout->setContentsMargins(4, 14, 4, 4);
    generalLayout->setSpacing(14);
    generalLayout->addWidget(m_autoScan);
    generalLayout->addWidget(groups);
    generalLayout->addWidget(m_deletePrompt);
    generalLayout->addStretch(1);
    // Both sections get the same shared record, so what one page writes is what the others read at
    // their next reload.
    m_autoClean = new AutoCleanSection(m_store, m_pages);
    m_exclusions = new ExclusionsSection(m_store, m_pages);
    m_pages->addTab(general, Translations::localized("General"));
    m_pages->addTab(m_autoClean, Translations::localized("Clean up automatically"));
    m_pages->addTab(m_exclusions, Translations::localized("Never touch"));
    // Must come after both sections exist, since it hands the asker to each of them. The default
    // asker opens the folder dialog with this window as its parent.
    setFolderAsker([this](const QString &message) { return askForFolder(this, message); });

    auto *links = new QHBoxLayout;
    links->setSpacing(18);
    links->addWidget(m_savedSpace);
    links->addWidget(m_recentCleanups);
    links->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(14);
    layout->addWidget(m_pages);
    layout->addLayout(links);
    // SetFixedSize makes the window exactly its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Filled before the signals below are connected, so setting the first values triggers no
    // write.
    reload();

    // Each General-page control goes through changed, which reads all of them, so one handler
    // serves every box and pop-up.
    connect(m_autoScan, &QCheckBox::toggled, this, &PreferencesWindow::changed);
    connect(m_deletePrompt, &QCheckBox::toggled, this, &PreferencesWindow::changed);
    for (TranslatedComboBox *pop : {m_largeMinSize, m_smallerMax, m_lastAccessed, m_oldFlag})
        connect(pop, &QComboBox::currentIndexChanged, this, &PreferencesWindow::changed);
    connect(m_savedSpace, &QPushButton::clicked, this, &PreferencesWindow::savedSpaceRequested);
    connect(m_recentCleanups, &QPushButton::clicked, this, &PreferencesWindow::recentCleanupsRequested);
    // The sections have already written the record, so their changes go straight to save instead
    // of through changed. The rule itself is passed on to whoever applies the schedule.
    connect(m_autoClean, &AutoCleanSection::recordChanged, this, &PreferencesWindow::save);
    connect(m_autoClean, &AutoCleanSection::ruleChanged, this, &PreferencesWindow::autoCleanChanged);
    connect(m_exclusions, &ExclusionsSection::recordChanged, this, &PreferencesWindow::save);
    // Escape closes the window, and showing it again runs showEvent, which reloads the record.
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

PreferencesWindow::~PreferencesWindow() = default;

void PreferencesWindow::reload()
{
    // Only the record changes the controls here; writing it back would be
    // a write of nothing.
    m_reloading = true;
    // An index outside the pop-up's items selects nothing (-1) instead of failing. A stored 6 with
    // four items leaves the pop-up blank, and changed then keeps the 6 in the record.
    const auto indexIn = [](TranslatedComboBox *pop, qint64 index) {
        pop->setCurrentIndex(index >= 0 && index < pop->count() ? int(index) : -1);
    };
    m_autoScan->setChecked(m_store->autoScan());
    indexIn(m_largeMinSize, m_store->largeMinSizeIndex());
    indexIn(m_smallerMax, m_store->smallerMaxIndex());
    indexIn(m_lastAccessed, m_store->lastAccessedIndex());
    indexIn(m_oldFlag, m_store->oldFlagIndex());
    // The box asks the opposite of the record: checked means the prompt is not hidden.
    m_deletePrompt->setChecked(!m_store->hideDeletePrompt());
    // Cleared before the sections reload, since they guard their own controls. Every toggled or
    // currentIndexChanged emitted above reached changed and returned at once.
    m_reloading = false;
    m_autoClean->reload();
    m_exclusions->reload();
}

void PreferencesWindow::setFolderAsker(std::function<QString(const QString &message)> asker)
{
    // Copied into the first section and moved into the second. Swapping these two lines would hand
    // the second section an empty function.
    m_autoClean->setFolderAsker(asker);
    m_exclusions->setFolderAsker(std::move(asker));
}

void PreferencesWindow::setAutoCleanState(bool available, const QString &message)
{
    m_autoClean->setAutoCleanState(available, message);
}

void PreferencesWindow::changed()
{
    // Set by reload while it fills the controls, whose signals would otherwise write the same
    // values straight back.
    if (m_reloading)
        return;
    // Every control is written, not only the one whose signal arrived.
    m_store->setAutoScan(m_autoScan->isChecked());
    // An index the record holds but no item stands for (a hand-edited file)
    // stays as it is until the user picks an item.
    if (m_largeMinSize->currentIndex() >= 0)
        m_store->setLargeMinSizeIndex(m_largeMinSize->currentIndex());
    if (m_smallerMax->currentIndex() >= 0)
        m_store->setSmallerMaxIndex(m_smallerMax->currentIndex());
    if (m_lastAccessed->currentIndex() >= 0)
        m_store->setLastAccessedIndex(m_lastAccessed->currentIndex());
    if (m_oldFlag->currentIndex() >= 0)
        m_store->setOldFlagIndex(m_oldFlag->currentIndex());
    // Inverted as in reload: an unchecked box stores true, which hides the prompt.
    m_store->setHideDeletePrompt(!m_deletePrompt->isChecked());
    save();
}

void PreferencesWindow::save()
{
    SettingsFile &defaults = SettingsFile::standardUserDefaults();
    // Set on the same defaults object that storeTo then writes the rest of the record into.
    defaults.setValue(QLatin1String(kAutoScanKey), m_store->autoScan());
    QString error;
    // A failed save is only logged, and the record in memory keeps the new values.
    if (!SettingsRecord::storeTo(defaults, &error))
        qWarning("Tarnwick: the settings could not be saved: %s", qPrintable(error));
}

void PreferencesWindow::showEvent(QShowEvent *event)
{
    // Reloading before the base handler puts the record's values in the controls before the window
    // is first drawn.
    reload();
    QWidget::showEvent(event);
}

bool PreferencesWindow::event(QEvent *event)
{
    // The delete confirmation's "Don't show this again" may have changed the
    // record while the window stood open behind the main one.
    if (event->type() == QEvent::WindowActivate)
        reload();
    return QWidget::event(event);
}

// Static, so the shared record can be filled from the defaults file before any window exists.
void PreferencesWindow::readSettings()
{
    SettingsFile &defaults = SettingsFile::standardUserDefaults();
    SettingsRecord::readFrom(defaults);
    // Only a boolean stored under the key replaces the value. A missing or differently typed value
    // leaves what readFrom put in the record.
    if (const QJsonValue autoScan = defaults.value(QLatin1String(kAutoScanKey)); autoScan.isBool())
        SettingsRecord::store()->setAutoScan(autoScan.toBool());
}

} // namespace tarnwick
