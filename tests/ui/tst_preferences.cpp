/*
 * Checks the preferences window, the application menu with its shortcuts, and the feedback, help,
 * saved-space and recent clean-up windows. Some checks drive a bare PreferencesWindow and others
 * the whole launched Application. Every check goes through the shared SettingsRecord store and the
 * defaults file under a temporary config home. initTestCase points XDG_CONFIG_HOME at that home
 * before anything reads settings. init then deletes the defaults file and replaces the store
 * before each test function and data row, and cleanup removes the scanned folder. What reached the
 * disk is checked by reopening the defaults file read-only through writtenRecord, so an in-memory
 * change alone never passes.
 */
#include "AppWindows.h"
#include "Application.h"
#include "access/FolderGrants.h"
#include "charts/BarChart.h"
#include "charts/SavedSpaceWindow.h"
#include "cleanups/RecentCleanupsWindow.h"
#include "controls/RoundButton.h"
#include "controls/TranslatedButton.h"
#include "controls/TranslatedCheckBox.h"
#include "controls/TranslatedComboBox.h"
#include "controls/TranslatedLinkButton.h"
#include "desktop/UserFolders.h"
#include "home/HomeView.h"
#include "preferences/AutoCleanSection.h"
#include "preferences/ExclusionsSection.h"
#include "preferences/PreferencesWindow.h"
#include "results/ResultsView.h"
#include "scan/CategoryTable.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"
#include "shell/AboutBox.h"
#include "shell/FeedbackWindow.h"
#include "shell/HelpPopover.h"
#include "shell/MainWindow.h"
#include "support/ProductInfo.h"

#include "AppFlowSupport.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

using namespace tarnwick;

using namespace AppFlowSupport;
using namespace TestSupport;

// The preferences window against the shared settings record and the defaults
// file, the application menu with its shortcuts, and the feedback and help
// windows it reaches, all through the real Application.
class TestPreferences : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs initTestCase once before everything, and init and cleanup around every test
    // function and every row of its _data table.
    void initTestCase();
    void init();
    void cleanup();

    void defaultsAreShown();
    void itemsMeanTheirValues_data();
    void itemsMeanTheirValues();
    void fourthLargeItemAppliesAtOnceAndToTheNextScan();
    void twoOpensShowOneWindow();
    void restoredValuesAreShown();
    void deleteConfirmationComesBack();
    void automaticScanLastsAcrossLaunches();

    void autoCleanSwitchOpensTheSection_data();
    void autoCleanSwitchOpensTheSection();
    void nothingChosenIsRefused_data();
    void nothingChosenIsRefused();
    void autoCleanActionChoices_data();
    void autoCleanActionChoices();
    void choicesReachTheRecordAndTheFile_data();
    void choicesReachTheRecordAndTheFile();
    void scheduleStateTurnsTheSwitchOff_data();
    void scheduleStateTurnsTheSwitchOff();
    void patternsNameNamesOnly_data();
    void patternsNameNamesOnly();
    void windowsMadeLaterTakeTheScheduleState();

    void menuHoldsTheActions();
    void shortcutsReachTheirWindows_data();
    void shortcutsReachTheirWindows();
    void menuActionsReachTheirWindows();
    void barChartOpensSavedSpace();

    void feedbackOpensTheMailClient();
    void feedbackToTheConfiguredAddress();
    void helpNamesCategoriesThresholdsAndSettings();

private:
    // A folder granted through the defaults file the window reads.
    QByteArray grantedFolder();
    // Encoded path of the folder the scanning tests fill; cleanup deletes it after each test, so
    // it need not exist beforehand.
    QByteArray folder() const { return QFile::encodeName(m_home.path()) + "/scanned"; }
    // Static because it reads only the file on disk, never this object's state.
    static QJsonObject writtenRecord();

    // Lives as long as the test object, so the config home and scanned folders stay put across all
    // tests and are removed only at the end.
    QTemporaryDir m_home;
};

namespace {

// The hub's automatic clean-up tasks finished and their answers delivered.
void settle(Application &app)
{
    // Waits first so every queued task has finished, then processes events so the signals those
    // tasks queued for the GUI thread are delivered; the reverse order could leave late answers
    // undelivered.
    app.autoCleanFlow().waitForIdle();
    QCoreApplication::processEvents();
}

} // namespace

void TestPreferences::initTestCase()
{
    // Everything else is written under this directory, so a failed temporary directory must stop
    // the run.
    QVERIFY(m_home.isValid());
    // Set before any SettingsFile or Application reads it, so the standard defaults file resolves
    // under the temporary home; help checks later that this path ends in tarnwick/defaults.json.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()) + "/config");
}

void TestPreferences::init()
{
    // Each test starts with no defaults file; nothingChosenIsRefused relies on this to show that a
    // refused change wrote nothing.
    QFile::remove(m_home.path() + QStringLiteral("/config/tarnwick/defaults.json"));
    // Drops the cached standard defaults so the next use reads the file that was just removed
    // rather than stale contents.
    SettingsFile::resetStandardUserDefaultsForTesting();
    // Replacing the store with null and then calling store() gives each test a fresh record at its
    // defaults.
    SettingsRecord::setStore(nullptr);
    // The default has automatic scan on (defaultsAreShown resets the store and finds the box
    // checked); every other test starts with it off.
    SettingsRecord::store()->setAutoScan(false);
}

void TestPreferences::cleanup()
{
    // folder() is encoded bytes, so it is decoded back to a QString for QDir; removing a folder
    // that does not exist is harmless.
    QDir(QFile::decodeName(folder())).removeRecursively();
}

QJsonObject TestPreferences::writtenRecord()
{
    // A separate read-only handle on the standard path sees only what was flushed to disk, never
    // the in-memory record.
    SettingsFile onDisk(SettingsFile::standardFilePath(), SettingsFile::Access::ReadOnly);
    // QJsonValue::toObject gives an empty object when the key is absent, so checks against a
    // never-written file read defaults or empty values.
    return onDisk.value(QLatin1String(SettingsRecord::kDefaultsKey)).toObject();
}

