/*
 * Drives the real Application through deleting and moving scanned files, end to end. Each test
 * writes files into a temporary home, scans them, checks records in a result category, then starts
 * the clean-up while it answers confirmation boxes, presses buttons, or holds the clean-up's
 * thread at a chosen item through an item handler. initTestCase points the XDG config and state
 * folders inside the temporary home. Each test then starts with empty dl and kept folders, no
 * settings file and a new in-memory SettingsRecord. The checks look at the files on disk, the
 * category lists, the deleted-byte tallies in memory and in the defaults file, summary boxes,
 * progress texts and the rate invitation.
 */
#include "Application.h"
#include "controls/FlameButton.h"
#include "controls/RoundButton.h"
#include "desktop/UserFolders.h"
#include "fileops/FileOpFailure.h"
#include "results/MoveProgressDialog.h"
#include "results/ResultsView.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"
#include "shell/MainWindow.h"
#include "support/TextFormat.h"

#include "AppFlowSupport.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <unistd.h>

using namespace tarnwick;

using namespace AppFlowSupport;
using namespace TestSupport;

namespace {

// Shows a category and checks the listed records with these names.
void checkIn(Application &app, qint64 type, const QStringList &names)
{
    // contents() lists only the shown category, so it must be selected first; names not listed
    // there are ignored, and an empty list only selects.
    app.resultList().selectCategory(type);
    for (const FileRecordPtr &f : app.resultList().contents()) {
        if (names.contains(f->displayName()))
            app.resultList().checkRecord(*f, true);
    }
}

// Every deleted byte the tally holds, on disk, per file type.
qint64 storedTally(qint64 type)
{
    // Opens the defaults file afresh and read-only, so the tally it returns is what has reached
    // disk and not what the in-memory store holds.
    SettingsFile defaults(SettingsFile::standardFilePath(), SettingsFile::Access::ReadOnly);
    const auto record = SettingsRecord::decode(defaults.value(QString::fromLatin1(SettingsRecord::kDefaultsKey)));
    // −1 when the defaults hold no decodable record.
    return record ? record->deletedBytes(type) : -1;
}

qint64 sizeOf(const Application &app, const QString &name)
{
    // The first record with this display name in any category, with its size as the scan recorded
    // it; −1 when no category lists it.
    for (const CategoryPtr &category : app.categories()) {
        for (const FileRecordPtr &f : category->contents()) {
            if (f->displayName() == name)
                return f->fileSize();
        }
    }
    return -1;
}

// Holds the clean-up's thread at an item while the UI thread acts, then lets
// it go on: the hand-over is two atomics, which the thread sanitizer sees.
class Rendezvous
{
public:
    // The timer is connected with a context object, so its slot runs on that object's thread, the
    // UI thread here; it must be built there before the clean-up reaches the item, and it must
    // outlive the clean-up.
    Rendezvous(QObject *context, std::function<void()> action)
        : m_action(std::move(action))
    {
        // Polls every millisecond; the action runs once, on the first tick after the clean-up's
        // thread has arrived.
        m_poll.setInterval(1);
        QObject::connect(&m_poll, &QTimer::timeout, context, [this] {
            if (!m_reached.load())
                return;
            m_poll.stop();
            // The action runs before the release, so whatever it does happens while the item is
            // still in hand.
            m_action();
            m_released.store(true);
        });
        m_poll.start();
    }
    // On the clean-up's thread.
    void arriveAndWait()
    {
        // Announces the arrival, then sleeps in 1 ms steps until the UI thread has run the action.
        m_reached.store(true);
        while (!m_released.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    std::function<void()> m_action;
    QTimer m_poll;
    std::atomic<bool> m_reached{false};
    std::atomic<bool> m_released{false};
};

} // namespace

// The real hub against a folder of its own and a defaults file in a
// temporary XDG config folder; the confirmation is answered as a user would.
class TestCleanupFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void confirmationStatesTheSize_data();
    void confirmationStatesTheSize();
    void emptySelectionIsAnswered();
    void deleteFromASmartGroupLeavesEveryListAndCreditsOnce_data();
    void deleteFromASmartGroupLeavesEveryListAndCreditsOnce();
    void searchHiddenRecordIsNeitherDeletedNorUnchecked();
    void stopDuringTheFourthOfTen();
    void suppressionThenCancelDeletesNothingAndStopsAsking();
    void changedItemsAreReportedOnceAndKept();
    void everyCopyCheckedKeepsTheLastOne();
    void folderAndItsCheckedChildAreOneItem();
    void folderKeepsWhatCameInAfterTheScan();
    void quittingDuringADeletionKeepsTheTally();
    void unrecordedTallyIsSaidOnceAndWrittenLater();
    void moveShowsEveryStepAndCreditsNothing();
    void headerAndConfirmationFollowWhatLeft_data();
    void headerAndConfirmationFollowWhatLeft();
    void stopDuringTheFirstOfFiveMoves();
    void tenthDeletionInvitesOnce();
    void invitationIsRecordedOnlyOnceShown();

private:
    // Both folders are byte paths inside the temporary home: dl is scanned and kept receives
    // moves.
    QByteArray root() const { return QFile::encodeName(m_home.path()) + "/dl"; }
    QByteArray target() const { return QFile::encodeName(m_home.path()) + "/kept"; }
    void runDeletion(Application &app, bool confirm = true);

