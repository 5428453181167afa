// The hub's side of the automatic clean-up: the schedule the preferences
// chose reaches the systemd user manager (a stand-in on a private session
// bus) and the unit files, and the run log reaches the Recent Clean-ups and
// is put back from there.

#include "../common/FakeSystemdManager.h"
#include "../common/PrivateSessionBus.h"
#include "../common/TestSupport.h"
#include "AutoCleanFlow.h"
#include "desktop/AutoCleanUnits.h"
#include "desktop/SystemdUserManager.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnwick;
using namespace TestSupport;

class TestAutoCleanFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutManagerNothingPretends();
    void scheduleFollowsTheRule_data();
    void scheduleFollowsTheRule();
    void aFailedStepIsTheAnswer();
    void launchReappliesOnlyWhatChanged();
    void runsListedAndPutBack();

private:
    QByteArray unitPath(const char *name) const
    {
        return QFile::encodeName(m_home.path()) + "/config/systemd/user/" + name;
    }

    QTemporaryDir m_home;
    // One bus for the whole suite: the session bus is fixed at first use.
    PrivateSessionBus m_bus;
    FakeSystemdManager *m_manager = nullptr;
};

void TestAutoCleanFlow::initTestCase()
{
    TW_REQUIRE_PRIVATE_BUS(m_bus);
    QVERIFY(m_home.isValid());
    const QByteArray home = QFile::encodeName(m_home.path());
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
    qputenv("XDG_CONFIG_HOME", home + "/config");
    qputenv("XDG_DATA_HOME", home + "/data");
    qputenv("XDG_STATE_HOME", home + "/state");
}

// Before the stand-in manager is on the bus: the answer says so, and a rule
// turned off leaves no units behind for a later session to run.
void TestAutoCleanFlow::withoutManagerNothingPretends()
{
    QVERIFY(AutoCleanUnits::write("/usr/bin/tarnwick-clean", AutoCleanUnits::Frequency::Weekly));
    AutoCleanFlow flow;
    QSignalSpy applied(&flow, &AutoCleanFlow::scheduleApplied);
    AutoCleanRule rule;
    rule.enabled = true;
    flow.applyRule(rule);
    QTRY_COMPARE(applied.count(), 1);
    QCOMPARE(applied.first().at(0).toBool(), false);
    QCOMPARE(applied.first().at(1).toString(), SystemdUserManager::noUserSessionText());
    rule.enabled = false;
    flow.applyRule(rule);
    QTRY_COMPARE(applied.count(), 2);
    QCOMPARE(applied.at(1).at(0).toBool(), false);
    QVERIFY(!QFile::exists(QFile::decodeName(unitPath(AutoCleanUnits::kTimerName))));
}

void TestAutoCleanFlow::scheduleFollowsTheRule_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<QStringList>("methods");
    QTest::addColumn<QByteArray>("calendar"); // in the timer; empty: no units
    QTest::newRow("on, daily") << true << int(AutoCleanRule::Frequency::Daily)
                               << QStringList{"Reload", "EnableUnitFiles", "StartUnit"} << QByteArray("OnCalendar=daily");
    QTest::newRow("on, monthly") << true << int(AutoCleanRule::Frequency::Monthly)
                                 << QStringList{"Reload", "EnableUnitFiles", "StartUnit"}
                                 << QByteArray("OnCalendar=monthly");
    QTest::newRow("off") << false << int(AutoCleanRule::Frequency::Weekly)
                         << QStringList{"StopUnit", "DisableUnitFiles", "Reload"} << QByteArray();
}

void TestAutoCleanFlow::scheduleFollowsTheRule()
{
    QFETCH(bool, enabled);
    QFETCH(int, frequency);
    QFETCH(QStringList, methods);
    QFETCH(QByteArray, calendar);
    if (!m_manager)
        m_manager = m_bus.serve<FakeSystemdManager>(QLatin1String(SystemdUserManager::kService),
                                                    QLatin1String(SystemdUserManager::kPath));
    QVERIFY(m_manager);
    const qsizetype before = m_manager->calls().size();

    AutoCleanFlow flow;
    QSignalSpy applied(&flow, &AutoCleanFlow::scheduleApplied);
    AutoCleanRule rule;
    rule.enabled = enabled;
    rule.frequency = AutoCleanRule::Frequency(frequency);
    flow.applyRule(rule);
    QTRY_COMPARE(applied.count(), 1);
    QCOMPARE(applied.first().at(0).toBool(), true);
    QCOMPARE(applied.first().at(1).toString(), QString());
    QCOMPARE(m_manager->methods().mid(before), methods);
    const QByteArray timer = readFile(unitPath(AutoCleanUnits::kTimerName));
    const QByteArray service = readFile(unitPath(AutoCleanUnits::kServiceName));
    if (calendar.isEmpty()) {
        QVERIFY(timer.isEmpty() && service.isEmpty());
        return;
    }
    QVERIFY2(timer.contains(calendar), timer.constData());
    // The timer runs this build's tarnwick-clean, in its automatic mode.
    const QByteArray program = QFile::encodeName(
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../tools")).canonicalPath()
        + QStringLiteral("/tarnwick-clean"));
    QVERIFY2(service.contains("ExecStart=\"" + program + "\" --auto"), service.constData());
}