void TestPreferences::defaultsAreShown()
{
    // Resets again here so the window sees the record's own defaults, including automatic scan on,
    // which init turned off.
    SettingsRecord::setStore(nullptr);
    PreferencesWindow window;
    // A window made without a store uses the shared one, so changes in the window reach every
    // other reader.
    QCOMPARE(window.store(), SettingsRecord::store());
    QVERIFY(window.autoScanBox()->isChecked());
    // Index 1 of the large-size list is 20 MB and index 0 of the small list is 5 KB, per the item
    // table in itemsMeanTheirValues_data.
    QCOMPARE(window.largeMinSizePop()->currentIndex(), 1);
    QCOMPARE(window.smallerMaxPop()->currentIndex(), 0);
    // Recent defaults to 90 days (index 1) and Old Files to 360 days (index 0).
    QCOMPARE(window.lastAccessedPop()->currentIndex(), 1);
    QCOMPARE(window.oldFlagPop()->currentIndex(), 0);
    QVERIFY(window.deletePromptBox()->isChecked());
    QCOMPARE(window.largeMinSizePop()->count(), 4);
    QCOMPARE(window.smallerMaxPop()->count(), 4);
    QCOMPARE(window.lastAccessedPop()->count(), 3);
    QCOMPARE(window.oldFlagPop()->count(), 3);
    // Recent and Old Files are placed by the date an item was added, and say so.
    QStringList dateRows;
    // The labels are found through their buddy combo boxes, so wording can be checked without
    // object names on the labels.
    for (const QLabel *label : window.findChildren<QLabel *>())
        if (label->buddy() == window.lastAccessedPop() || label->buddy() == window.oldFlagPop())
            dateRows << label->text();
    // Sorted because findChildren gives no promised order; after sorting, "Old Files…" comes
    // before "Recent…".
    dateRows.sort();
    QCOMPARE(dateRows, (QStringList{"Old Files: added more than", "Recent: added within the last"}));
}

void TestPreferences::itemsMeanTheirValues_data()
{
    // Each row names a combo box by object name, an item index, the text that item shows and the
    // value the store derives from it.
    QTest::addColumn<QString>("pop");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    // Sizes are decimal bytes: 5 MB is 5,000,000 and 5 KB is 5,000, so "large 1" expects
    // 20,000,000.
    const qint64 large[] = {5'000'000, 20'000'000, 50'000'000, 100'000'000};
    const char *largeText[] = {"5 MB", "20 MB", "50 MB", "100 MB"};
    const qint64 small[] = {5'000, 20'000, 50'000, 100'000};
    const char *smallText[] = {"5 KB", "20 KB", "50 KB", "100 KB"};
    // Four size items per list and three day items per list make 8 + 6 = 14 rows.
    for (int i = 0; i < 4; ++i) {
        QTest::addRow("large %d", i) << "largeMinsizePop" << i << largeText[i] << large[i];
        QTest::addRow("small %d", i) << "smallerMaxPop" << i << smallText[i] << small[i];
    }
    // Recent runs from longest to shortest (180 down to 30 days) while Old Files grows (360 up to
    // 1080), so index 1 means 90 and 720 days respectively.
    const qint64 recent[] = {180, 90, 30};
    const qint64 old[] = {360, 720, 1080};
    for (int i = 0; i < 3; ++i) {
        QTest::addRow("recent %d", i) << "lastAccesedPop" << i << QStringLiteral("%1 days").arg(recent[i]) << recent[i];
        QTest::addRow("old %d", i) << "oldFlagPop" << i << QStringLiteral("%1 days").arg(old[i]) << old[i];
    }
}

void TestPreferences::itemsMeanTheirValues()
{
    QFETCH(QString, pop);
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(qint64, value);
    PreferencesWindow window;
    // Looked up by object name, so the strings in the rows must match the object names exactly as
    // spelt.
    auto *box = window.findChild<TranslatedComboBox *>(pop);
    QVERIFY(box);
    // Start from another item, so choosing this one is a change.
    box->setCurrentIndex(index == 2 ? 0 : 2);
    box->setCurrentIndex(index);
    QCOMPARE(box->currentText(), text);
    // The value is read from the shared store, not the window, so the row passes only if choosing
    // the item updated the record.
    const SettingsRecord &store = *SettingsRecord::store();
    // Each object name selects its own getter; any other name falls through to outDays, which
    // covers the Old Files rows.
    const qint64 derived = pop == QLatin1String("largeMinsizePop") ? store.miniSize()
        : pop == QLatin1String("smallerMaxPop")                    ? store.smallerSize()
        : pop == QLatin1String("lastAccesedPop")                   ? store.inDays()
                                                                   : store.outDays();
    QCOMPARE(derived, value);
}

void TestPreferences::fourthLargeItemAppliesAtOnceAndToTheNextScan()
{
    // 30,000,000 bytes on disk: Large with the default 20 MB, not with 100 MB.
    QVERIFY(makeDir(folder()));
    // A 30,000,000-byte file sits between 20 MB and 100 MB, so the category it lands in depends
    // only on the large-size threshold.
    QVERIFY(writeFile(folder() + "/data.bin", 30'000'000));
    Application app;
    launch(app);
    // One spy serves both scans; each wait returns on a new emission, so the second wait sees the
    // second scan finish.
    QSignalSpy finished(&app, &Application::scanFinished);
    app.scan({folder()}, app.homeView()->scanButton()->titleCallback());
    QVERIFY(finished.wait(20000));
    // With the default 20 MB threshold the single file is the one Large Files item.
    QCOMPARE(app.categories()[CategoryTable::LargeFiles]->contents().size(), std::size_t(1));
    // Back to the home view so the second scan starts from the same place as the first.
    app.back();

    app.windows()->openPreferences();
    // Index 3 is 100 MB.
    app.windows()->preferences()->largeMinSizePop()->setCurrentIndex(3);
    // The store changes as soon as the item is chosen, without the window being closed.
    QCOMPARE(SettingsRecord::store()->miniSize(), 100'000'000);
    // Written to the defaults file at once, not only at quit.
    QCOMPARE(writtenRecord().value(QStringLiteral("largeMinsizeIndex")).toInteger(), 3);

    app.scan({folder()}, app.homeView()->scanButton()->titleCallback());
    QVERIFY(finished.wait(20000));
    // The same file is now under the threshold: Large Files is empty and the file shows up in
    // Other.
    QVERIFY(app.categories()[CategoryTable::LargeFiles]->contents().empty());
    QCOMPARE(app.categories()[CategoryTable::Other]->contents().size(), std::size_t(1));
}