    QTemporaryDir m_home;
};

void TestCleanupFlow::initTestCase()
{
    // The config folder is created before XDG_CONFIG_HOME points at it.
    const QByteArray config = QFile::encodeName(m_home.path()) + "/config";
    QVERIFY(makeDir(config));
    // Records of moves and trashes go with the rest, never to the real home.
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_home.path()) + "/state");
    qputenv("XDG_CONFIG_HOME", config);
    // Resets the cached standard defaults so they are opened again under the new config path.
    SettingsFile::resetStandardUserDefaultsForTesting();
}

void TestCleanupFlow::init()
{
    QVERIFY(makeDir(root()));
    QVERIFY(makeDir(target()));
    // With no settings file and a fresh store, each test's tallies and counters start from
    // nothing.
    QFile::remove(SettingsFile::standardFilePath());
    SettingsFile::resetStandardUserDefaultsForTesting();
    SettingsRecord::setStore(std::make_shared<SettingsRecord>());
}

void TestCleanupFlow::cleanup()
{
    // Only the scanned and target folders are removed; the config and state folders stay for the
    // next test, whose init deletes the settings file.
    QDir(QFile::decodeName(root())).removeRecursively();
    QDir(QFile::decodeName(target())).removeRecursively();
}

// Presses Delete, answers the confirmation (when it shows) and waits for the end.
void TestCleanupFlow::runDeletion(Application &app, bool confirm)
{
    // The spy is made before the request so that a clean-up that finishes quickly is still seen.
    QSignalSpy finished(&app, &Application::cleanupFinished);
    app.resultsView()->askToDelete(app.resultsView()->deleteButton()->titleCallback());
    // With the prompt hidden no box appears and the deletion starts at once.
    if (QMessageBox *box = boxNamed(app, "deleteConfirmation")) {
        QPushButton *answer = box->findChild<QPushButton *>(confirm ? "confirmDelete" : "cancelDelete");
        QVERIFY(answer);
        answer->click();
    }
    // After a cancel no clean-up starts, so there is nothing to wait for.
    if (confirm)
        QVERIFY(finished.wait(20000));
}

void TestCleanupFlow::confirmationStatesTheSize_data()
{
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::addColumn<QString>("text");

    // The sizes are summed and shown in decimal units. Exactly 1,000,000 bytes still reads as KB,
    // one byte more reads as 1.0 MB, 1,000,000,001 reads as 1.00 GB, and one byte as 0.00 KB.
    QTest::newRow("a million bytes") << QList<qint64>{400'000, 600'000} << QStringLiteral("1000.00 KB");
    QTest::newRow("one byte more") << QList<qint64>{1'000'001} << QStringLiteral("1.0 MB");
    QTest::newRow("a billion and one") << QList<qint64>{999'999'999, 2} << QStringLiteral("1.00 GB");
    QTest::newRow("one byte") << QList<qint64>{1} << QStringLiteral("0.00 KB");
}

void TestCleanupFlow::confirmationStatesTheSize()
{
    QFETCH(QList<qint64>, sizes);
    QFETCH(QString, text);
    Application app;
    launch(app);
    auto table = std::make_shared<CategoryTable>();
    for (const qint64 size : sizes) {
        FileRecordPtr f = FileRecord::create();
        // The records are built by hand and their files are never written; names run f0, f1, …
        // from the count already added.
        f->setFilePath(root() + "/f" + QByteArray::number(table->at(CategoryTable::Other).contents().size()));
        f->setFileSize(size);
        f->setIsChecked(1);
        table->at(CategoryTable::Other).contents().push_back(f);
    }
    app.resultList().setTable(table, 0);
    app.resultList().selectCategory(CategoryTable::Other);

    // A null title callback asks for the same confirmation without reporting a button title.
    app.resultsView()->askToDelete(nullptr);
    QMessageBox *box = boxNamed(app, "deleteConfirmation");
    QVERIFY(box);
    QVERIFY2(box->informativeText().contains(QStringLiteral("freeing ") + text + QStringLiteral(" of storage")),
             qPrintable(box->informativeText()));
    box->findChild<QPushButton *>("cancelDelete")->click();
    QVERIFY(!app.isCleaningUp());
    // A cancel leaves every record in the table, and the category does not stay in its deleting
    // state.
    QCOMPARE(table->at(CategoryTable::Other).contents().size(), std::size_t(sizes.size()));
    QVERIFY(!table->at(CategoryTable::Other).browsing().isDeleting());
}

void TestCleanupFlow::emptySelectionIsAnswered()
{
    QVERIFY(writeFile(root() + "/a.bin", 10));
    Application app;
    launch(app);
    QVERIFY(scanInto(app, root()));
    app.resultList().selectCategory(CategoryTable::Other);

    QString title;
    // The callback is handed the title the button should show once the request has been answered,
    // "Delete".
    app.resultsView()->askToDelete([&title](const QString &t) { title = t; });
    QMessageBox *box = boxNamed(app, "noSelection");
    QVERIFY(box);
    QCOMPARE(box->informativeText(), QStringLiteral("No selected files to delete."));
    QCOMPARE(title, QStringLiteral("Delete"));
    box->accept();
    // The accepted box is deleted later; flushing deferred deletes removes it before the next
    // search for a box by the same name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    app.resultsView()->askToMove();
    // The answer to an empty move can come later, so the wait is retried through the event loop.
    QTRY_VERIFY(boxNamed(app, "noSelection"));
    QCOMPARE(boxNamed(app, "noSelection")->text(), QStringLiteral("The operation failed because no item was selected."));
    // With nothing checked, no chooser is opened and the file is untouched.
    QVERIFY(!app.resultsView()->moveChooser());
    QVERIFY(exists(root() + "/a.bin"));
}