// The user is told the step that failed; nothing claims the timer runs.
void TestAutoCleanFlow::aFailedStepIsTheAnswer()
{
    if (!m_manager)
        QSKIP("needs the stand-in manager of the rows before");
    m_manager->failNext(QStringLiteral("StartUnit"), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                        QStringLiteral("not allowed"));
    AutoCleanFlow flow;
    QSignalSpy applied(&flow, &AutoCleanFlow::scheduleApplied);
    AutoCleanRule rule;
    rule.enabled = true;
    flow.applyRule(rule);
    QTRY_COMPARE(applied.count(), 1);
    QCOMPARE(applied.first().at(0).toBool(), true);
    const QString message = applied.first().at(1).toString();
    QVERIFY2(message.contains(QLatin1String("StartUnit")) && message.contains(QLatin1String("not allowed")),
             qPrintable(message));
}

// A launch tells the user manager nothing when the units on disk are what
// the rule wants, and sets the timer up again when they are not.
void TestAutoCleanFlow::launchReappliesOnlyWhatChanged()
{
    if (!m_manager)
        QSKIP("needs the stand-in manager of the rows before");
    const QByteArray program = AutoCleanUnits::cleanProgram();
    QVERIFY(!program.isEmpty());
    QVERIFY(AutoCleanUnits::write(program, AutoCleanUnits::Frequency::Weekly));
    AutoCleanRule rule;
    rule.enabled = true;
    rule.frequency = AutoCleanRule::Frequency::Weekly;
    AutoCleanFlow flow;
    QSignalSpy applied(&flow, &AutoCleanFlow::scheduleApplied);
    qsizetype before = m_manager->calls().size();
    flow.refreshRule(rule);
    QTRY_COMPARE(applied.count(), 1);
    QCOMPARE(applied.first().at(0).toBool(), true);
    QCOMPARE(m_manager->methods().mid(before), QStringList());

    rule.frequency = AutoCleanRule::Frequency::Monthly;
    before = m_manager->calls().size();
    flow.refreshRule(rule);
    QTRY_COMPARE(applied.count(), 2);
    QCOMPARE(m_manager->methods().mid(before), (QStringList{"Reload", "EnableUnitFiles", "StartUnit"}));
    QVERIFY(readFile(unitPath(AutoCleanUnits::kTimerName)).contains("OnCalendar=monthly"));
}

// A run recorded by tarnwick-clean is listed with what it did, its items
// read, and Restore puts exactly them back.
void TestAutoCleanFlow::runsListedAndPutBack()
{
    const QString downloads = m_home.path() + QStringLiteral("/dl");
    for (const char *name : {"a", "b"})
        QVERIFY(QDir().mkpath(downloads + QLatin1Char('/') + QLatin1String(name)));
    QVERIFY(writeFile(QFile::encodeName(downloads) + "/keep.txt", 10));
    QProcess tool;
    tool.start(toolPath("tarnwick-clean"), {QStringLiteral("--trash"), QStringLiteral("--yes"),
                                            QStringLiteral("--category"), QStringLiteral("Empty Folders"), downloads});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(downloads + QStringLiteral("/a")));

    AutoCleanFlow flow;
    QSignalSpy runs(&flow, &AutoCleanFlow::runsLoaded);
    flow.loadRuns();
    QTRY_COMPARE(runs.count(), 1);
    const auto listed = runs.first().first().value<QList<CleanupRunSummary>>();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().itemCount, 2);
    QCOMPARE(listed.first().automatic, false);
    QCOMPARE(listed.first().action, CleanupRunSummary::Action::Trash);
    QCOMPARE(listed.first().restored, false);

    QSignalSpy items(&flow, &AutoCleanFlow::itemsLoaded);
    flow.loadItems(listed.first().id);
    QTRY_COMPARE(items.count(), 1);
    const auto shown = items.first().at(1).value<QList<CleanupItemSummary>>();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.first().state, QStringLiteral("In the Trash"));

    QSignalSpy restored(&flow, &AutoCleanFlow::restored);
    flow.restore(listed.first().id);
    QTRY_COMPARE(restored.count(), 1);
    QCOMPARE(restored.first().at(1).toInt(), 2);
    QCOMPARE(restored.first().at(2).toStringList(), QStringList());
    QVERIFY(QFileInfo(downloads + QStringLiteral("/a")).isDir());
    QVERIFY(QFileInfo(downloads + QStringLiteral("/b")).isDir());
    // The runs read again show it put back.
    QTRY_COMPARE(runs.count(), 2);
    QCOMPARE(runs.at(1).first().value<QList<CleanupRunSummary>>().first().restored, true);
}

QTEST_MAIN(TestAutoCleanFlow)
#include "tst_autocleanflow.moc"
