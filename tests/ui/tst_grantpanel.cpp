/*
 * Checks the Downloads access grant against a scratch folder tree: when a stored grant lets a
 * request pass without asking, the consent dialog a request opens and what each answer stores, how
 * the dialog shortens the folder path, and the folder chooser's read-only browsing and typed-path
 * navigation. initTestCase builds the tree once and points the desktop's Downloads folder at its
 * Dl folder. init gives each test row a new, empty settings file, with a FolderGrants and a
 * DownloadsGrantRequest over it. cleanup destroys them and checks that no modal dialog was left
 * open.
 */
#include "access/FolderGrants.h"
#include "access/GrantRecord.h"
#include "access/GrantStore.h"
#include "access/PathUrl.h"
#include "controls/FolderChooser.h"
#include "desktop/UserFolders.h"
#include "fileops/ItemStatus.h"
#include "grant/DownloadsConsentDialog.h"
#include "grant/DownloadsGrantRequest.h"
#include "settings/SettingsFile.h"

#include "TestSupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace tarnwick;

using namespace TestSupport;

class TestGrantPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void canStartSilently_data();
    void canStartSilently();
    void grantUserPermission_data();
    void grantUserPermission();
    void consentNamesTheFolder_data();
    void consentNamesTheFolder();
    void chooserChangesNothingOnDisk();
    void typedPathOpensTheFolder_data();
    void typedPathOpensTheFolder();

private:
    // Joins a path relative to the scratch root; "." yields the root followed by "/.", so a caller
    // comparing exact strings must map "." to m_root itself.
    QByteArray path(const char *relative) const { return m_root + '/' + relative; }
    // The folder's URL form, from which GrantStore derives the settings key of its grant.
    QUrl folderURL(const char *relative) const { return PathUrl::fromPath(path(relative), true); }
    // True when the settings file holds any value under the grant key for that folder, whatever
    // the value is.
    bool storedFor(const char *relative) const
    {
        return !m_defaults->value(GrantStore::keyForBookmarkDataForURL(folderURL(relative)))
                    .isUndefined();
    }

    // Scratch tree holding config, Dl, Dl/Sub, Other and the settings file; QTemporaryDir removes
    // it when the test object is destroyed.
    QTemporaryDir m_dir;
    // The scratch directory passed through realOf; every path this test builds, writes into the
    // user-dirs file or grants starts with it.
    QByteArray m_root;
    // m_access refers to *m_defaults and m_request to *m_access, so they are created in this order
    // and reset in reverse.
    std::unique_ptr<SettingsFile> m_defaults;
    std::unique_ptr<FolderGrants> m_access;
    std::unique_ptr<DownloadsGrantRequest> m_request;
};

void TestGrantPanel::initTestCase()
{
    // Everything below lives inside this directory, so nothing can run without it.
    QVERIFY(m_dir.isValid());
    m_root = realOf(QFile::encodeName(m_dir.path()));
    QVERIFY(makeDir(path("config")));
    QVERIFY(writeFile(path("config/user-dirs.dirs")));
    QFile dirs(QFile::decodeName(path("config/user-dirs.dirs")));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    // An XDG user-dirs entry naming Dl as the Downloads folder, read because XDG_CONFIG_HOME
    // points at the config folder.
    dirs.write("XDG_DOWNLOAD_DIR=\"" + path("Dl") + "\"\n");
    dirs.close();
    qputenv("XDG_CONFIG_HOME", path("config"));
    QVERIFY(makeDir(path("Dl")));
    QVERIFY(makeDir(path("Dl/Sub")));
    QVERIFY(makeDir(path("Other")));
    QCOMPARE(::symlink(path("Dl").constData(), path("DlLink").constData()), 0);
    // Confirms the redirect took effect before any test relies on it: both the desktop lookup and
    // the grant request's own Downloads URL must name the scratch Dl.
    QCOMPARE(UserFolders::downloadsFolder(), path("Dl"));
    QCOMPARE(DownloadsGrantRequest::downloadsURL(), folderURL("Dl"));
}

void TestGrantPanel::init()
{
    // Deleting the file first means every row starts with no grants stored, whatever the previous
    // row saved.
    QFile::remove(QFile::decodeName(path("defaults.json")));
    m_defaults = std::make_unique<SettingsFile>(QFile::decodeName(path("defaults.json")));
    m_access = std::make_unique<FolderGrants>(*m_defaults);
    m_request = std::make_unique<DownloadsGrantRequest>(*m_access);
}