void TestCleanupFlow::deleteFromASmartGroupLeavesEveryListAndCreditsOnce_data()
{
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("size");

    // With the large threshold at index 0, 6 MB files show under Large Files; 1000-byte files show
    // under Recent and, being .jpg, under Images.
    QTest::newRow("Large Files") << qint64(CategoryTable::LargeFiles) << qint64(6'000'000);
    QTest::newRow("Recent") << qint64(CategoryTable::Recent) << qint64(1000);
    QTest::newRow("Images itself") << qint64(CategoryTable::Images) << qint64(1000);
}

void TestCleanupFlow::deleteFromASmartGroupLeavesEveryListAndCreditsOnce()
{
    QFETCH(qint64, from);
    QFETCH(qint64, size);
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "keep.jpg"})
        QVERIFY(writeFile(root() + "/" + name, size));
    SettingsRecord::store()->setHideDeletePrompt(true);
    SettingsRecord::store()->setLargeMinSizeIndex(0); // 5 MB
    Application app;
    launch(app);
    QVERIFY(scanInto(app, root()));
    qint64 expected = 0;
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        expected += sizeOf(app, QString::fromLatin1(name));

    checkIn(app, from, {"a.jpg", "b.jpg", "c.jpg"});
    QCOMPARE(app.resultsView()->checkedRecords().size(), std::size_t(3));
    runDeletion(app);

    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        QVERIFY(!exists(root() + "/" + name));
    QVERIFY(exists(root() + "/keep.jpg"));
    for (const CategoryPtr &category : app.categories()) {
        // The deleted records have left every category, not only the one they were checked in.
        for (const FileRecordPtr &f : category->contents())
            QCOMPARE(f->displayName(), QStringLiteral("keep.jpg"));
    }
    // Credited once, to the file type, and on disk already.
    QCOMPARE(SettingsRecord::store()->pictures(), expected);
    QCOMPARE(SettingsRecord::store()->altogether(), expected);
    QCOMPARE(storedTally(CategoryTable::Images), expected);
    QVERIFY(!app.resultsView()->isMaskShown());
    QCOMPARE(app.resultsView()->deleteButton()->title(), QStringLiteral("Delete"));
    QVERIFY(!app.resultList().currentCategory().browsing().isDeleting());
}

void TestCleanupFlow::searchHiddenRecordIsNeitherDeletedNorUnchecked()
{
    for (const char *name : {"apple.bin", "banana.bin"})
        QVERIFY(writeFile(root() + "/" + name, 100));
    SettingsRecord::store()->setHideDeletePrompt(true);
    Application app;
    launch(app);
    QVERIFY(scanInto(app, root()));
    checkIn(app, CategoryTable::Other, {"apple.bin", "banana.bin"});
    // The search is case-insensitive here: "APP" shows apple.bin and hides banana.bin.
    app.resultList().beginSearch(QStringLiteral("APP"));
    QCOMPARE(namesIn(app.resultList().contents()), QStringList{"apple.bin"});

    runDeletion(app);
    QVERIFY(!exists(root() + "/apple.bin"));
    QVERIFY(exists(root() + "/banana.bin"));
    app.resultList().beginSearch(QString());
    // The hidden record was not deleted and keeps its check after the search ends.
    QCOMPARE(namesIn(app.resultList().contents()), QStringList{"banana.bin"});
    QCOMPARE(app.resultList().contents().front()->isChecked(), qint64(1));
}

void TestCleanupFlow::stopDuringTheFourthOfTen()
{
    for (int i = 0; i < 10; ++i)
        QVERIFY(writeFile(root() + "/f" + QByteArray::number(i) + ".bin", 1000));
    SettingsRecord::store()->setHideDeletePrompt(true);
    Application app;
    launch(app);
    QVERIFY(scanInto(app, root()));
    app.resultList().selectCategory(CategoryTable::Other);
    // Checks every record of Other; the list is copied before the deletion removes records from
    // it.
    app.resultList().setIsSelectAll(true);
    const std::vector<FileRecordPtr> all = app.resultList().contents();

    // The button, pressed again while the 4th item is in hand, reads Stop.
    QString titleAtStop;
    Rendezvous atFourth(&app, [&app] {
        app.resultsView()->deleteButton()->press();
        app.resultsView()->deleteButton()->release();
    });
    // The item handler runs on the clean-up's thread with the outcome of each item; at index 3
    // that thread waits until the UI has pressed the button.
    app.cleanupFlow().setItemHandler([&atFourth](const CleanupJob::Outcome &outcome) {
        if (outcome.index == 3)
            atFourth.arriveAndWait();
    });
    QSignalSpy finished(&app, &Application::cleanupFinished);
    QWidget *disc = app.resultsView()->deleteButton()->spriteView();
    QTest::mouseClick(disc, Qt::LeftButton, {}, disc->rect().center());
    QVERIFY(app.resultsView()->isMaskShown());
    // Read right after the click starts the clean-up, while it is still running.
    titleAtStop = app.resultsView()->deleteButton()->title();
    QVERIFY(finished.wait(20000));

    QCOMPARE(titleAtStop, QStringLiteral("Stop"));
    qint64 credited = 0;
    int left = 0;
    for (const FileRecordPtr &f : all) {
        if (exists(f->filePath()))
            ++left;
        else
            credited += f->fileSize();
    }
    // Indices 0 to 3 were deleted, the fourth included, so six files remain.
    QCOMPARE(left, 6);
    QCOMPARE(app.resultList().contents().size(), std::size_t(6));
    // The bar, quiet under the mask, counts what is left once it goes.
    QVERIFY2(app.resultsView()->checkedLabel()->text().startsWith(QStringLiteral("6 checked · ")),
             qPrintable(app.resultsView()->checkedLabel()->text()));
    QVERIFY(app.resultsView()->trashButton()->isEnabled());
    // Only the sizes of files that are really gone are credited, in memory and on disk alike.
    QCOMPARE(SettingsRecord::store()->others(), credited);
    QCOMPARE(storedTally(CategoryTable::Other), credited);
    QVERIFY(!app.resultsView()->isMaskShown());
    QCOMPARE(app.resultsView()->deleteButton()->title(), QStringLiteral("Delete"));
    // A stop by the user is not reported as a failure.
    QVERIFY(!boxNamed(app, "failureSummary"));
}