void TestPreferences::twoOpensShowOneWindow()
{
    Application app;
    launch(app);
    app.windows()->openPreferences();
    // The window is made on the first open and kept by AppWindows afterwards.
    PreferencesWindow *first = app.windows()->preferences();
    QVERIFY(first && first->isVisible());
    // Closing only hides it, since the same pointer is handed back and shown again on the next
    // open.
    first->close();
    app.windows()->openPreferences();
    // A second open while already visible must not make another window.
    app.windows()->openPreferences();
    QCOMPARE(app.windows()->preferences(), first);
    QVERIFY(first->isVisible());
    // The preferences window is a child of the main window, and exactly one exists after three
    // opens.
    QCOMPARE(app.window()->findChildren<PreferencesWindow *>().size(), 1);
}

void TestPreferences::restoredValuesAreShown()
{
    {
        // The scope writes a non-default record to the defaults file and then lets go of it, so
        // what follows must come from the file.
        SettingsRecord::setStore(nullptr);
        auto record = SettingsRecord::store();
        record->setLargeMinSizeIndex(2);
        record->setSmallerMaxIndex(3);
        record->setLastAccessedIndex(2);
        record->setOldFlagIndex(1);
        // Hiding the delete prompt shows as an unchecked confirmation box.
        record->setHideDeletePrompt(true);
        QVERIFY(SettingsRecord::storeTo(SettingsFile::standardUserDefaults()));
    }
    // Cache and store are reset so that launch reads the values back from disk, not from memory.
    SettingsFile::resetStandardUserDefaultsForTesting();
    SettingsRecord::setStore(nullptr);
    Application app;
    launch(app); // restores the record, then the window is made
    app.windows()->openPreferences();
    PreferencesWindow *window = app.windows()->preferences();
    // Each combo box shows the stored index: 2, 3, 2 and 1, none of them the default.
    QCOMPARE(window->largeMinSizePop()->currentIndex(), 2);
    QCOMPARE(window->smallerMaxPop()->currentIndex(), 3);
    QCOMPARE(window->lastAccessedPop()->currentIndex(), 2);
    QCOMPARE(window->oldFlagPop()->currentIndex(), 1);
    QVERIFY(!window->deletePromptBox()->isChecked());

    // Changed elsewhere while the window was closed: shown when it comes back.
    window->close();
    // Changed directly in the store while the window is hidden; opening again must re-read the
    // store, not keep the old state.
    SettingsRecord::store()->setHideDeletePrompt(false);
    app.windows()->openPreferences();
    QVERIFY(window->deletePromptBox()->isChecked());
}

void TestPreferences::deleteConfirmationComesBack()
{
    // The box is the inverse of hideDeletePrompt: hidden prompt means unchecked.
    SettingsRecord::store()->setHideDeletePrompt(true);
    PreferencesWindow window;
    QVERIFY(!window.deletePromptBox()->isChecked());
    // One click checks the box and so clears the hidden flag.
    window.deletePromptBox()->click();
    QVERIFY(!SettingsRecord::store()->hideDeletePrompt());
    // The fallback true would make a missing key fail, so this passes only if false was written.
    QCOMPARE(writtenRecord().value(QStringLiteral("is_hidden_delete_prompt")).toBool(true), false);
}

void TestPreferences::automaticScanLastsAcrossLaunches()
{
    // Set on, then turned off in the window, so the value that must survive (off) differs from the
    // default (on).
    SettingsRecord::store()->setAutoScan(true);
    {
        // The window lives only inside the scope, so it is gone before the settings are reloaded.
        PreferencesWindow window;
        QVERIFY(window.autoScanBox()->isChecked());
        window.autoScanBox()->click();
        QVERIFY(!SettingsRecord::store()->autoScan());
    }
    // Clearing the cache and store forces startLaunch to read the value that the click wrote to
    // disk.
    SettingsFile::resetStandardUserDefaultsForTesting();
    SettingsRecord::setStore(nullptr);
    Application app;
    // startLaunch is enough to restore the record, without the rest of launch.
    app.startLaunch();
    QVERIFY(!SettingsRecord::store()->autoScan());
}

QByteArray TestPreferences::grantedFolder()
{
    // Made under the temporary home, so cleanup of m_home also removes it.
    const QByteArray granted = realOf(QFile::encodeName(m_home.path())) + "/granted";
    // Gives an empty result when the folder can neither be found nor made, which the caller's
    // QVERIFY turns into a failure.
    if (!exists(granted) && !makeDir(granted))
        return QByteArray();
    // The grant is recorded in the standard defaults, which the preferences window reads when it
    // lists the folders it may clean.
    FolderGrants grants(SettingsFile::standardUserDefaults());
    // Empty on failure, so callers test only for an empty result.
    return grants.persistPermissionPath(granted) ? granted : QByteArray();
}

namespace {

AutoCleanRule ruleOf(const QJsonObject &record)
{
    // Picks the rule's JSON out of a defaults object under AutoCleanRule::kKey and parses it.
    return AutoCleanRule::fromJson(record.value(QLatin1String(AutoCleanRule::kKey)));
}

// Clicks the button of the modal message box that shows next whose role is
// role, and says which box it was.
void answerNextBox(QMessageBox::ButtonRole role, QString *shown)
{
    // A zero-delay timer fires only once an event loop runs, which happens inside the modal box's
    // exec, so this must be armed before the call that opens the box.
    QTimer::singleShot(0, qApp, [role, shown] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // When no modal box is up the timer does nothing and *shown stays as it was.
        if (!box)
            return;
        *shown = box->text() + QLatin1Char('\n') + box->informativeText();
        // Only the first button with the wanted role is clicked, which ends the box's exec and
        // lets the caller go on.
        for (QAbstractButton *button : box->buttons())
            if (box->buttonRole(button) == role) {
                button->click();
                return;
            }
    });
}

} // namespace

void TestPreferences::autoCleanSwitchOpensTheSection_data()
{
    // Frequency indexes 0, 1 and 2 are daily, weekly and monthly; the status line is empty while
    // the rule is off.
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<QString>("status");
    // The off row uses weekly, the frequency of a fresh rule, as the later check with "Runs
    // weekly." also shows.
    QTest::newRow("off") << false << 1 << QString();
    QTest::newRow("on, daily") << true << 0 << "Runs daily.";
    QTest::newRow("on, weekly") << true << 1 << "Runs weekly.";
    QTest::newRow("on, monthly") << true << 2 << "Runs monthly.";
}