void TestGrantPanel::cleanup()
{
    // Reset in reverse of creation, since each object holds a reference into the one made before
    // it.
    m_request.reset();
    m_access.reset();
    m_defaults.reset();
    // A dialog left open here would be found by the next row's activeModalWidget checks.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestGrantPanel::canStartSilently_data()
{
    QTest::addColumn<QByteArray>("granted"); // empty: nothing stored
    QTest::addColumn<bool>("replaceDownloads");
    QTest::addColumn<bool>("answer");

    QTest::newRow("nothing stored") << QByteArray() << false << false;
    QTest::newRow("Downloads stored") << QByteArray("Dl") << false << true;
    // "." grants the scratch root, the parent of Dl, which must count for Dl; a grant for Dl/Sub
    // below it must not.
    QTest::newRow("its parent stored") << QByteArray(".") << false << true;
    QTest::newRow("another folder stored") << QByteArray("Other") << false << false;
    QTest::newRow("folder below stored") << QByteArray("Dl/Sub") << false << false;
    // This row swaps in a new Dl after granting the old one and still expects a silent start.
    QTest::newRow("Downloads replaced since") << QByteArray("Dl") << true << true;
}

void TestGrantPanel::canStartSilently()
{
    QFETCH(QByteArray, granted);
    QFETCH(bool, replaceDownloads);
    QFETCH(bool, answer);

    // Stores the grant under the folder's real path; an empty column leaves the store empty.
    if (!granted.isEmpty())
        QVERIFY(m_access->persistPermissionPath(realOf(path(granted.constData()))));
    // Moving Dl aside and making a fresh, empty Dl keeps the path but changes the folder, and with
    // it the inode.
    if (replaceDownloads) {
        QCOMPARE(::rename(path("Dl").constData(), path("DlOld").constData()), 0);
        QVERIFY(makeDir(path("Dl")));
    }
    // Read after any swap, this is the inode the rewritten grant must carry.
    const quint64 inodeNow = ItemStatus::ofPath(path("Dl")).inode;

    QCOMPARE(m_request->canStartSilently(), answer);

    // The request answers the same way, without showing anything when it can.
    std::optional<bool> result;
    // With no parent window, a silent request must call back before returning; otherwise the call
    // returns with the consent dialog open and no answer yet.
    m_request->grantUserPermission(nullptr, [&](bool granted) { result = granted; });
    QCOMPARE(result.has_value(), answer);
    QCOMPARE(QApplication::activeModalWidget() != nullptr, !answer);
    if (!answer) {
        auto *consent = qobject_cast<DownloadsConsentDialog *>(QApplication::activeModalWidget());
        QVERIFY(consent);
        QCOMPARE(consent, m_request->consentDialog());
        // Rejecting the dialog must deliver false to the callback at once.
        consent->reject();
        QCOMPARE(result, std::optional<bool>(false));
    }
    if (replaceDownloads) {
        // The grant was rewritten for the folder now there.
        const auto data = GrantRecord::fromJson(
            m_defaults->value(GrantStore::keyForBookmarkDataForURL(folderURL("Dl"))));
        QVERIFY(data);
        QCOMPARE(data->inode(), inodeNow);
        // Puts the original Dl back, removing the empty replacement first, so later rows and tests
        // see the tree from initTestCase.
        QVERIFY(::rmdir(path("Dl").constData()) == 0 && ::rename(path("DlOld").constData(), path("Dl").constData()) == 0);
    }
}

void TestGrantPanel::grantUserPermission_data()
{
    QTest::addColumn<bool>("downloadsExists");
    QTest::addColumn<QString>("press"); // "accept", "cancel" or "escape"
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("otherFolders");

    QTest::newRow("Allow") << true << "accept" << true << false;
    QTest::newRow("Cancel") << true << "cancel" << false << false;
    QTest::newRow("Escape") << true << "escape" << false << false;
    // With Downloads missing, the accept button asks for other folders instead: it emits
    // otherFoldersRequested and answers false.
    QTest::newRow("missing, Scan Other Folders") << false << "accept" << false << true;
    QTest::newRow("missing, Cancel") << false << "cancel" << false << false;
}

void TestGrantPanel::grantUserPermission()
{
    QFETCH(bool, downloadsExists);
    QFETCH(QString, press);
    QFETCH(bool, answer);
    QFETCH(bool, otherFolders);

    // Renaming Dl away makes the Downloads folder missing for this row; it is renamed back before
    // the last check.
    if (!downloadsExists)
        QCOMPARE(::rename(path("Dl").constData(), path("DlAway").constData()), 0);
    // A shown window to parent the consent dialog.
    QWidget window;
    window.show();
    QSignalSpy other(m_request.get(), &DownloadsGrantRequest::otherFoldersRequested);
    std::optional<bool> result;
    int calls = 0;
    for (int request = 0; request < 2; ++request) {
        // The second request, made while the question is open, waits for it.
        m_request->grantUserPermission(&window, [&](bool granted) {
            // Every call must report the same answer as any earlier one; calls counts them so the
            // end can check that both requests were answered.
            QVERIFY(!result || *result == granted);
            result = granted;
            ++calls;
        });
    }
    // Only one dialog is open for both requests, and the request keeps a pointer to it until it is
    // answered.
    auto *consent = qobject_cast<DownloadsConsentDialog *>(QApplication::activeModalWidget());
    QVERIFY(consent);
    QCOMPARE(consent, m_request->consentDialog());
    QCOMPARE(consent->folderExists(), downloadsExists);
    // It names the folder it asks for, on one line.
    QVERIFY2(consent->text().contains(QFile::decodeName(path("Dl"))), qPrintable(consent->text()));
    QCOMPARE(consent->acceptButton()->text(),
             downloadsExists ? QStringLiteral("Allow") : QStringLiteral("Scan Other Folders..."));
    QCOMPARE(consent->cancelButton()->text(), QStringLiteral("Cancel"));
    // Neither callback may run while the dialog is still open.
    QVERIFY(!result);

    // The press column picks the button; anything other than accept and cancel is sent as the
    // Escape key, which must answer like Cancel.
    if (press == QLatin1String("accept"))
        consent->acceptButton()->click();
    else if (press == QLatin1String("cancel"))
        consent->cancelButton()->click();
    else
        QTest::keyClick(consent, Qt::Key_Escape);

    // After one answer both waiting callbacks have run and the dialog pointer is cleared; only an
    // Allow leaves anything in the settings, a single key: the grant for Dl.
    QCOMPARE(calls, 2);
    QCOMPARE(result, std::optional<bool>(answer));
    QCOMPARE(other.count(), otherFolders ? 1 : 0);
    QVERIFY(!m_request->consentDialog());
    QCOMPARE(m_defaults->keys().size(), answer ? 1 : 0);
    QCOMPARE(storedFor("Dl"), answer);
    if (!downloadsExists)
        QCOMPARE(::rename(path("DlAway").constData(), path("Dl").constData()), 0);
    // Once allowed, the next request is silent.
    QCOMPARE(m_request->canStartSilently(), answer);
}

void TestGrantPanel::consentNamesTheFolder_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QString>("shown");

    // Home is replaced by "~" only at a path separator, so /home/anna is not shortened against
    // /home/ann, and a home of "/" shortens nothing.
    QTest::newRow("inside home") << QByteArray("/home/ann/Downloads") << QByteArray("/home/ann") << "~/Downloads";
    QTest::newRow("home itself") << QByteArray("/home/ann") << QByteArray("/home/ann") << "~";
    QTest::newRow("a sibling of home") << QByteArray("/home/anna/Downloads") << QByteArray("/home/ann")
                                       << "/home/anna/Downloads";
    QTest::newRow("outside home") << QByteArray("/data/dl") << QByteArray("/home/ann") << "/data/dl";
    QTest::newRow("home is the root") << QByteArray("/Downloads") << QByteArray("/") << "/Downloads";
}