void TestCleanupFlow::suppressionThenCancelDeletesNothingAndStopsAsking()
{
    QVERIFY(writeFile(root() + "/a.bin", 100));
    Application app;
    launch(app);
    QVERIFY(scanInto(app, root()));
    checkIn(app, CategoryTable::Other, {"a.bin"});

    app.resultsView()->askToDelete(nullptr);
    QMessageBox *box = boxNamed(app, "deleteConfirmation");
    QVERIFY(box);
    // The "don't ask again" box is kept even though the answer is Cancel.
    box->checkBox()->setChecked(true);
    box->findChild<QPushButton *>("cancelDelete")->click();
    QVERIFY(exists(root() + "/a.bin"));
    QVERIFY(!app.isCleaningUp());
    QVERIFY(SettingsRecord::store()->hideDeletePrompt());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QSignalSpy finished(&app, &Application::cleanupFinished);
    app.resultsView()->askToDelete(nullptr);
    // The hidden prompt means the second request starts the deletion without a box.
    QVERIFY(!boxNamed(app, "deleteConfirmation"));
    QVERIFY(finished.wait(20000));
    QVERIFY(!exists(root() + "/a.bin"));
}

void TestCleanupFlow::changedItemsAreReportedOnceAndKept()
{
    for (const char *name : {"gone.bin", "replaced.bin", "fine.bin"})
        QVERIFY(writeFile(root() + "/" + name, 100));
    SettingsRecord::store()->setHideDeletePrompt(true);
    Application app;
    launch(app);
    QVERIFY(scanInto(app, root()));
    const qint64 goneSize = sizeOf(app, QStringLiteral("gone.bin"));
    const qint64 fineSize = sizeOf(app, QStringLiteral("fine.bin"));
    checkIn(app, CategoryTable::Other, {"gone.bin", "replaced.bin", "fine.bin"});
    // Since the scan: one file went, another took one's name.
    QVERIFY(::unlink(root() + "/gone.bin") == 0);
    QVERIFY(::rename(root() + "/replaced.bin", target() + "/old.bin") == 0);
    // A new 5-byte file takes the scanned name, so it is not the file the scan recorded.
    QVERIFY(writeFile(root() + "/replaced.bin", 5, 'n'));

    runDeletion(app);
    // The one that is not the scanned file stays, listed, checked, uncredited.
    QCOMPARE(readFile(root() + "/replaced.bin"), QByteArray(5, 'n'));
    QVERIFY(!exists(root() + "/fine.bin"));
    QCOMPARE(namesIn(app.resultList().contents()), QStringList{"replaced.bin"});
    QCOMPARE(app.resultList().contents().front()->isChecked(), qint64(1));
    // What was gone before the deletion reached it freed nothing.
    QCOMPARE(SettingsRecord::store()->others(), fineSize);
    QVERIFY(goneSize > 0);
    QMessageBox *summary = boxNamed(app, "failureSummary");
    QVERIFY(summary);
    // Only the replaced file is reported; the one already gone is not.
    QCOMPARE(summary->text(), QStringLiteral("1 item could not be deleted."));
    QVERIFY(summary->detailedText().contains(QFile::decodeName(root() + "/replaced.bin")));
    // The summary is the only message box left in the window.
    QCOMPARE(app.window()->findChildren<QMessageBox *>().size(), 1);
}

