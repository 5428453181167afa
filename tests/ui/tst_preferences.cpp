#include "AppWindows.h"
#include "Application.h"
#include "charts/BarChart.h"
#include "charts/SavedSpaceWindow.h"
#include "controls/RoundButton.h"
#include "controls/TranslatedButton.h"
#include "controls/TranslatedCheckBox.h"
#include "controls/TranslatedComboBox.h"
#include "controls/TranslatedLinkButton.h"
#include "home/HomeView.h"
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
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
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

    void menuHoldsTheActions();
    void shortcutsReachTheirWindows_data();
    void shortcutsReachTheirWindows();
    void menuActionsReachTheirWindows();
    void barChartOpensSavedSpace();

    void feedbackOpensTheMailClient();
    void feedbackToTheConfiguredAddress();
    void helpNamesCategoriesThresholdsAndSettings();

private:
    QByteArray folder() const { return QFile::encodeName(m_home.path()) + "/scanned"; }
    static QJsonObject writtenRecord();

    QTemporaryDir m_home;
};

void TestPreferences::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()) + "/config");
}

void TestPreferences::init()
{
    QFile::remove(m_home.path() + QStringLiteral("/config/tarnwick/defaults.json"));
    SettingsFile::resetStandardUserDefaultsForTesting();
    SettingsRecord::setStore(nullptr);
    SettingsRecord::store()->setAutoScan(false);
}

void TestPreferences::cleanup()
{
    QDir(QFile::decodeName(folder())).removeRecursively();
}

QJsonObject TestPreferences::writtenRecord()
{
    SettingsFile onDisk(SettingsFile::standardFilePath(), SettingsFile::Access::ReadOnly);
    return onDisk.value(QLatin1String(SettingsRecord::kDefaultsKey)).toObject();
}

void TestPreferences::defaultsAreShown()
{
    SettingsRecord::setStore(nullptr);
    PreferencesWindow window;
    QCOMPARE(window.store(), SettingsRecord::store());
    QVERIFY(window.autoScanBox()->isChecked());
    QCOMPARE(window.largeMinSizePop()->currentIndex(), 1);
    QCOMPARE(window.smallerMaxPop()->currentIndex(), 0);
    QCOMPARE(window.lastAccessedPop()->currentIndex(), 1);
    QCOMPARE(window.oldFlagPop()->currentIndex(), 0);
    QVERIFY(window.deletePromptBox()->isChecked());
    QCOMPARE(window.largeMinSizePop()->count(), 4);
    QCOMPARE(window.smallerMaxPop()->count(), 4);
    QCOMPARE(window.lastAccessedPop()->count(), 3);
    QCOMPARE(window.oldFlagPop()->count(), 3);
    // Recent and Old Files are placed by the date an item was added, and say so.
    QStringList dateRows;
    for (const QLabel *label : window.findChildren<QLabel *>())
        if (label->buddy() == window.lastAccessedPop() || label->buddy() == window.oldFlagPop())
            dateRows << label->text();
    dateRows.sort();
    QCOMPARE(dateRows, (QStringList{"Old Files: added more than", "Recent: added within the last"}));
}