void TestPreferences::autoCleanSwitchOpensTheSection()
{
    QFETCH(bool, enabled);
    QFETCH(int, frequency);
    QFETCH(QString, status);
    AutoCleanRule rule;
    QVERIFY(!rule.enabled); // off unless the user turns it on
    // Only enabled and frequency differ from a fresh rule; the other fields keep their defaults.
    rule.enabled = enabled;
    rule.frequency = AutoCleanRule::Frequency(frequency);
    SettingsRecord::store()->setAutoCleanRule(rule);
    PreferencesWindow window;
    AutoCleanSection *section = window.autoCleanSection();
    QCOMPARE(section->switchBox()->isChecked(), enabled);
    // The switch itself is always enabled here; only the controls under it follow its state.
    QVERIFY(section->switchBox()->isEnabled());
    // QVERIFY2 inside a lambda returns from the lambda only, so a failure is recorded but the test
    // body carries on.
    const auto openAsTheSwitch = [&](bool on) {
        for (QWidget *control : std::initializer_list<QWidget *>{section->oldFilesBox(), section->largeFilesBox(),
                                                                 section->emptyFoldersBox(), section->actionPop(),
                                                                 section->frequencyPop(), section->folderBoxes().first()})
            QVERIFY2(control->isEnabled() == on, qPrintable(control->objectName()));
    };
    openAsTheSwitch(enabled);
    QCOMPARE(section->statusLabel()->text(), status);
    QCOMPARE(section->frequencyPop()->currentIndex(), frequency);
    // The Downloads folder is offered, and checked while the rule names none.
    QVERIFY(section->folderBoxes().first()->isChecked());
    QCOMPARE(section->folderPaths().first(), UserFolders::downloadsFolder());

    // Clicking flips the rule, so the section opens or closes and both the store and the defaults
    // file follow at once.
    section->switchBox()->click();
    openAsTheSwitch(!enabled);
    QCOMPARE(SettingsRecord::store()->autoCleanRule().enabled, !enabled);
    QCOMPARE(ruleOf(writtenRecord()).enabled, !enabled);
}

void TestPreferences::nothingChosenIsRefused_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("click");
    // Turning on a rule that takes nothing, or one whose only folder is no
    // longer granted; unchecking the last kind or folder of a rule that is on.
    QTest::newRow("no kind, turned on") << "no kind" << "switch";
    QTest::newRow("no folder, turned on") << "no folder" << "switch";
    QTest::newRow("last kind unchecked") << "on" << "old files";
    QTest::newRow("last folder unchecked") << "on" << "downloads";
}

void TestPreferences::nothingChosenIsRefused()
{
    QFETCH(QString, start);
    QFETCH(QString, click);
    // "no kind" clears old files, the one kind a fresh rule holds; "no folder" names only an
    // ungranted path; "on" is a fresh rule turned on.
    AutoCleanRule rule;
    if (start == QLatin1String("no kind"))
        rule.oldFiles = false;
    else if (start == QLatin1String("no folder"))
        rule.folders = QStringList{m_home.path() + QStringLiteral("/no longer granted")};
    else
        rule.enabled = true;
    SettingsRecord::store()->setAutoCleanRule(rule);
    PreferencesWindow window;
    AutoCleanSection *section = window.autoCleanSection();
    QList<AutoCleanRule> emitted;
    connect(&window, &PreferencesWindow::autoCleanChanged, this, [&emitted](const AutoCleanRule &r) { emitted << r; });
    // The switch for rules that are off; Old Files or the first folder box for a rule that is on,
    // whose last choice would otherwise go.
    QCheckBox *box = click == QLatin1String("switch")       ? section->switchBox()
                   : click == QLatin1String("old files") ? section->oldFilesBox()
                                                           : section->folderBoxes().first();
    const bool before = box->isChecked();
    QVERIFY(box->isEnabled());
    box->click();
    // A refused click puts the box back to its state before the click.
    QCOMPARE(box->isChecked(), before);
    QVERIFY2(section->statusLabel()->text().contains(QLatin1String("Choose at least one kind of item and one folder")),
             qPrintable(section->statusLabel()->text()));
    // Nothing moved: the store still holds the rule as set, no change signal went out and no
    // defaults file was written.
    QCOMPARE(SettingsRecord::store()->autoCleanRule(), rule);
    QVERIFY(emitted.isEmpty());
    QVERIFY(!QFile::exists(SettingsFile::standardFilePath()));
    // Only rules refused while off go on to show that choosing the missing part lets the switch
    // turn on.
    if (click != QLatin1String("switch"))
        return;
    // Refused while off: what is missing can be chosen, and then it turns on.
    QCheckBox *missing = start == QLatin1String("no kind") ? section->oldFilesBox() : section->folderBoxes().first();
    QVERIFY(missing->isEnabled());
    missing->click();
    section->switchBox()->click();
    QVERIFY(section->switchBox()->isChecked());
    QVERIFY(SettingsRecord::store()->autoCleanRule().enabled);
    // A fresh rule runs weekly, so the status names weekly once it is on.
    QCOMPARE(section->statusLabel()->text(), QStringLiteral("Runs weekly."));
}

void TestPreferences::autoCleanActionChoices_data()
{
    // Action index 0 is the rule's starting action, 1 means move to a folder and 2 means delete,
    // as the rows show.
    QTest::addColumn<int>("choose");
    QTest::addColumn<QString>("answer"); // the question's button, or the folder given
    QTest::addColumn<int>("shownAfter");
    QTest::addColumn<QString>("archiveAfter");
    QTest::addColumn<QString>("statusHas");
    const QString archive = QStringLiteral("/srv/archive");
    // Cancelling the delete question, or giving no folder, falls back to index 0.
    QTest::newRow("delete, cancelled") << 2 << "cancel" << 0 << QString() << QString();
    QTest::newRow("delete, confirmed") << 2 << "delete" << 2 << QString() << QString();
    QTest::newRow("folder chosen") << 1 << archive << 1 << archive << QString();
    QTest::newRow("folder dialog cancelled") << 1 << QString() << 0 << QString() << QString();
    // A target inside the cleaned Downloads folder, or that folder itself, is refused with a
    // message in the status line.
    QTest::newRow("folder inside the Downloads folder")
        << 1 << QFile::decodeName(UserFolders::downloadsFolder()) + QStringLiteral("/Sorted") << 0 << QString()
        << "lies in a folder that is cleaned up";
    QTest::newRow("the Downloads folder itself")
        << 1 << QFile::decodeName(UserFolders::downloadsFolder()) << 0 << QString() << "lies in a folder that is cleaned up";
}