// The copies the search found after the scan, all checked in Duplicates:
// the deletion takes all but the last, which stays listed where it was and
// leaves Duplicates, its group gone.
void TestCleanupFlow::everyCopyCheckedKeepsTheLastOne()
{
    for (const char *name : {"setup.deb", "setup (1).deb", "setup (2).deb"})
        QVERIFY(writeFile(root() + "/" + name, 30000, 's'));
    QVERIFY(writeFile(root() + "/alone.deb", 30000, 'a'));
    SettingsRecord::store()->setHideDeletePrompt(true);
    Application app;
    launch(app);
    QVERIFY(scanInto(app, root()));
    // Duplicates are found after the scan, so the test waits up to 20 s until they are ready and
    // the check has ended.
    QTRY_VERIFY_WITH_TIMEOUT(app.resultList().duplicates() && !app.resultList().isCheckingDuplicates(), 20000);
    app.resultList().selectCategory(CategoryTable::Duplicates);
    QCOMPARE(namesIn(app.resultList().contents()),
             (QStringList{"setup (1).deb", "setup (2).deb", "setup.deb"}));
    app.resultList().setIsSelectAll(true);

    runDeletion(app);
    QStringList left = QDir(QFile::decodeName(root())).entryList(QDir::Files);
    // One copy of the three is kept, so alone.deb and that copy remain; which copy is left is not
    // fixed, so it is read back from the disk.
    QCOMPARE(left.size(), 2);
    QVERIFY(left.contains(QStringLiteral("alone.deb")));
    left.removeOne(QStringLiteral("alone.deb"));
    QVERIFY(app.resultList().contents().empty());
    QVERIFY(app.resultList().duplicates()->isEmpty());
    app.resultList().selectCategory(CategoryTable::Archives);
    // The kept copy is still listed in Archives beside alone.deb, while the Duplicates group is
    // empty.
    QCOMPARE(namesIn(app.resultList().contents()), (QStringList{"alone.deb", left.front()}));
    QMessageBox *summary = boxNamed(app, "failureSummary");
    QVERIFY(summary);
    QCOMPARE(summary->text(), QStringLiteral("1 item could not be deleted."));
    QVERIFY(summary->detailedText().contains(QStringLiteral("the last copy is kept")));
}

void TestCleanupFlow::folderAndItsCheckedChildAreOneItem()
{
    QVERIFY(makeDir(root() + "/pack"));
    QVERIFY(writeFile(root() + "/pack/inside.bin", 5000));
    QVERIFY(writeFile(root() + "/pack/other.bin", 5000));
    QVERIFY(writeFile(root() + "/loose.bin", 100));
    Application app;
    launch(app);
    QVERIFY(scanInto(app, root()));
    const qint64 folderSize = sizeOf(app, QStringLiteral("pack"));
    const qint64 looseSize = sizeOf(app, QStringLiteral("loose.bin"));
    QVERIFY(folderSize > 0);
    // The folder, a file inside it and a loose file are all checked under Recent.
    checkIn(app, CategoryTable::Recent, {"inside.bin", "pack", "loose.bin"});
    QCOMPARE(app.resultsView()->checkedRecords().size(), std::size_t(3));
    // Each byte promised once: the child is inside the folder.
    QCOMPARE(app.resultsView()->bytesToFree(app.resultsView()->checkedRecords()), folderSize + looseSize);

    // The folder's own blocks are freed with what it holds.
    struct stat pack;
    // lstat is taken before the deletion; st_blocks counts 512-byte blocks.
    QVERIFY(::lstat(root() + "/pack", &pack) == 0);

    runDeletion(app);
    QVERIFY(!exists(root() + "/pack"));
    // The folder tally is its scanned size plus the blocks the folder itself holds.
    QCOMPARE(SettingsRecord::store()->folder(), folderSize + qint64(pack.st_blocks) * 512);
    QCOMPARE(SettingsRecord::store()->others(), looseSize);
    // What was inside the folder is gone from every list, checked or not.
    for (const CategoryPtr &category : app.categories()) {
        QVERIFY(category->contents().empty());
        // tempContents is emptied as well as contents.
        QVERIFY(category->tempContents().empty());
    }
    QVERIFY(!boxNamed(app, "failureSummary"));
}

// A download that lands in a listed folder after the scan is no part of
// what the user chose: it stays, with its folder, and only the rest is
// credited.
void TestCleanupFlow::folderKeepsWhatCameInAfterTheScan()
{
    QVERIFY(makeDir(root() + "/pack"));
    QVERIFY(writeFile(root() + "/pack/old.bin", 5000));
    struct statx sx;
    // Asks only for the birth time, and skips the test when the file system does not supply one.
    QVERIFY(::statx(AT_FDCWD, (root() + "/pack").constData(), 0, STATX_BTIME, &sx) == 0);
    if (!(sx.stx_mask & STATX_BTIME))
        QSKIP("this file system keeps no birth times: a folder that anything came into is refused whole");
    SettingsRecord::store()->setHideDeletePrompt(true);
    Application app;
    launch(app);
    QVERIFY(scanInto(app, root()));
    checkIn(app, CategoryTable::Folders, {"pack"});
    QCOMPARE(app.resultsView()->checkedRecords().size(), std::size_t(1));
    // The bytes old.bin takes on disk, which is all the folder tally may gain.
    const qint64 oldBlocks = [this] {
        struct stat sb;
        return ::lstat(root() + "/pack/old.bin", &sb) == 0 ? qint64(sb.st_blocks) * 512 : -1;
    }();
    // Written after the scan, so it belongs to none of the records the user checked.
    QVERIFY(writeFile(root() + "/pack/new.bin", 700, 'N'));

    runDeletion(app);
    QCOMPARE(readFile(root() + "/pack/new.bin"), QByteArray(700, 'N'));
    QVERIFY(!exists(root() + "/pack/old.bin"));
    // The folder tally holds only old.bin's blocks; neither new.bin nor the folder's own blocks
    // are credited.
    QCOMPARE(SettingsRecord::store()->folder(), oldBlocks);
    // Not wholly removed: still listed, and said why.
    QCOMPARE(namesIn(app.resultList().contents()), QStringList{"pack"});
    QMessageBox *summary = boxNamed(app, "failureSummary");
    QVERIFY(summary);
    QVERIFY(summary->detailedText().contains(QStringLiteral("newer content kept")));
    QVERIFY(summary->detailedText().contains(QFile::decodeName(root() + "/pack")));
}

