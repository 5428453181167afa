#include "AppDelegate.h"
#include "shell/AppWindows.h"
#include "charts/TWSavedSpaceWindow.h"
#include "controls/TWLocalizedBox.h"
#include "controls/TWLocalizedButton.h"
#include "controls/TWLocalizedLinkButton.h"
#include "controls/TWLocalizedPop.h"
#include "home/TWlaunchViewController.h"
#include "platform/TWUserDefaults.h"
#include "preferences/TWPrefrences.h"
#include "results/TWContentViewController.h"
#include "scan/TWCategoryTable.h"
#include "scanbutton/PVSpriteDiv.h"
#include "settings/TWStoreObject.h"
#include "shell/TWHelpPopover.h"
#include "shell/TWHelper.h"
#include "shell/TWMainWindow.h"
#include "support/TWProductInfo.h"
#include "charts/TWBarChart.h"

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

using namespace AppFlowSupport;
using namespace TestSupport;

// The preferences window against the shared settings record and the defaults
// file, the application menu with its shortcuts, and the feedback and help
// windows it reaches, all through the real AppDelegate.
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
    TWUserDefaults::resetStandardUserDefaultsForTesting();
    TWStoreObject::set_store(nullptr);
    TWStoreObject::store()->setAutoScan(false);
}

void TestPreferences::cleanup()
{
    QDir(QFile::decodeName(folder())).removeRecursively();
}

QJsonObject TestPreferences::writtenRecord()
{
    TWUserDefaults onDisk(TWUserDefaults::standardFilePath(), TWUserDefaults::Access::ReadOnly);
    return onDisk.value(QLatin1String(TWStoreObject::kDefaultsKey)).toObject();
}

void TestPreferences::defaultsAreShown()
{
    TWStoreObject::set_store(nullptr);
    TWPrefrences window;
    QCOMPARE(window.store(), TWStoreObject::store());
    QVERIFY(window.autoScanBox()->isChecked());
    QCOMPARE(window.largeMinsizePop()->currentIndex(), 1);
    QCOMPARE(window.smallerMaxPop()->currentIndex(), 0);
    QCOMPARE(window.lastAccesedPop()->currentIndex(), 1);
    QCOMPARE(window.oldFlagPop()->currentIndex(), 0);
    QVERIFY(window.deletePromptBox()->isChecked());
    QCOMPARE(window.largeMinsizePop()->count(), 4);
    QCOMPARE(window.smallerMaxPop()->count(), 4);
    QCOMPARE(window.lastAccesedPop()->count(), 3);
    QCOMPARE(window.oldFlagPop()->count(), 3);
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
    TWPrefrences window;
    auto *box = window.findChild<TWLocalizedPop *>(pop);
    QVERIFY(box);
    // Start from another item, so choosing this one is a change.
    box->setCurrentIndex(index == 2 ? 0 : 2);
    box->setCurrentIndex(index);
    QCOMPARE(box->currentText(), text);
    const TWStoreObject &store = *TWStoreObject::store();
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
    AppDelegate app;
    launch(app);
    QSignalSpy finished(&app, &AppDelegate::scanFinished);
    app.scan({folder()}, app.tabVC1()->scanOpView()->titleCallback());
    QVERIFY(finished.wait(20000));
    QCOMPARE(app.categorys()[TWCategoryTable::LargeFiles]->contents().size(), std::size_t(1));
    app.back();

    app.windows()->openPreferences();
    app.windows()->preferences()->largeMinsizePop()->setCurrentIndex(3);
    QCOMPARE(TWStoreObject::store()->miniSize(), 100'000'000);
    // Written to the defaults file at once, not only at quit.
    QCOMPARE(writtenRecord().value(QStringLiteral("largeMinsizeIndex")).toInteger(), 3);

    app.scan({folder()}, app.tabVC1()->scanOpView()->titleCallback());
    QVERIFY(finished.wait(20000));
    QVERIFY(app.categorys()[TWCategoryTable::LargeFiles]->contents().empty());
    QCOMPARE(app.categorys()[TWCategoryTable::Other]->contents().size(), std::size_t(1));
}

void TestPreferences::twoOpensShowOneWindow()
{
    AppDelegate app;
    launch(app);
    app.windows()->openPreferences();
    TWPrefrences *first = app.windows()->preferences();
    QVERIFY(first && first->isVisible());
    first->close();
    app.windows()->openPreferences();
    app.windows()->openPreferences();
    QCOMPARE(app.windows()->preferences(), first);
    QVERIFY(first->isVisible());
    QCOMPARE(app.window()->findChildren<TWPrefrences *>().size(), 1);
}

void TestPreferences::restoredValuesAreShown()
{
    {
        TWStoreObject::set_store(nullptr);
        auto record = TWStoreObject::store();
        record->setLargeMinsizeIndex(2);
        record->setSmallerMaxIndex(3);
        record->setLastAccesedIndex(2);
        record->setOldFlagIndex(1);
        record->setIs_hidden_delete_prompt(true);
        QVERIFY(TWStoreObject::storeTo(TWUserDefaults::standardUserDefaults()));
    }
    TWUserDefaults::resetStandardUserDefaultsForTesting();
    TWStoreObject::set_store(nullptr);
    AppDelegate app;
    launch(app); // restores the record, then the window is made
    app.windows()->openPreferences();
    TWPrefrences *window = app.windows()->preferences();
    QCOMPARE(window->largeMinsizePop()->currentIndex(), 2);
    QCOMPARE(window->smallerMaxPop()->currentIndex(), 3);
    QCOMPARE(window->lastAccesedPop()->currentIndex(), 2);
    QCOMPARE(window->oldFlagPop()->currentIndex(), 1);
    QVERIFY(!window->deletePromptBox()->isChecked());

    // Changed elsewhere while the window was closed: shown when it comes back.
    window->close();
    TWStoreObject::store()->setIs_hidden_delete_prompt(false);
    app.windows()->openPreferences();
    QVERIFY(window->deletePromptBox()->isChecked());
}

