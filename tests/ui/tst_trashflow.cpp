/*
 * Drives the whole application through Move to Trash. initTestCase points the XDG config, data and
 * state folders into a temporary home, which makes the home trash m_home/data/Trash. init
 * recreates the scan folder and resets the defaults and settings store before each test, and
 * cleanup empties the scan folder and the trash after it. Each test writes files, launches, scans,
 * checks images with checkIn, answers the question with pressTrash and, when confirmed, waits for
 * cleanupFinished before checking disk, lists and credited space.
 */
#include "Application.h"
#include "fileops/Trash.h"
#include "results/MoveProgressDialog.h"
#include "results/ResultsView.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"
#include "shell/MainWindow.h"

#include "AppFlowSupport.h"
#include "TestSupport.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace tarnwick;

using namespace AppFlowSupport;
using namespace TestSupport;

namespace {

// Selects the category, then checks each listed record whose display name is in names and unchecks
// every other record in that list.
void checkIn(Application &app, qint64 type, const QStringList &names)
{
    app.resultList().selectCategory(type);
    for (const FileRecordPtr &f : app.resultList().contents())
        app.resultList().checkRecord(*f, names.contains(f->displayName()));
}

} // namespace

// The real hub against a folder of its own, a temporary home trash and a
// defaults file in a temporary XDG config folder; the Move to Trash button is
// pressed and the question answered as a user would.
class TestTrashFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void trashedItemsLeaveTheListsAndCreditNothing();
    void cancelTrashesNothing();
    void refusedItemsAreReportedOnceAndKept();

private:
    // Paths are kept as encoded bytes for the POSIX calls and file helpers.
    QByteArray root() const { return QFile::encodeName(m_home.path()) + "/dl"; }
    QByteArray trash() const { return QFile::encodeName(m_home.path()) + "/data/Trash"; }
    // Presses the button and answers the question.
    void pressTrash(Application &app, bool confirm);

    QTemporaryDir m_home;
};

void TestTrashFlow::initTestCase()
{
    const QByteArray config = QFile::encodeName(m_home.path()) + "/config";
    QVERIFY(makeDir(config));
    // The variables must be set before Trash::homeTrash is asked; the comparison below proves the
    // trash lands inside the temporary home.
    qputenv("XDG_CONFIG_HOME", config);
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path()) + "/data");
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_home.path()) + "/state");
    QCOMPARE(Trash::homeTrash(), trash());
    // Drops the cached defaults so they are read again under the new config folder.
    SettingsFile::resetStandardUserDefaultsForTesting();
}

void TestTrashFlow::init()
{
    QVERIFY(makeDir(root()));
    // Removing the defaults file and installing a fresh store makes the credited total start at 0
    // in every test.
    QFile::remove(SettingsFile::standardFilePath());
    SettingsFile::resetStandardUserDefaultsForTesting();
    SettingsRecord::setStore(std::make_shared<SettingsRecord>());
}

void TestTrashFlow::cleanup()
{
    QDir(QFile::decodeName(root())).removeRecursively();
    QDir(QFile::decodeName(trash())).removeRecursively();
}

void TestTrashFlow::pressTrash(Application &app, bool confirm)
{
    app.resultsView()->trashButton()->click();
    QMessageBox *box = boxNamed(app, "trashConfirmation");
    QVERIFY(box);
    // It says where the items go and that their space is not counted yet.
    QVERIFY2(box->informativeText().contains(QStringLiteral("Trash")), qPrintable(box->informativeText()));
    QVERIFY2(box->informativeText().contains(QStringLiteral("not counted as saved space")),
             qPrintable(box->informativeText()));
    // The answer button is found by object name, so the box must name its buttons confirmTrash and
    // cancelTrash.
    box->findChild<QPushButton *>(confirm ? "confirmTrash" : "cancelTrash")->click();
}