void TestCleanupFlow::quittingDuringADeletionKeepsTheTally()
{
    for (int i = 0; i < 5; ++i)
        QVERIFY(writeFile(root() + "/f" + QByteArray::number(i) + ".bin", 1000));
    SettingsRecord::store()->setHideDeletePrompt(true);
    Application app;
    launch(app);
    QVERIFY(scanInto(app, root()));
    app.resultList().selectCategory(CategoryTable::Other);
    app.resultList().setIsSelectAll(true);
    const std::vector<FileRecordPtr> all = app.resultList().contents();
    // The quit arrives while the second item is in hand.
    app.cleanupFlow().setItemHandler([&app](const CleanupJob::Outcome &outcome) {
        // The handler runs on the clean-up's thread and stops the flow while item 1 is in hand.
        if (outcome.index == 1)
            app.cleanupFlow().stop();
    });
    app.resultsView()->askToDelete(nullptr);
    QVERIFY(app.isCleaningUp());
    // prepareToQuit returns with the clean-up no longer running and with the tally of what was
    // deleted already written.
    app.prepareToQuit();

    QVERIFY(!app.isCleaningUp());
    qint64 credited = 0;
    // Every file now missing from disk is counted as credited.
    for (const FileRecordPtr &f : all)
        credited += exists(f->filePath()) ? 0 : f->fileSize();
    QVERIFY(credited > 0);
    QCOMPARE(storedTally(CategoryTable::Other), credited);
}

void TestCleanupFlow::unrecordedTallyIsSaidOnceAndWrittenLater()
{
    QVERIFY(writeFile(root() + "/a.bin", 1000));
    QVERIFY(writeFile(root() + "/b.bin", 3000));
    SettingsRecord::store()->setHideDeletePrompt(true);
    Application app;
    launch(app);
    QVERIFY(scanInto(app, root()));
    const qint64 sizeA = sizeOf(app, QStringLiteral("a.bin"));
    const qint64 sizeB = sizeOf(app, QStringLiteral("b.bin"));
    QVERIFY(sizeA > 0 && sizeB > 0);
    // The defaults are written once while the folder can still be written, so there is a baseline
    // to read.
    QVERIFY(app.storeAppData());
    const qint64 before = storedTally(CategoryTable::Other);

    // The settings folder turns into a file: nothing can be written there.
    const QString folder = QFileInfo(SettingsFile::standardFilePath()).absolutePath();
    QVERIFY(QDir().rename(folder, folder + QStringLiteral(".away")));
    QVERIFY(writeFile(QFile::encodeName(folder), 1));
    // The guard puts the settings folder back even when a check below fails.
    const auto restore = qScopeGuard([&folder] {
        QFile::remove(folder);
        QDir().rename(folder + QStringLiteral(".away"), folder);
    });

    checkIn(app, CategoryTable::Other, {"a.bin"});
    runDeletion(app);
    QVERIFY(!exists(root() + "/a.bin"));
    QMessageBox *warning = boxNamed(app, "tallyNotSaved");
    QVERIFY(warning);
    QCOMPARE(warning->text(), QStringLiteral("The space saved could not be recorded."));
    QVERIFY(!warning->detailedText().isEmpty());
    // The count is kept for the next write.
    QCOMPARE(SettingsRecord::store()->others(), before + sizeA);
    warning->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Said once: the next deletion that cannot write says nothing more.
    checkIn(app, CategoryTable::Other, {"b.bin"});
    runDeletion(app);
    QVERIFY(!exists(root() + "/b.bin"));
    // The second write fails too, but the warning is not shown again.
    QVERIFY(!boxNamed(app, "tallyNotSaved"));

    // Once the folder is back, both deletions reach the file, each once.
    QFile::remove(folder);
    QVERIFY(QDir().rename(folder + QStringLiteral(".away"), folder));
    app.prepareToQuit();
    // Both deletions reach the file in the single write made on quitting, each once.
    QCOMPARE(storedTally(CategoryTable::Other), before + sizeA + sizeB);
}