void TestGrantPanel::consentNamesTheFolder()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, home);
    QFETCH(QString, shown);
    // A static helper that takes the folder and the home explicitly, so the real home directory
    // plays no part.
    QCOMPARE(DownloadsConsentDialog::displayPath(folder, home), shown);
}

void TestGrantPanel::chooserChangesNothingOnDisk()
{
    // A folder with one entry, Keep, which must be its only entry when the test ends.
    const QByteArray dir = path("ReadOnly");
    QVERIFY(makeDir(dir));
    QVERIFY(makeDir(dir + "/Keep"));
    FolderChooser chooser;
    chooser.setMultipleSelection(true);
    chooser.setDirectory(QFile::decodeName(dir));
    chooser.show();
    auto *view = chooser.findChild<QAbstractItemView *>(QStringLiteral("listView"));
    QVERIFY(view);
    // QFileSystemModel fills itself asynchronously, so the row count is polled until Keep appears.
    QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 1);
    // Selecting Keep gives the delete and rename actions a target.
    view->setCurrentIndex(view->model()->index(0, 0, view->rootIndex()));

    auto *model = chooser.findChild<QFileSystemModel *>();
    QVERIFY(model);
    QVERIFY(model->isReadOnly());
    // The new-folder button may not exist in this dialog's form; when it does, it must be hidden
    // and disabled.
    if (auto *newFolder = chooser.findChild<QToolButton *>(QStringLiteral("newFolderButton")))
        QVERIFY(newFolder->isHidden() && !newFolder->isEnabled());
    // The actions of its context menu and their keys (F2, Delete) do nothing,
    // even when triggered directly.
    for (const char *name : {"qt_new_folder_action", "qt_rename_action", "qt_delete_action"}) {
        if (auto *action = chooser.findChild<QAction *>(QLatin1String(name))) {
            QVERIFY2(!action->isEnabled() && !action->isVisible(), name);
            // Each action is enabled again and triggered anyway, so the check does not rest on the
            // action being disabled.
            action->setEnabled(true);
            action->trigger();
        }
    }
    QTest::keyClick(view, Qt::Key_Delete);
    QTest::keyClick(view, Qt::Key_F2);
    // A short wait lets queued work from the keys run; a message box raised by it is dismissed so
    // the dialog can close.
    QTest::qWait(20);
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
        box->reject();
    // The listing includes hidden entries, so a stray file left by any of the actions would show
    // up.
    QCOMPARE(QDir(QFile::decodeName(dir)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("Keep")});
    chooser.reject();
}