void TestPreferences::autoCleanActionChoices()
{
    QFETCH(int, choose);
    QFETCH(QString, answer);
    QFETCH(int, shownAfter);
    QFETCH(QString, archiveAfter);
    QFETCH(QString, statusHas);
    AutoCleanRule rule;
    rule.enabled = true;
    SettingsRecord::store()->setAutoCleanRule(rule);
    PreferencesWindow window;
    QStringList asked;
    // The asker stands in for the folder dialog: it records the prompt and returns the row's
    // answer, with an empty string meaning cancelled.
    window.setFolderAsker([&asked, &window, answer](const QString &message) {
        asked << message;
        // The dialog's closing activates the window, which reloads.
        window.reload();
        return answer;
    });
    AutoCleanSection *section = window.autoCleanSection();
    QString question;
    // Armed before the change, because the question opens inside setCurrentIndex and blocks there
    // until answered.
    if (choose == 2)
        answerNextBox(answer == QLatin1String("delete") ? QMessageBox::DestructiveRole : QMessageBox::RejectRole, &question);
    // This one call runs the whole choice: question or folder prompt, check and store.
    section->actionPop()->setCurrentIndex(choose);

    QCOMPARE(section->actionPop()->currentIndex(), shownAfter);
    const AutoCleanRule stored = SettingsRecord::store()->autoCleanRule();
    // The stored action follows the shown index, so a refused choice leaves both at 0.
    QCOMPARE(int(stored.action), shownAfter);
    QCOMPARE(stored.archiveFolder, archiveAfter);
    // When the choice falls back, the file reads back as a default rule, not the enabled one set
    // in the store, so nothing was written; otherwise the file matches the store.
    QCOMPARE(ruleOf(writtenRecord()), shownAfter == 0 ? AutoCleanRule() : stored);
    if (choose == 2) {
        // Asked once, naming that nothing can be undone.
        QVERIFY2(question.contains(QLatin1String("can be undone")), qPrintable(question));
        // Choosing delete asks only the question, never for a folder.
        QVERIFY(asked.isEmpty());
    } else {
        // The folder prompt is shown exactly once per choice, whatever the answer.
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.first().contains(QLatin1String("year and month folders")));
        QCOMPARE(section->archiveFolderLabel()->text(), archiveAfter.isEmpty() ? QString() : archiveAfter);
        // The archive folder line is shown only while the move-to-folder action stands.
        QCOMPARE(section->archiveFolderLabel()->isVisibleTo(section), shownAfter == 1);
    }
    // Only the refused-folder rows name a message to look for.
    if (!statusHas.isEmpty())
        QVERIFY2(section->statusLabel()->text().contains(statusHas), qPrintable(section->statusLabel()->text()));
}

void TestPreferences::choicesReachTheRecordAndTheFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("large files older than 90 days") << "large";
    QTest::newRow("empty folders") << "empty";
    QTest::newRow("monthly") << "monthly";
    QTest::newRow("a granted folder too") << "granted";
    QTest::newRow("a granted folder alone") << "granted alone";
    QTest::newRow("turned off") << "off";
    QTest::newRow("excluded folder") << "exclude folder";
    QTest::newRow("excluded folder removed") << "remove folder";
    QTest::newRow("excluded pattern") << "exclude pattern";
}

// Each row makes one change to an enabled rule or to the exclusions, then checks that the window,
// the store, the file and the change signal all agree.
void TestPreferences::choicesReachTheRecordAndTheFile()
{
    QFETCH(QString, change);
    // A granted folder must exist so the window lists a second folder box.
    const QByteArray granted = grantedFolder();
    QVERIFY(!granted.isEmpty());
    AutoCleanRule rule;
    rule.enabled = true;
    SettingsRecord::store()->setAutoCleanRule(rule);
    // Start from one excluded folder and one pattern, so adding appends and removing leaves an
    // empty list.
    const Exclusions startingExclusions(QStringList{QStringLiteral("/srv/keep")}, QStringList{QStringLiteral("*.iso")});
    SettingsRecord::store()->setExclusions(startingExclusions);
    PreferencesWindow window;
    // The asker answers every folder prompt with the same path, which the exclude-folder row
    // expects to see appended.
    window.setFolderAsker([](const QString &) { return QStringLiteral("/srv/projects"); });
    QList<AutoCleanRule> emitted;
    connect(&window, &PreferencesWindow::autoCleanChanged, this, [&emitted](const AutoCleanRule &r) { emitted << r; });
    AutoCleanSection *section = window.autoCleanSection();
    ExclusionsSection *exclusions = window.exclusionsSection();
    // The Downloads folder and the granted one, nothing else.
    QCOMPARE(section->folderPaths(), (QList<QByteArray>{UserFolders::downloadsFolder(), granted}));
    // The granted folder starts unchecked, because a fresh rule names no folders.
    QVERIFY(!section->folderBoxes().last()->isChecked());

    AutoCleanRule expected = rule;
    Exclusions expectedExclusions = startingExclusions;
    if (change == QLatin1String("large")) {
        section->largeFilesBox()->click();
        // The day count is set after the box is checked; the expected rule needs both changes.
        section->largeFilesDaysBox()->setValue(90);
        expected.largeFiles = true;
        expected.largeFilesDays = 90;
    } else if (change == QLatin1String("empty")) {
        section->emptyFoldersBox()->click();
        expected.emptyFolders = true;
    } else if (change == QLatin1String("monthly")) {
        section->frequencyPop()->setCurrentIndex(2);
        expected.frequency = AutoCleanRule::Frequency::Monthly;
    } else if (change == QLatin1String("granted")) {
        section->folderBoxes().last()->click();
        // Once a folder is chosen the rule lists both folders as strings, Downloads first.
        expected.folders = QStringList{QFile::decodeName(UserFolders::downloadsFolder()), QFile::decodeName(granted)};
    } else if (change == QLatin1String("granted alone")) {
        section->folderBoxes().last()->click();
        // Unchecking Downloads after checking the granted folder leaves one folder, so this click
        // is not refused.
        section->folderBoxes().first()->click();
        expected.folders = QStringList{QFile::decodeName(granted)};
    } else if (change == QLatin1String("off")) {
        section->switchBox()->click();
        expected.enabled = false;
    } else if (change == QLatin1String("exclude folder")) {
        exclusions->addFolderButton()->click();
        expectedExclusions = Exclusions(QStringList{QStringLiteral("/srv/keep"), QStringLiteral("/srv/projects")},
                                        startingExclusions.patterns());
    } else if (change == QLatin1String("remove folder")) {
        exclusions->folderList()->item(0)->setSelected(true);
        exclusions->removeFolderButton()->click();
        expectedExclusions = Exclusions(QStringList{}, startingExclusions.patterns());
    } else {
        // The surrounding spaces are trimmed and the new pattern goes after the existing one.
        exclusions->patternField()->setText(QStringLiteral(" Thumbs.db "));
        exclusions->addPatternButton()->click();
        expectedExclusions = Exclusions(startingExclusions.folders(), QStringList{QStringLiteral("*.iso"), QStringLiteral("Thumbs.db")});
    }
    QCOMPARE(SettingsRecord::store()->autoCleanRule(), expected);
    QCOMPARE(SettingsRecord::store()->exclusions(), expectedExclusions);
    const QJsonObject written = writtenRecord();
    QCOMPARE(ruleOf(written), expected);
    QCOMPARE(written.value(QStringLiteral("excludedFolders")).toVariant().toStringList(), expectedExclusions.folders());
    QCOMPARE(written.value(QStringLiteral("excludedPatterns")).toVariant().toStringList(), expectedExclusions.patterns());
    // Exclusion changes leave the rule as it was and so emit no rule change; a rule change's last
    // emission carries the stored rule.
    if (expected == rule) {
        QVERIFY(emitted.isEmpty());
    } else {
        QVERIFY(!emitted.isEmpty());
        QCOMPARE(emitted.last(), expected);
    }
    // Shown again as stored when the window comes back.
    window.reload();
    QCOMPARE(section->largeFilesDaysBox()->value(), int(expected.largeFilesDays));
    // Only the two granted rows leave the granted box checked, and only "granted alone" unchecks
    // Downloads.
    QCOMPARE(section->folderBoxes().last()->isChecked(), change.startsWith(QLatin1String("granted")));
    QCOMPARE(section->folderBoxes().first()->isChecked(), change != QLatin1String("granted alone"));
    QCOMPARE(exclusions->folderList()->count(), expectedExclusions.folders().size());
}