void TestCleanupFlow::moveShowsEveryStepAndCreditsNothing()
{
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        QVERIFY(writeFile(root() + "/" + name, 100));
    Application app;
    launch(app);
    QList<QByteArray> opened;
    // Opened folders are recorded instead of opened.
    app.setFolderOpener([&opened](const QByteArray &folder) { opened << folder; });
    QVERIFY(scanInto(app, root()));
    checkIn(app, CategoryTable::OldFiles, {});
    checkIn(app, CategoryTable::Images, {"a.jpg", "b.jpg", "c.jpg", "d.jpg"});

    app.resultsView()->askToMove();
    QFileDialog *panel = app.resultsView()->moveChooser();
    QVERIFY(panel);
    panel->setDirectory(QFile::decodeName(target()));
    panel->selectFile(QFile::decodeName(target()));
    QSignalSpy finished(&app, &Application::cleanupFinished);
    // Accept is called through QDialog so that the dialog itself is accepted.
    static_cast<QDialog *>(panel)->accept();
    QVERIFY(app.resultsView()->cleanupSheet());
    // The progress sheet exists once the chooser is accepted, and the spy starts before the
    // clean-up finishes.
    QSignalSpy texts(app.resultsView()->cleanupSheet(), &MoveProgressDialog::rateValueChanged);
    QVERIFY(finished.wait(20000));

    QStringList shown;
    for (const QList<QVariant> &args : texts)
        shown << args.at(0).toString();
    // One text per item: four moves step by 25%.
    QCOMPARE(shown, (QStringList{"Scanning progress: 25.00%", "Scanning progress: 50.00%", "Scanning progress: 75.00%",
                                 "Scanning progress: 100.00%"}));
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        QVERIFY(exists(target() + "/" + name));
    QVERIFY(app.resultList().contents().empty());
    QVERIFY(app.categories()[CategoryTable::Recent]->contents().empty());
    // A move frees no space, so nothing is credited.
    QCOMPARE(SettingsRecord::store()->altogether(), qint64(0));
    // The target folder is opened once, after the move.
    QCOMPARE(opened, QList<QByteArray>{target()});
    QVERIFY(app.resultsView()->cleanupSheet()->isHidden());

    // The next move opens the same chooser.
    for (const char *name : {"e.jpg"})
        QVERIFY(writeFile(root() + "/" + name, 100));
    QVERIFY(scanInto(app, root()));
    checkIn(app, CategoryTable::Images, {"e.jpg"});
    app.resultsView()->askToMove();
    // The same chooser object is reused for the next move.
    QCOMPARE(app.resultsView()->moveChooser(), panel);
    panel->reject();
}

void TestCleanupFlow::headerAndConfirmationFollowWhatLeft_data()
{
    // Where the file two levels down goes: deleted (empty), moved out of the
    // scanned folder ("-"), or moved into a folder inside it.
    QTest::addColumn<QByteArray>("moveInto");

    QTest::newRow("deleted") << QByteArray();
    QTest::newRow("moved out of the scanned folder") << QByteArray("-");
    QTest::newRow("moved into a folder the scan walked") << QByteArray("docs/sub");
}

void TestCleanupFlow::headerAndConfirmationFollowWhatLeft()
{
    QFETCH(QByteArray, moveInto);
    for (const char *folder : {"/docs", "/docs/2024", "/docs/sub"})
        QVERIFY(makeDir(root() + folder));
    QVERIFY(writeFile(root() + "/docs/2024/report.pdf", 9000));
    QVERIFY(writeFile(root() + "/docs/2024/notes.txt", 3000));
    QVERIFY(writeFile(root() + "/docs/sub/x.txt", 2000));
    QVERIFY(writeFile(root() + "/loose.txt", 1000));
    SettingsRecord::store()->setHideDeletePrompt(true);
    Application app;
    launch(app);
    app.setFolderOpener([](const QByteArray &) {});
    QVERIFY(scanInto(app, root()));
    const auto recordNamed = [&app](const QString &name) {
        for (const FileRecordPtr &f : app.categories()[CategoryTable::Folders]->contents())
            if (f->displayName() == name)
                return f;
        return FileRecordPtr();
    };
    const FileRecordPtr docs = recordNamed(QStringLiteral("docs"));
    const FileRecordPtr year = recordNamed(QStringLiteral("2024"));
    QVERIFY(docs && year);
    const qint64 docsBefore = docs->fileSize();
    const qint64 yearBefore = year->fileSize();
    const qint64 report = sizeOf(app, QStringLiteral("report.pdf"));
    // The scanned total, whose decimal size appears in the header.
    const qint64 totalBefore = ResultsView::realTotalOf(app.scanResult());
    QVERIFY(report > 0 && totalBefore > docsBefore);
    const QByteArray scanned = app.scanResult().roots.front();
    const auto header = [&scanned](qint64 total) {
        // The header reads as the scanned path, a dash and the decimal size on disk.
        return QStringLiteral("%1 — %2 on disk").arg(QFile::decodeName(scanned), TextFormat::decimalSizeString(total));
    };
    QCOMPARE(app.resultsView()->scannedLabel()->text(), header(totalBefore));

    checkIn(app, CategoryTable::PDFDocuments, {"report.pdf"});
    if (moveInto.isEmpty()) {
        runDeletion(app);
    } else {
        // "-" moves into kept, outside the scan; any other value is a path under the scanned root.
        const QByteArray into = moveInto == "-" ? target() : scanned + '/' + moveInto;
        app.resultsView()->askToMove();
        QFileDialog *panel = app.resultsView()->moveChooser();
        QVERIFY(panel);
        panel->setDirectory(QFile::decodeName(into));
        panel->selectFile(QFile::decodeName(into));
        QSignalSpy finished(&app, &Application::cleanupFinished);
        static_cast<QDialog *>(panel)->accept();
        QVERIFY(finished.wait(20000));
        QVERIFY(exists(into + "/report.pdf"));
    }
    QVERIFY(!exists(root() + "/docs/2024/report.pdf"));
    QVERIFY(!boxNamed(app, "failureSummary"));

    // The folders above it promise what a deletion of them can still free:
    // not the file that went, nor one that moved in since the scan (a
    // deletion leaves what came in after the scan began).
    QCOMPARE(app.resultsView()->bytesToFree({year}), yearBefore - report);
    QCOMPARE(app.resultsView()->bytesToFree({docs}), docsBefore - report);
    // The header names what is still under the scanned folder.
    const bool stayed = !moveInto.isEmpty() && moveInto != "-";
    // Only a move into a folder the scan walked keeps the file's bytes in the header's total.
    QCOMPARE(app.resultsView()->scannedLabel()->text(), header(stayed ? totalBefore : totalBefore - report));
}