void TestPreferences::deleteConfirmationComesBack()
{
    TWStoreObject::store()->setIs_hidden_delete_prompt(true);
    TWPrefrences window;
    QVERIFY(!window.deletePromptBox()->isChecked());
    window.deletePromptBox()->click();
    QVERIFY(!TWStoreObject::store()->is_hidden_delete_prompt());
    QCOMPARE(writtenRecord().value(QStringLiteral("is_hidden_delete_prompt")).toBool(true), false);
}

void TestPreferences::automaticScanLastsAcrossLaunches()
{
    TWStoreObject::store()->setAutoScan(true);
    {
        TWPrefrences window;
        QVERIFY(window.autoScanBox()->isChecked());
        window.autoScanBox()->click();
        QVERIFY(!TWStoreObject::store()->autoScan());
    }
    TWUserDefaults::resetStandardUserDefaultsForTesting();
    TWStoreObject::set_store(nullptr);
    AppDelegate app;
    app.applicationWillFinishLaunching();
    QVERIFY(!TWStoreObject::store()->autoScan());
}

void TestPreferences::menuHoldsTheActions()
{
    AppDelegate app;
    launch(app);
    TWMainWindow *window = app.window();
    QToolButton *button = window->menuButton();
    QVERIFY(button->isVisible());
    // Top right of the window, above the view, outside the view's layout.
    const QPoint at = button->mapTo(window, QPoint(button->width(), 0));
    QVERIFY2(window->width() - at.x() < 20 && at.y() < 20, qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
    QVERIFY(!app.tabVC1()->isAncestorOf(button));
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
    AppDelegate app;
    launch(app);
    QSignalSpy closing(app.window(), &TWMainWindow::windowWillClose);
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
    AppDelegate app;
    launch(app);
    TWMainWindow *window = app.window();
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
    QVERIFY(about.contains(TWProductInfo::version()));
    QVERIFY(about.contains(TWProductInfo::projectPage()));
    QVERIFY(about.contains(TWProductInfo::licence()));
    // The preferences reach the saved-space window as well.
    app.windows()->savedSpace()->close();
    app.windows()->preferences()->savedSpaceButton()->click();
    QVERIFY(app.windows()->savedSpace()->isVisible());
    // The home view's own Preferences button stays and still opens the window.
    app.windows()->preferences()->close();
    app.tabVC1()->preferencesButton()->click();
    QVERIFY(app.windows()->preferences()->isVisible());
}

void TestPreferences::barChartOpensSavedSpace()
{
    AppDelegate app;
    launch(app);
    TWBarChart *chart = app.tabVC1()->barChartView();
    QTest::mouseClick(chart, Qt::LeftButton, {}, chart->rect().center());
    QVERIFY(app.windows()->savedSpace() && app.windows()->savedSpace()->isVisible());
}

void TestPreferences::feedbackOpensTheMailClient()
{
    AppDelegate app;
    launch(app);
    QList<QUrl> opened;
    app.windows()->setUrlOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    app.windows()->openFeedback();
    TWHelper *helper = app.windows()->feedback();
    app.windows()->openFeedback();
    QCOMPARE(app.windows()->feedback(), helper);
    QVERIFY(helper->addressLabel()->text().contains(TWProductInfo::supportAddress()));
    helper->subjectField()->setText(QStringLiteral("Great tool"));
    helper->bodyField()->setPlainText(QStringLiteral("Q&A?\nYes"));
    helper->sendButton()->click();
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().toEncoded(),
             QByteArray("mailto:") + TWProductInfo::supportAddress().toUtf8() + "?Subject=Great%20tool&body=Q%26A%3F%0D%0AYes");
    QVERIFY(!helper->isVisible());
    QVERIFY(helper->subjectField()->text().isEmpty());
}

void TestPreferences::feedbackToTheConfiguredAddress()
{
    TWUserDefaults::standardUserDefaults().setValue(QLatin1String(TWProductInfo::kSupportAddressKey), QStringLiteral("team@example.org"));
    AppDelegate app;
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
    AppDelegate app;
    launch(app);
    app.windows()->showHelp();
    TWHelpPopover *pop = app.windows()->helpPopover();
    QVERIFY(pop->isVisible());
    const QString text = pop->textLabel()->text();
    for (const char *needle : {"Recent", "Old Files", "Large Files", "Empty Folders", "Small Files", "Archives", "next scan"})
        QVERIFY2(text.contains(QLatin1String(needle)), needle);
    QVERIFY(text.contains(TWUserDefaults::standardFilePath().toHtmlEscaped()));
    QVERIFY(TWUserDefaults::standardFilePath().endsWith(QLatin1String("tarnwick/defaults.json")));
    // Below the control that asked for it.
    QToolButton *anchor = app.window()->menuButton();
    QVERIFY(pop->geometry().top() >= anchor->mapToGlobal(QPoint(0, anchor->height())).y());
}

QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