void TestPreferences::scheduleStateTurnsTheSwitchOff_data()
{
    // available is whether a systemd user manager answered; message is the reason or the failure
    // text passed along.
    QTest::addColumn<bool>("available");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("staysOn");
    QTest::addColumn<bool>("switchEnabled");
    QTest::addColumn<QString>("status");
    // Without a manager the status is fixed and ignores the message; the switch goes off and
    // cannot be used.
    QTest::newRow("no systemd user manager")
        << false << QString() << false << false << "Automatic clean-up needs a systemd user session";
    QTest::newRow("no manager, with a reason")
        << false << "org.freedesktop.systemd1 was not provided" << false << false
        << "Automatic clean-up needs a systemd user session";
    // A manager that failed to apply leaves the switch usable but off, and shows the failure text
    // itself.
    QTest::newRow("applying failed") << true << "The timer could not be enabled." << false << true
                                     << "The timer could not be enabled.";
    QTest::newRow("applied") << true << QString() << true << true << "Runs weekly.";
}

void TestPreferences::scheduleStateTurnsTheSwitchOff()
{
    QFETCH(bool, available);
    QFETCH(QString, message);
    QFETCH(bool, staysOn);
    QFETCH(bool, switchEnabled);
    QFETCH(QString, status);
    PreferencesWindow window;
    AutoCleanSection *section = window.autoCleanSection();
    QList<AutoCleanRule> emitted;
    connect(&window, &PreferencesWindow::autoCleanChanged, this, [&emitted](const AutoCleanRule &r) { emitted << r; });
    // A fresh rule is off, so this click turns it on and emits once.
    section->switchBox()->click();
    QCOMPARE(emitted.size(), 1);
    QVERIFY(emitted.first().enabled);

    // The state is reported back after the switch was clicked, as a caller would once it has tried
    // the schedule.
    window.setAutoCleanState(available, message);
    QCOMPARE(section->switchBox()->isChecked(), staysOn);
    QCOMPARE(section->switchBox()->isEnabled(), switchEnabled);
    QCOMPARE(section->statusLabel()->text(), status);
    // Turning the switch off this way is stored and written like a user's click.
    QCOMPARE(SettingsRecord::store()->autoCleanRule().enabled, staysOn);
    QCOMPARE(ruleOf(writtenRecord()).enabled, staysOn);
    // The caller applied the schedule itself; it hears nothing back.
    QCOMPARE(emitted.size(), 1);
    // The window coming up again keeps the switch off while no manager answers.
    window.reload();
    // After a reload the switch is usable only when a manager is available.
    QCOMPARE(section->switchBox()->isEnabled(), available);
}

void TestPreferences::patternsNameNamesOnly_data()
{
    // typed is what is entered, patterns the list expected afterwards, and message a fragment of
    // any refusal.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("patterns");
    QTest::addColumn<QString>("message");
    QTest::newRow("a glob") << "*.iso" << QStringList{"*.iso"} << QString();
    QTest::newRow("spaces trimmed") << "  Thumbs.db " << QStringList{"Thumbs.db"} << QString();
    QTest::newRow("twice kept once") << "*.iso" << QStringList{"*.iso"} << QString();
    QTest::newRow("a path") << "Downloads/*.iso" << QStringList{} << "cannot hold “/”";
    QTest::newRow("a slash alone") << "/" << QStringList{} << "cannot hold “/”";
    QTest::newRow("blank") << "   " << QStringList{} << QString();
}