void TestCleanupFlow::stopDuringTheFirstOfFiveMoves()
{
    for (int i = 0; i < 5; ++i)
        QVERIFY(writeFile(root() + "/m" + QByteArray::number(i) + ".jpg", 100));
    Application app;
    launch(app);
    app.setFolderOpener([](const QByteArray &) {});
    QVERIFY(scanInto(app, root()));
    app.resultList().selectCategory(CategoryTable::Images);
    app.resultList().setIsSelectAll(true);
    // Clicks the sheet's Stop button while the first move is in hand.
    Rendezvous atFirst(&app, [&app] { app.resultsView()->cleanupSheet()->stopButton()->click(); });
    app.cleanupFlow().setItemHandler([&atFirst](const CleanupJob::Outcome &outcome) {
        if (outcome.index == 0)
            atFirst.arriveAndWait();
    });
    app.resultsView()->askToMove();
    app.resultsView()->moveChooser()->setDirectory(QFile::decodeName(target()));
    app.resultsView()->moveChooser()->selectFile(QFile::decodeName(target()));
    QSignalSpy finished(&app, &Application::cleanupFinished);
    static_cast<QDialog *>(app.resultsView()->moveChooser())->accept();
    QVERIFY(finished.wait(20000));

    // The first move completes; the four records not reached stay listed, checked and on disk.
    QCOMPARE(app.resultList().contents().size(), std::size_t(4));
    for (const FileRecordPtr &f : app.resultList().contents()) {
        QCOMPARE(f->isChecked(), qint64(1));
        QVERIFY(exists(f->filePath()));
    }
    // Only the file that was in hand reached the target.
    QCOMPARE(QDir(QFile::decodeName(target())).entryList(QDir::Files).size(), 1);
    QVERIFY(app.resultsView()->cleanupSheet()->isHidden());
}

void TestCleanupFlow::tenthDeletionInvitesOnce()
{
    SettingsRecord::store()->setHideDeletePrompt(true);
    Application app;
    launch(app);
    for (int round = 1; round <= 11; ++round) {
        QVERIFY(writeFile(root() + "/r.bin", 10));
        QVERIFY(scanInto(app, root()));
        checkIn(app, CategoryTable::Other, {"r.bin"});
        runDeletion(app);
        // CallCount rises by one for each deletion and is read from the standard defaults.
        QCOMPARE(SettingsFile::standardUserDefaults().integerForKey(QStringLiteral("CallCount")), qint64(round));
        if (round == 10)
            QTRY_VERIFY(app.resultsView()->isRateInvitationShown());
        else if (round < 10)
            QVERIFY(!app.resultsView()->isRateInvitationShown());
        if (round == 10)
            app.resultsView()->showRateInvitation(false);
    }
    // After the wait the eleventh deletion has not brought the invitation back.
    QTest::qWait(1200);
    QVERIFY(!app.resultsView()->isRateInvitationShown());
    // Showing the invitation writes StoreVer as a string.
    QVERIFY(SettingsFile::standardUserDefaults().value(QStringLiteral("StoreVer")).isString());
}

void TestCleanupFlow::invitationIsRecordedOnlyOnceShown()
{
    SettingsRecord::store()->setHideDeletePrompt(true);
    // The next deletion is the tenth.
    SettingsFile::standardUserDefaults().setValue(QStringLiteral("CallCount"), 9);
    QVERIFY(SettingsFile::standardUserDefaults().synchronize());
    const auto storedVersion = [] {
        // Reads StoreVer from the file on disk rather than from the in-memory defaults.
        return SettingsFile(SettingsFile::standardFilePath(), SettingsFile::Access::ReadOnly).value(QStringLiteral("StoreVer"));
    };
    // Launches app and deletes one new file through it.
    const auto deleteOneFile = [this](Application &app, const QString &name) {
        launch(app);
        if (!writeFile(root() + "/" + QFile::encodeName(name), 10) || !scanInto(app, root()))
            return false;
        checkIn(app, CategoryTable::Other, {name});
        runDeletion(app);
        // A failed check inside a helper returns only from that helper, so the test's failure
        // state is read here.
        return !QTest::currentTestFailed();
    };
    {
        // The tenth deletion; the application ends before the invitation shows.
        Application app;
        QVERIFY(deleteOneFile(app, QStringLiteral("r.bin")));
        // Checked right after the deletion, before any delayed invitation could show; destroying
        // the app ends it unshown.
        QVERIFY(!app.resultsView()->isRateInvitationShown());
        QVERIFY(storedVersion().isUndefined());
    }
    QVERIFY(storedVersion().isUndefined());

    // Still due: the next deletion shows it, and only then is it recorded.
    Application app;
    QVERIFY(deleteOneFile(app, QStringLiteral("s.bin")));
    // StoreVer is absent exactly while the invitation has not yet shown.
    QCOMPARE(storedVersion().isUndefined(), !app.resultsView()->isRateInvitationShown());
    QTRY_VERIFY(app.resultsView()->isRateInvitationShown());
    QVERIFY(storedVersion().isString());
    // The two deletions after the preset 9 bring CallCount to 11.
    QCOMPARE(SettingsFile::standardUserDefaults().integerForKey(QStringLiteral("CallCount")), qint64(11));
}

QTEST_MAIN(TestCleanupFlow)
#include "tst_cleanupflow.moc"