void TestTrashFlow::trashedItemsLeaveTheListsAndCreditNothing()
{
    for (const char *name : {"a.jpg", "b.jpg", "keep.jpg"})
        QVERIFY(writeFile(root() + "/" + name, 1000));
    Application app;
    launch(app);
    QVERIFY(scanInto(app, root()));
    checkIn(app, CategoryTable::Images, {"a.jpg", "b.jpg"});

    QSignalSpy finished(&app, &Application::cleanupFinished);
    pressTrash(app, true);
    QVERIFY(app.resultsView()->cleanupSheet());
    // Trashing runs asynchronously; the test waits up to 20 seconds for the signal.
    QVERIFY(finished.wait(20000));

    QCOMPARE(namesIn(app.resultList().contents()), QStringList{"keep.jpg"});
    // Trashed items must also leave the Recent list, not only the selected category.
    QCOMPARE(namesIn(app.categories()[CategoryTable::Recent]->contents()), QStringList{"keep.jpg"});
    for (const char *name : {"a.jpg", "b.jpg"}) {
        QVERIFY(!exists(root() + "/" + name));
        // Each trashed file keeps its content under files/ and gets a matching .trashinfo under
        // info/, the freedesktop trash layout.
        QCOMPARE(readFile(trash() + "/files/" + name), QByteArray(1000, 'x'));
        QVERIFY(exists(trash() + "/info/" + name + ".trashinfo"));
    }
    QVERIFY(exists(root() + "/keep.jpg"));
    // Moving to the Trash credits no saved space.
    QCOMPARE(SettingsRecord::store()->altogether(), qint64(0));
    QVERIFY(app.resultsView()->cleanupSheet()->isHidden());
    QVERIFY(!boxNamed(app, "failureSummary"));
}

void TestTrashFlow::cancelTrashesNothing()
{
    QVERIFY(writeFile(root() + "/a.jpg", 10));
    Application app;
    launch(app);
    QVERIFY(scanInto(app, root()));
    checkIn(app, CategoryTable::Images, {"a.jpg"});
    pressTrash(app, false);
    QVERIFY(!app.isCleaningUp());
    QVERIFY(exists(root() + "/a.jpg"));
    QCOMPARE(namesIn(app.resultList().contents()), QStringList{"a.jpg"});
    // With Cancel, not even the files folder of the trash is created.
    QVERIFY(!exists(trash() + "/files"));
}

void TestTrashFlow::refusedItemsAreReportedOnceAndKept()
{
    for (const char *name : {"changed.jpg", "fine.jpg"})
        QVERIFY(writeFile(root() + "/" + name, 100));
    Application app;
    launch(app);
    QVERIFY(scanInto(app, root()));
    checkIn(app, CategoryTable::Images, {"changed.jpg", "fine.jpg"});
    // Another file took the name since the scan.
    QVERIFY(::rename(root() + "/changed.jpg", root() + "/moved-away") == 0);
    // The new changed.jpg is 5 bytes of 'n' instead of the scanned 100 bytes of 'x', so it must be
    // refused and left untouched.
    QVERIFY(writeFile(root() + "/changed.jpg", 5, 'n'));

    QSignalSpy finished(&app, &Application::cleanupFinished);
    pressTrash(app, true);
    QVERIFY(finished.wait(20000));

    QCOMPARE(readFile(root() + "/changed.jpg"), QByteArray(5, 'n'));
    QVERIFY(exists(trash() + "/files/fine.jpg"));
    QVERIFY(!exists(trash() + "/info/changed.jpg.trashinfo"));
    QCOMPARE(namesIn(app.resultList().contents()), QStringList{"changed.jpg"});
    // The refused item stays in the list and stays checked.
    QCOMPARE(app.resultList().contents().front()->isChecked(), qint64(1));
    QMessageBox *summary = boxNamed(app, "failureSummary");
    QVERIFY(summary);
    QCOMPARE(summary->text(), QStringLiteral("1 item could not be moved to the Trash."));
    QVERIFY(summary->detailedText().contains(QStringLiteral("changed since the scan")));
    // Exactly one summary box exists, so the refusal is reported only once.
    QCOMPARE(app.window()->findChildren<QMessageBox *>(QStringLiteral("failureSummary")).size(), 1);
    QCOMPARE(SettingsRecord::store()->altogether(), qint64(0));
}

QTEST_MAIN(TestTrashFlow)
#include "tst_trashflow.moc"