void TestPreferences::patternsNameNamesOnly()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, patterns);
    QFETCH(QString, message);
    PreferencesWindow window;
    ExclusionsSection *section = window.exclusionsSection();
    // The "twice kept once" row enters the same text twice to show a repeated pattern is kept
    // once.
    for (int times = QTest::currentDataTag() == QLatin1String("twice kept once") ? 2 : 1; times > 0; --times) {
        section->patternField()->setText(typed);
        // Return in the field adds the pattern, like the add button.
        QTest::keyClick(section->patternField(), Qt::Key_Return);
    }
    QCOMPARE(SettingsRecord::store()->exclusions().patterns(), patterns);
    QCOMPARE(section->patternList()->count(), patterns.size());
    // The message line is visible only when something was refused.
    QCOMPARE(section->messageLabel()->isVisibleTo(section), !message.isEmpty());
    if (!message.isEmpty()) {
        QVERIFY2(section->messageLabel()->text().contains(message), qPrintable(section->messageLabel()->text()));
        // What was refused stays in the field to be put right.
        QCOMPARE(section->patternField()->text(), typed);
    }
    // Checked only when a pattern was stored, since a refused or blank entry may leave no defaults
    // file.
    if (!patterns.isEmpty())
        QCOMPARE(writtenRecord().value(QStringLiteral("excludedPatterns")).toVariant().toStringList(), patterns);
    // Files still downloading are left alone whatever the user typed, and the window says so.
    bool saysSo = false;
    // The note is found by its exact text among the section's labels, so changing its wording
    // changes this check.
    for (const QLabel *label : section->findChildren<QLabel *>())
        saysSo = saysSo || label->text() == QStringLiteral("Files still downloading (*.part, *.crdownload, …) are always left alone.");
    QVERIFY(saysSo);
}

void TestPreferences::windowsMadeLaterTakeTheScheduleState()
{
    AutoCleanRule rule;
    rule.enabled = true;
    // The rule is stored on before launch so the launch sees an enabled rule.
    SettingsRecord::store()->setAutoCleanRule(rule);
    Application app;
    launch(app);
    // What the hub asked at launch (the schedule) is answered before the
    // test tells the windows its own.
    settle(app);
    // Set again after settling, so the rule starts on whatever the launch's answer left in the
    // record.
    SettingsRecord::store()->setAutoCleanRule(rule);
    QList<AutoCleanRule> changed;
    connect(app.windows(), &AppWindows::autoCleanChanged, this, [&changed](const AutoCleanRule &r) { changed << r; });
    // Spies go on AppWindows, which relays what its windows request.
    QSignalSpy restore(app.windows(), &AppWindows::restoreRequested);
    QSignalSpy items(app.windows(), &AppWindows::cleanupItemsRequested);
    // Told before the window exists, as at launch.
    app.windows()->setAutoCleanState(false, QString());
    app.windows()->openPreferences();
    AutoCleanSection *section = app.windows()->preferences()->autoCleanSection();
    // A window made after the state was reported still starts unavailable: off, disabled, with the
    // fixed status.
    QVERIFY(!section->switchBox()->isChecked());
    QVERIFY(!section->switchBox()->isEnabled());
    QCOMPARE(section->statusLabel()->text(), QStringLiteral("Automatic clean-up needs a systemd user session"));
    // Stored on, seen from a session without a user manager: the timer is
    // another session's, and the rule stays as stored.
    QVERIFY(SettingsRecord::store()->autoCleanRule().enabled);
    // Now available, the switch is enabled; it is still unchecked, so the click turns it on.
    app.windows()->setAutoCleanState(true, QString());
    section->switchBox()->click();
    // The window's change reaches AppWindows exactly once, with the rule turned on.
    QCOMPARE(changed.size(), 1);
    QVERIFY(changed.first().enabled);

    // The Recent Clean-ups window's requests reach the hub's side.
    app.windows()->openRecentCleanups();
    settle(app); // the run log, read when the window came up
    // Requests made while the window loaded are dropped, so only the one from setRuns is counted.
    items.clear();
    RecentCleanupsWindow *cleanups = app.windows()->recentCleanups();
    CleanupRunSummary run;
    run.id = QStringLiteral("run-1");
    run.when = QDateTime::currentDateTime();
    run.itemCount = 2;
    // Handing the window one run makes it ask for that run's items, with the run id as the
    // signal's first argument.
    cleanups->setRuns({run});
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().first().toString(), run.id);
    // The restore request carries the same id.
    cleanups->restoreButton()->click();
    QCOMPARE(restore.size(), 1);
    QCOMPARE(restore.first().first().toString(), run.id);
}

void TestPreferences::menuHoldsTheActions()
{
    Application app;
    launch(app);
    MainWindow *window = app.window();
    QToolButton *button = window->menuButton();
    QVERIFY(button->isVisible());
    // Top right of the window, above the view, outside the view's layout.
    const QPoint at = button->mapTo(window, QPoint(button->width(), 0));
    // Within 20 pixels of the window's top-right corner; the coordinates are printed if the check
    // fails.
    QVERIFY2(window->width() - at.x() < 20 && at.y() < 20, qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
    QVERIFY(!app.homeView()->isAncestorOf(button));
    QStringList texts;
    // Separators are skipped, so only the seven named entries are compared, in menu order.
    for (QAction *action : window->appMenu()->actions())
        if (!action->isSeparator())
            texts << action->text();
    QCOMPARE(texts, (QStringList{"Preferences…", "Saved Space", "Recent Clean-ups", "Help", "Send Feedback…", "About Tarnwick", "Quit"}));
    // Only quit, preferences and help have shortcuts checked here.
    QCOMPARE(window->quitAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    QCOMPARE(window->preferencesAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    QCOMPARE(window->helpAction()->shortcut(), QKeySequence(QStringLiteral("F1")));
}

void TestPreferences::shortcutsReachTheirWindows_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("reaches");
    QTest::newRow("Ctrl+, preferences") << QKeySequence(Qt::CTRL | Qt::Key_Comma) << "preferences";
    QTest::newRow("F1 help") << QKeySequence(Qt::Key_F1) << "help";
    QTest::newRow("Ctrl+Q quits") << QKeySequence(Qt::CTRL | Qt::Key_Q) << "quit";
}

void TestPreferences::shortcutsReachTheirWindows()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, reaches);
    Application app;
    launch(app);
    QSignalSpy closing(app.window(), &MainWindow::mainWindowClosing);
    // The keys are sent only after the main window is active, because window shortcuts act only in
    // the active window.
    app.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app.window()));
    QTest::keySequence(app.window(), keys);
    if (reaches == QLatin1String("preferences")) {
        QVERIFY(app.windows()->preferences() && app.windows()->preferences()->isVisible());
    } else if (reaches == QLatin1String("help")) {
        QVERIFY(app.windows()->helpPopover() && app.windows()->helpPopover()->isVisible());
    } else {
        // Quitting closes the main window once, which then is no longer visible.
        QCOMPARE(closing.size(), 1);
        QVERIFY(!app.window()->isVisible());
    }
}