void TestPreferences::itemsMeanTheirValues_data()
{
    QTest::addColumn<QString>("pop");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    const qint64 large[] = {5'000'000, 20'000'000, 50'000'000, 100'000'000};
    const char *largeText[] = {"5 MB", "20 MB", "50 MB", "100 MB"};
    const qint64 small[] = {5'000, 20'000, 50'000, 100'000};
    const char *smallText[] = {"5 KB", "20 KB", "50 KB", "100 KB"};
    for (int i = 0; i < 4; ++i) {
        QTest::addRow("large %d", i) << "largeMinsizePop" << i << largeText[i] << large[i];
        QTest::addRow("small %d", i) << "smallerMaxPop" << i << smallText[i] << small[i];
    }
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
    auto *box = window.findChild<TranslatedComboBox *>(pop);
    QVERIFY(box);
    // Start from another item, so choosing this one is a change.
    box->setCurrentIndex(index == 2 ? 0 : 2);
    box->setCurrentIndex(index);
    QCOMPARE(box->currentText(), text);
    const SettingsRecord &store = *SettingsRecord::store();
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
    QVERIFY(writeFile(folder() + "/data.bin", 30'000'000));
    Application app;
    launch(app);
    QSignalSpy finished(&app, &Application::scanFinished);
    app.scan({folder()}, app.homeView()->scanButton()->titleCallback());
    QVERIFY(finished.wait(20000));
    QCOMPARE(app.categories()[CategoryTable::LargeFiles]->contents().size(), std::size_t(1));
    app.back();

    app.windows()->openPreferences();
    app.windows()->preferences()->largeMinSizePop()->setCurrentIndex(3);
    QCOMPARE(SettingsRecord::store()->miniSize(), 100'000'000);
    // Written to the defaults file at once, not only at quit.
    QCOMPARE(writtenRecord().value(QStringLiteral("largeMinsizeIndex")).toInteger(), 3);

    app.scan({folder()}, app.homeView()->scanButton()->titleCallback());
    QVERIFY(finished.wait(20000));
    QVERIFY(app.categories()[CategoryTable::LargeFiles]->contents().empty());
    QCOMPARE(app.categories()[CategoryTable::Other]->contents().size(), std::size_t(1));
}

void TestPreferences::twoOpensShowOneWindow()
{
    Application app;
    launch(app);
    app.windows()->openPreferences();
    PreferencesWindow *first = app.windows()->preferences();
    QVERIFY(first && first->isVisible());
    first->close();
    app.windows()->openPreferences();
    app.windows()->openPreferences();
    QCOMPARE(app.windows()->preferences(), first);
    QVERIFY(first->isVisible());
    QCOMPARE(app.window()->findChildren<PreferencesWindow *>().size(), 1);
}

void TestPreferences::restoredValuesAreShown()
{
    {
        SettingsRecord::setStore(nullptr);
        auto record = SettingsRecord::store();
        record->setLargeMinSizeIndex(2);
        record->setSmallerMaxIndex(3);
        record->setLastAccessedIndex(2);
        record->setOldFlagIndex(1);
        record->setHideDeletePrompt(true);
        QVERIFY(SettingsRecord::storeTo(SettingsFile::standardUserDefaults()));
    }
    SettingsFile::resetStandardUserDefaultsForTesting();
    SettingsRecord::setStore(nullptr);
    Application app;
    launch(app); // restores the record, then the window is made
    app.windows()->openPreferences();
    PreferencesWindow *window = app.windows()->preferences();
    QCOMPARE(window->largeMinSizePop()->currentIndex(), 2);
    QCOMPARE(window->smallerMaxPop()->currentIndex(), 3);
    QCOMPARE(window->lastAccessedPop()->currentIndex(), 2);
    QCOMPARE(window->oldFlagPop()->currentIndex(), 1);
    QVERIFY(!window->deletePromptBox()->isChecked());

    // Changed elsewhere while the window was closed: shown when it comes back.
    window->close();
    SettingsRecord::store()->setHideDeletePrompt(false);
    app.windows()->openPreferences();
    QVERIFY(window->deletePromptBox()->isChecked());
}

void TestPreferences::deleteConfirmationComesBack()
{
    SettingsRecord::store()->setHideDeletePrompt(true);
    PreferencesWindow window;
    QVERIFY(!window.deletePromptBox()->isChecked());
    window.deletePromptBox()->click();
    QVERIFY(!SettingsRecord::store()->hideDeletePrompt());
    QCOMPARE(writtenRecord().value(QStringLiteral("is_hidden_delete_prompt")).toBool(true), false);
}

