#include "access/AppSandboxBookmark.h"
#include "access/AppSandboxFileAccess.h"
#include "access/AppSandboxFileAccessPersist.h"
#include "access/AppSandboxFileURL.h"
#include "grant/TWDownloadsGrantRequest.h"
#include "grant/TWFolderAccessPanel.h"
#include "grant/TWFolderChooser.h"
#include "platform/ItemStatus.h"
#include "platform/TWUserDefaults.h"
#include "platform/UserFolders.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace TestSupport;

namespace {

TWFolderChooser *shownChooser()
{
    return qobject_cast<TWFolderChooser *>(QApplication::activeModalWidget());
}

// Chooses path (empty: the open folder itself) in the shown chooser and presses its accept button. A refusal
// box that opens meanwhile is read and closed; its text is returned.
QString chooseAndPress(TWFolderChooser *chooser, const QByteArray &path)
{
    if (!path.isEmpty())
        chooser->selectFile(QFile::decodeName(path));
    QString refusal;
    QTimer closer;
    closer.setSingleShot(true);
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            refusal = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    closer.start();
    QPushButton *acceptButton = nullptr;
    for (QAbstractButton *button : chooser->findChild<QDialogButtonBox *>()->buttons()) {
        if (chooser->findChild<QDialogButtonBox *>()->buttonRole(button) == QDialogButtonBox::AcceptRole)
            acceptButton = qobject_cast<QPushButton *>(button);
    }
    if (acceptButton && acceptButton->isEnabled())
        acceptButton->click();
    else
        chooser->accept();
    closer.stop();
    return refusal;
}

} // namespace

class tst_GrantPanel : public QObject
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
    void filterOfTheRequest_data();
    void filterOfTheRequest();
    void genericPanelKeepsToItsFilter();

private:
    QByteArray path(const char *relative) const { return m_root + '/' + relative; }
    QUrl folderURL(const char *relative) const { return AppSandboxFileURL::fromPath(path(relative), true); }
    bool storedFor(const char *relative) const
    {
        return !m_defaults->value(AppSandboxFileAccessPersist::keyForBookmarkDataForURL(folderURL(relative)))
                    .isUndefined();
    }

    QTemporaryDir m_dir;
    QByteArray m_root;
    std::unique_ptr<TWUserDefaults> m_defaults;
    std::unique_ptr<AppSandboxFileAccess> m_access;
    std::unique_ptr<TWDownloadsGrantRequest> m_request;
};

void tst_GrantPanel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_root = realOf(QFile::encodeName(m_dir.path()));
    QVERIFY(makeDir(path("config")));
    QVERIFY(writeFile(path("config/user-dirs.dirs")));
    QFile dirs(QFile::decodeName(path("config/user-dirs.dirs")));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOWNLOAD_DIR=\"" + path("Dl") + "\"\n");
    dirs.close();
    qputenv("XDG_CONFIG_HOME", path("config"));
    QVERIFY(makeDir(path("Dl")));
    QVERIFY(makeDir(path("Dl/Sub")));
    QVERIFY(makeDir(path("Other")));
    QCOMPARE(::symlink(path("Dl").constData(), path("DlLink").constData()), 0);
    QCOMPARE(UserFolders::downloadsFolder(), path("Dl"));
    QCOMPARE(TWDownloadsGrantRequest::downloadsURL(), folderURL("Dl"));
}

void tst_GrantPanel::init()
{
    QFile::remove(QFile::decodeName(path("defaults.json")));
    m_defaults = std::make_unique<TWUserDefaults>(QFile::decodeName(path("defaults.json")));
    m_access = std::make_unique<AppSandboxFileAccess>(*m_defaults);
    m_request = std::make_unique<TWDownloadsGrantRequest>(*m_access);
}