void TestPreferences::menuActionsReachTheirWindows()
{
    Application app;
    launch(app);
    MainWindow *window = app.window();
    window->preferencesAction()->trigger();
    QVERIFY(app.windows()->preferences()->isVisible());
    window->savedSpaceAction()->trigger();
    QVERIFY(app.windows()->savedSpace()->isVisible());
    window->recentCleanupsAction()->trigger();
    RecentCleanupsWindow *cleanups = app.windows()->recentCleanups();
    QVERIFY(cleanups && cleanups->isVisible());
    // No runs have been handed to the window yet, so it shows none.
    QVERIFY(cleanups->shownIds().isEmpty());
    window->feedbackAction()->trigger();
    QVERIFY(app.windows()->feedback()->isVisible());
    window->helpAction()->trigger();
    QVERIFY(app.windows()->helpPopover()->isVisible());
    // The help popover is closed before About is triggered.
    app.windows()->helpPopover()->close();
    window->aboutAction()->trigger();
    QVERIFY(app.windows()->aboutBox()->isVisible());
    const QString about = app.windows()->aboutBox()->text();
    // The About text names the version, the project page and the licence.
    QVERIFY(about.contains(ProductInfo::version()));
    QVERIFY(about.contains(ProductInfo::projectPage()));
    QVERIFY(about.contains(ProductInfo::licence()));
    // The preferences reach the saved-space window as well.
    app.windows()->savedSpace()->close();
    app.windows()->preferences()->savedSpaceButton()->click();
    QVERIFY(app.windows()->savedSpace()->isVisible());
    // And the Recent Clean-ups window, the one already made.
    cleanups->close();
    app.windows()->preferences()->recentCleanupsButton()->click();
    // The button reuses the window already made rather than making a new one.
    QCOMPARE(app.windows()->recentCleanups(), cleanups);
    QVERIFY(cleanups->isVisible());
    // The home view's own Preferences button stays and still opens the window.
    app.windows()->preferences()->close();
    app.homeView()->preferencesButton()->click();
    QVERIFY(app.windows()->preferences()->isVisible());
}

void TestPreferences::barChartOpensSavedSpace()
{
    Application app;
    launch(app);
    BarChart *chart = app.homeView()->barChartView();
    // A left click at the chart's centre is enough to open the saved-space window.
    QTest::mouseClick(chart, Qt::LeftButton, {}, chart->rect().center());
    QVERIFY(app.windows()->savedSpace() && app.windows()->savedSpace()->isVisible());
}

void TestPreferences::feedbackOpensTheMailClient()
{
    Application app;
    launch(app);
    QList<QUrl> opened;
    // The opener records the URL and reports success, so no mail client is started.
    app.windows()->setUrlOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    app.windows()->openFeedback();
    FeedbackWindow *helper = app.windows()->feedback();
    // Opening twice keeps one feedback window.
    app.windows()->openFeedback();
    QCOMPARE(app.windows()->feedback(), helper);
    QVERIFY(helper->addressLabel()->text().contains(ProductInfo::supportAddress()));
    helper->subjectField()->setText(QStringLiteral("Great tool"));
    helper->bodyField()->setPlainText(QStringLiteral("Q&A?\nYes"));
    helper->sendButton()->click();
    QCOMPARE(opened.size(), 1);
    // The subject and body are percent-encoded, and the body's newline is sent as CR LF: a space
    // becomes %20, & becomes %26, ? becomes %3F and the newline becomes %0D%0A.
    QCOMPARE(opened.first().toEncoded(),
             QByteArray("mailto:") + ProductInfo::supportAddress().toUtf8() + "?Subject=Great%20tool&body=Q%26A%3F%0D%0AYes");
    // After a successful send the window hides and its fields are cleared.
    QVERIFY(!helper->isVisible());
    QVERIFY(helper->subjectField()->text().isEmpty());
}

void TestPreferences::feedbackToTheConfiguredAddress()
{
    // Written before launch, so the configured support address replaces the default one.
    SettingsFile::standardUserDefaults().setValue(QLatin1String(ProductInfo::kSupportAddressKey), QStringLiteral("team@example.org"));
    Application app;
    launch(app);
    QList<QUrl> opened;
    app.windows()->setUrlOpener([&opened](const QUrl &url) {
        opened << url;
        // Reporting failure makes the window warn and keep what was typed.
        return false; // no mail client: the texts stay
    });
    app.windows()->openFeedback();
    app.windows()->feedback()->subjectField()->setText(QStringLiteral("Hi"));
    // The warning is a modal box; close it as soon as it shows.
    QTimer::singleShot(0, &app, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->close();
    });
    app.windows()->feedback()->send();
    QCOMPARE(opened.size(), 1);
    // For a mailto URL the path is the recipient, here the configured address.
    QCOMPARE(opened.first().path(), QStringLiteral("team@example.org"));
    // The subject survives the failed send.
    QCOMPARE(app.windows()->feedback()->subjectField()->text(), QStringLiteral("Hi"));
}

void TestPreferences::helpNamesCategoriesThresholdsAndSettings()
{
    Application app;
    launch(app);
    app.windows()->showHelp();
    HelpPopover *pop = app.windows()->helpPopover();
    QVERIFY(pop->isVisible());
    const QString text = pop->textLabel()->text();
    // Each category and the note about the next scan must appear somewhere in the help text.
    for (const char *needle : {"Recent", "Old Files", "Large Files", "Empty Folders", "Small Files", "Archives", "next scan"})
        QVERIFY2(text.contains(QLatin1String(needle)), needle);
    QVERIFY(text.contains(QLatin1String("Recent: items added within the chosen number of days.")));
    // Recent is described by when an item was added, never by its use.
    QVERIFY(!text.contains(QLatin1String(" used ")));
    // The defaults file path appears HTML-escaped in the label's text, so the check escapes it
    // too.
    QVERIFY(text.contains(SettingsFile::standardFilePath().toHtmlEscaped()));
    QVERIFY(SettingsFile::standardFilePath().endsWith(QLatin1String("tarnwick/defaults.json")));
    // Below the control that asked for it.
    QToolButton *anchor = app.window()->menuButton();
    // The popover's top lies at or below the menu button's bottom edge, both in global
    // coordinates.
    QVERIFY(pop->geometry().top() >= anchor->mapToGlobal(QPoint(0, anchor->height())).y());
}

// QTEST_MAIN makes the QApplication and runs every private slot in order; the moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