void TestGrantPanel::typedPathOpensTheFolder_data()
{
    QTest::addColumn<QString>("typed"); // %1: the test's folder
    QTest::addColumn<QByteArray>("opens");

    QTest::newRow("a name below") << "Sub" << QByteArray("Dl/Sub");
    QTest::newRow("a full path") << "%1/Other" << QByteArray("Other");
    // ".." from Dl opens the scratch root, spelled "." in the opens column.
    QTest::newRow("the parent") << ".." << QByteArray(".");
}

void TestGrantPanel::typedPathOpensTheFolder()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, opens);

    FolderChooser chooser;
    // finished would fire if Return accepted the dialog instead of navigating.
    QSignalSpy finished(&chooser, &QDialog::finished);
    chooser.setDirectory(QFile::decodeName(path("Dl")));
    chooser.show();
    auto *edit = chooser.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    // Typed as a user types: into the focused box of the active dialog, which
    // the dialog's completion leaves alone.
    chooser.activateWindow();
    // Some platforms never activate the window, so the row is skipped there rather than failing.
    if (!QTest::qWaitForWindowActive(&chooser))
        QSKIP("the dialog cannot become the active window here");
    edit->setFocus();
    edit->clear();
    // %1 is filled with the scratch root, making a full path to Other.
    QTest::keyClicks(edit, typed.contains(QLatin1String("%1")) ? typed.arg(QFile::decodeName(m_root)) : typed);
    QVERIFY(chooser.hasTypedPath());
    // Return must move the dialog into the typed folder and clear the typed path, while the dialog
    // stays open and emits no finished.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(finished.count(), 0);
    QVERIFY(chooser.isVisible());
    // "." maps to m_root itself because path(".") ends in "/." and would not equal absolutePath().
    const QByteArray expected = opens == "." ? m_root : path(opens.constData());
    QCOMPARE(chooser.directory().absolutePath(), QFile::decodeName(expected));
    QVERIFY(!chooser.hasTypedPath());
    chooser.reject();
}

QTEST_MAIN(TestGrantPanel)
#include "tst_grantpanel.moc"