void TestPreferences::automaticScanLastsAcrossLaunches()
{
    SettingsRecord::store()->setAutoScan(true);
    {
        PreferencesWindow window;
        QVERIFY(window.autoScanBox()->isChecked());
        window.autoScanBox()->click();
        QVERIFY(!SettingsRecord::store()->autoScan());
    }
    SettingsFile::resetStandardUserDefaultsForTesting();
    SettingsRecord::setStore(nullptr);
    Application app;
    app.startLaunch();
    QVERIFY(!SettingsRecord::store()->autoScan());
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
    QVERIFY2(window->width() - at.x() < 20 && at.y() < 20, qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
    QVERIFY(!app.homeView()->isAncestorOf(button));
    QStringList texts;
    for (QAction *action : window->appMenu()->actions())
        if (!action->isSeparator())
            texts << action->text();
    QCOMPARE(texts, (QStringList{"Preferences…", "Saved Space", "Help", "Send Feedback…", "About Tarnwick", "Quit"}));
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
    app.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app.window()));
    QTest::keySequence(app.window(), keys);
    if (reaches == QLatin1String("preferences")) {
        QVERIFY(app.windows()->preferences() && app.windows()->preferences()->isVisible());
    } else if (reaches == QLatin1String("help")) {
        QVERIFY(app.windows()->helpPopover() && app.windows()->helpPopover()->isVisible());
    } else {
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
    window->feedbackAction()->trigger();
    QVERIFY(app.windows()->feedback()->isVisible());
    window->helpAction()->trigger();
    QVERIFY(app.windows()->helpPopover()->isVisible());
    app.windows()->helpPopover()->close();
    window->aboutAction()->trigger();
    QVERIFY(app.windows()->aboutBox()->isVisible());
    const QString about = app.windows()->aboutBox()->text();
    QVERIFY(about.contains(ProductInfo::version()));
    QVERIFY(about.contains(ProductInfo::projectPage()));
    QVERIFY(about.contains(ProductInfo::licence()));
    // The preferences reach the saved-space window as well.
    app.windows()->savedSpace()->close();
    app.windows()->preferences()->savedSpaceButton()->click();
    QVERIFY(app.windows()->savedSpace()->isVisible());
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
    QTest::mouseClick(chart, Qt::LeftButton, {}, chart->rect().center());
    QVERIFY(app.windows()->savedSpace() && app.windows()->savedSpace()->isVisible());
}

void TestPreferences::feedbackOpensTheMailClient()
{
    Application app;
    launch(app);
    QList<QUrl> opened;
    app.windows()->setUrlOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    app.windows()->openFeedback();
    FeedbackWindow *helper = app.windows()->feedback();
    app.windows()->openFeedback();
    QCOMPARE(app.windows()->feedback(), helper);
    QVERIFY(helper->addressLabel()->text().contains(ProductInfo::supportAddress()));
    helper->subjectField()->setText(QStringLiteral("Great tool"));
    helper->bodyField()->setPlainText(QStringLiteral("Q&A?\nYes"));
    helper->sendButton()->click();
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().toEncoded(),
             QByteArray("mailto:") + ProductInfo::supportAddress().toUtf8() + "?Subject=Great%20tool&body=Q%26A%3F%0D%0AYes");
    QVERIFY(!helper->isVisible());
    QVERIFY(helper->subjectField()->text().isEmpty());
}

void TestPreferences::feedbackToTheConfiguredAddress()
{
    SettingsFile::standardUserDefaults().setValue(QLatin1String(ProductInfo::kSupportAddressKey), QStringLiteral("team@example.org"));
    Application app;
    launch(app);
    QList<QUrl> opened;
    app.windows()->setUrlOpener([&opened](const QUrl &url) {
        opened << url;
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
    QCOMPARE(opened.first().path(), QStringLiteral("team@example.org"));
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
    for (const char *needle : {"Recent", "Old Files", "Large Files", "Empty Folders", "Small Files", "Archives", "next scan"})
        QVERIFY2(text.contains(QLatin1String(needle)), needle);
    QVERIFY(text.contains(QLatin1String("Recent: items added within the chosen number of days.")));
    QVERIFY(!text.contains(QLatin1String(" used ")));
    QVERIFY(text.contains(SettingsFile::standardFilePath().toHtmlEscaped()));
    QVERIFY(SettingsFile::standardFilePath().endsWith(QLatin1String("tarnwick/defaults.json")));
    // Below the control that asked for it.
    QToolButton *anchor = app.window()->menuButton();
    QVERIFY(pop->geometry().top() >= anchor->mapToGlobal(QPoint(0, anchor->height())).y());
}

QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