void tst_GrantPanel::cleanup()
{
    m_request.reset();
    m_access.reset();
    m_defaults.reset();
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_GrantPanel::canStartSilently_data()
{
    QTest::addColumn<QByteArray>("granted"); // empty: nothing stored
    QTest::addColumn<bool>("replaceDownloads");
    QTest::addColumn<bool>("answer");

    QTest::newRow("nothing stored") << QByteArray() << false << false;
    QTest::newRow("Downloads stored") << QByteArray("Dl") << false << true;
    QTest::newRow("its parent stored") << QByteArray(".") << false << true;
    QTest::newRow("another folder stored") << QByteArray("Other") << false << false;
    QTest::newRow("folder below stored") << QByteArray("Dl/Sub") << false << false;
    QTest::newRow("Downloads replaced since") << QByteArray("Dl") << true << true;
}

void tst_GrantPanel::canStartSilently()
{
    QFETCH(QByteArray, granted);
    QFETCH(bool, replaceDownloads);
    QFETCH(bool, answer);

    if (!granted.isEmpty())
        QVERIFY(m_access->persistPermissionPath(realOf(path(granted.constData()))));
    if (replaceDownloads) {
        QCOMPARE(::rename(path("Dl").constData(), path("DlOld").constData()), 0);
        QVERIFY(makeDir(path("Dl")));
    }
    const quint64 inodeNow = ItemStatus::ofPath(path("Dl")).inode;

    QCOMPARE(m_request->canStartSilently(), answer);

    // The request answers the same way, without showing anything when it can.
    std::optional<bool> result;
    m_request->grantUserPermission(nullptr, [&](bool granted) { result = granted; });
    QCOMPARE(result.has_value(), answer);
    QCOMPARE(QApplication::activeModalWidget() != nullptr, !answer);
    if (!answer) {
        QCOMPARE(shownChooser(), m_request->userOpenpanel());
        shownChooser()->reject();
        QCOMPARE(result, std::optional<bool>(false));
    }
    if (replaceDownloads) {
        // The grant was rewritten for the folder now there.
        const auto data = AppSandboxBookmark::fromJson(
            m_defaults->value(AppSandboxFileAccessPersist::keyForBookmarkDataForURL(folderURL("Dl"))));
        QVERIFY(data);
        QCOMPARE(data->inode(), inodeNow);
        QVERIFY(::rmdir(path("Dl").constData()) == 0 && ::rename(path("DlOld").constData(), path("Dl").constData()) == 0);
    }
}

void tst_GrantPanel::grantUserPermission_data()
{
    QTest::addColumn<QByteArrayList>("choices"); // "cancel" rejects the chooser
    QTest::addColumn<int>("refusals");
    QTest::addColumn<bool>("answer");

    QTest::newRow("Downloads chosen") << QByteArrayList{"Dl"} << 0 << true;
    QTest::newRow("accepted where it opens") << QByteArrayList{"here"} << 0 << true;
    QTest::newRow("Downloads through a link") << QByteArrayList{"DlLink"} << 0 << true;
    QTest::newRow("cancelled") << QByteArrayList{"cancel"} << 0 << false;
    QTest::newRow("other folder refused, then Downloads") << QByteArrayList{"Other", "Dl"} << 1 << true;
    QTest::newRow("parent refused, subfolder refused, cancelled")
        << QByteArrayList{".", "Dl/Sub", "cancel"} << 2 << false;
}

void tst_GrantPanel::grantUserPermission()
{
    QFETCH(QByteArrayList, choices);
    QFETCH(int, refusals);
    QFETCH(bool, answer);

    QWidget window;
    window.show();
    std::optional<bool> result;
    int calls = 0;
    for (int request = 0; request < 2; ++request) {
        // The second request, made while the chooser is open, waits for it.
        m_request->grantUserPermission(&window, [&](bool granted) {
            QVERIFY(!result || *result == granted);
            result = granted;
            ++calls;
        });
    }
    TWFolderChooser *chooser = shownChooser();
    QVERIFY(chooser);
    QCOMPARE(chooser, m_request->userOpenpanel());
    QCOMPARE(chooser->directory().absolutePath(), QFile::decodeName(path("Dl")));
    QVERIFY(chooser->message().contains(QLatin1String("'Downloads' folder")));

    int refused = 0;
    for (const QByteArray &choice : choices) {
        QVERIFY(!result);
        QCOMPARE(shownChooser(), chooser); // a refusal keeps it open
        if (choice == "cancel") {
            chooser->reject();
            continue;
        }
        const QByteArray chosen = choice == "here" ? QByteArray() : choice == "." ? m_root : path(choice.constData());
        const QString refusal = chooseAndPress(chooser, chosen);
        if (!refusal.isEmpty()) {
            ++refused;
            QVERIFY(refusal.contains(QFile::decodeName(path("Dl"))));
        }
    }

    QCOMPARE(refused, refusals);
    QCOMPARE(calls, 2);
    QCOMPARE(result, std::optional<bool>(answer));
    QVERIFY(!m_request->userOpenpanel());
    QCOMPARE(m_defaults->keys().size(), answer ? 1 : 0);
    QCOMPARE(storedFor("Dl"), answer);
    // Once granted, the next request is silent.
    QCOMPARE(m_request->canStartSilently(), answer);
}

void tst_GrantPanel::filterOfTheRequest_data()
{
    QTest::addColumn<QByteArray>("candidate");
    QTest::addColumn<bool>("ownPanel");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("Downloads") << QByteArray("Dl") << true << true;
    QTest::newRow("Downloads in another panel") << QByteArray("Dl") << false << false;
    QTest::newRow("its parent") << QByteArray(".") << true << false;
    QTest::newRow("below it") << QByteArray("Dl/Sub") << true << false;
    QTest::newRow("a sibling") << QByteArray("Other") << true << false;
}

void tst_GrantPanel::filterOfTheRequest()
{
    QFETCH(QByteArray, candidate);
    QFETCH(bool, ownPanel);
    QFETCH(bool, enabled);

    m_request->grantUserPermission(nullptr, {});
    QVERIFY(m_request->userOpenpanel());
    TWFolderChooser other;
    const QFileDialog *sender = ownPanel ? static_cast<QFileDialog *>(m_request->userOpenpanel()) : &other;
    QCOMPARE(m_request->panel(sender, AppSandboxFileURL::fromPath(realOf(path(candidate.constData())), true)),
             enabled);
    m_request->userOpenpanel()->reject();
}

void tst_GrantPanel::genericPanelKeepsToItsFilter()
{
    TWFolderAccessPanel panel;
    m_access->setPanel(&panel);
    QString startFolder;
    QString message;
    QString refusal;
    QTimer::singleShot(0, this, [&] {
        TWFolderChooser *chooser = shownChooser();
        if (!chooser)
            return;
        startFolder = chooser->directory().absolutePath();
        message = chooser->message();
        refusal = chooseAndPress(chooser, path("Other"));
        chooseAndPress(chooser, path("Dl"));
    });

    const QUrl chosen = m_access->askPermissionForUrl(folderURL("Dl/Sub/Missing/Deeper").adjusted(QUrl::StripTrailingSlash));

    QCOMPARE(startFolder, QFile::decodeName(path("Dl/Sub")));
    QVERIFY(message.contains(QLatin1String("needs to access this path")));
    QVERIFY(refusal.contains(QFile::decodeName(path("Dl/Sub/Missing/Deeper"))));
    QCOMPARE(chosen, folderURL("Dl"));
    m_access->setPanel(nullptr);
}

QTEST_MAIN(tst_GrantPanel)
#include "tst_grantpanel.moc"
