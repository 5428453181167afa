/*
 * Checks the parts the automatic clean-up is scheduled and reported with: the text and files of
 * the systemd user units AutoCleanUnits writes, the order of calls SystemdUserManager makes to
 * turn the timer on and off, and what DesktopNotifications sends and waits for. unitValues and
 * readBackFirstWord read the unit text on their own, so the checks do not depend on the code they
 * test. D-Bus tests serve FakeSystemdManager or FakeNotificationServer on a PrivateSessionBus made
 * for each test function. initTestCase points XDG_CONFIG_HOME at a temporary folder. Tests that
 * change XDG_CONFIG_HOME or PATH set them back before checking, and cleanupTestCase restores the
 * saved values. realUserManager alone talks to the real user manager and skips where none answers.
 */
#include "desktop/AutoCleanUnits.h"
#include "desktop/DesktopNotifications.h"
#include "desktop/SystemdUserManager.h"
#include "support/RunTask.h"

#include "FakeNotificationServer.h"
#include "FakeSystemdManager.h"
#include "PrivateSessionBus.h"
#include "TestSupport.h"

#include <QDBusObjectPath>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <atomic>
#include <optional>
#include <unistd.h>

using namespace tarnwick;

namespace {

using Frequency = AutoCleanUnits::Frequency;

const QString kTimer = QLatin1String(AutoCleanUnits::kTimerName);
const QString kSystemd = QLatin1String(SystemdUserManager::kService);
const QString kSystemdPath = QLatin1String(SystemdUserManager::kPath);
const QString kNotifications = QLatin1String(DesktopNotifications::kService);
const QString kNotificationsPath = QLatin1String(DesktopNotifications::kPath);

// The values of key in section of a unit file's text, in order.
QList<QByteArray> unitValues(const QByteArray &text, const QByteArray &section, const QByteArray &key)
{
    // Values come in file order. Lines before the first section header have an empty current
    // section and are never taken. Example: "[Timer]\nOnCalendar=daily" gives {"daily"} for
    // section Timer and key OnCalendar.
    QList<QByteArray> values;
    QByteArray current;
    for (const QByteArray &line : text.split('\n')) {
        // A header must be the whole line, bracket to bracket, with nothing around it.
        if (line.startsWith('[') && line.endsWith(']'))
            current = line.mid(1, line.size() - 2);
        else if (current == section && line.startsWith(key + '='))
            values << line.mid(key.size() + 1);
    }
    return values;
}

// The first word of a command line read back as systemd reads it: quoted,
// with C escapes, "%%" and "$$" standing for one '%' and '$'; a lone '%' or
// '$' would be a specifier or a variable and fails. Also returns the rest.
std::optional<std::pair<QByteArray, QByteArray>> readBackFirstWord(const QByteArray &commandLine)
{
    // Only a quoted first word is accepted, which is the form serviceText is expected to write.
    if (!commandLine.startsWith('"'))
        return std::nullopt;
    QByteArray word;
    for (qsizetype i = 1; i < commandLine.size(); ++i) {
        const char c = commandLine.at(i);
        if (c == '"')
            return std::pair{word, commandLine.mid(i + 1)};
        // '\0' past the end, so a trailing backslash or '%' fails below instead of reading out of
        // range.
        const char next = i + 1 < commandLine.size() ? commandLine.at(i + 1) : '\0';
        // "\\\\" gives one backslash and "\\\"" one quote; the loop's own ++i together with this
        // one skips both characters.
        if (c == '\\' && (next == '\\' || next == '"')) {
            word += next;
            ++i;
        } else if (c == '\\' && next == 'x' && i + 3 < commandLine.size()) {
            bool ok = false;
            word += char(commandLine.mid(i + 2, 2).toInt(&ok, 16));
            if (!ok)
                return std::nullopt;
            i += 3;
        } else if (c == '\\') {
            return std::nullopt;
        } else if (c == '%' || c == '$') {
            if (next != c)
                return std::nullopt;
            word += c;
            ++i;
        } else {
            word += c;
        }
    }
    // The closing quote never came.
    return std::nullopt;
}

bool makeExecutable(const QByteArray &path, mode_t mode = 0755)
{
    // An empty file with the given mode; 0644 makes the plain, non-executable files of
    // cleanProgramIsFound.
    return TestSupport::writeFile(path, 0) && ::chmod(path.constData(), mode) == 0;
}

} // namespace

// The automatic clean-up's schedule: the systemd user units Tarnwick writes,
// turning their timer on and off through the user manager, and the desktop
// notification that reports a run. D-Bus talks to stand-ins on a private bus.
class TestAutoSchedule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void serviceRunsTheProgramQuoted_data();
    void serviceRunsTheProgramQuoted();
    void timerFollowsTheFrequency_data();
    void timerFollowsTheFrequency();
    void writeAndRemove();
    void writeRefuses_data();
    void writeRefuses();
    void cleanProgramIsFound_data();
    void cleanProgramIsFound();

    void availability_data();
    void availability();
    void enableCallsInOrder();
    void enableStopsAtTheFirstFailure_data();
    void enableStopsAtTheFirstFailure();
    void disableCallsInOrder_data();
    void disableCallsInOrder();
    void nothingPretendsWithoutManager();
    void realUserManager();

    void notificationAsTheServerGetsIt_data();
    void notificationAsTheServerGetsIt();
    void actionsFollowTheCapabilities_data();
    void actionsFollowTheCapabilities();
    void noServerIsNoError();
    void waitForAction_data();
    void waitForAction();
    void closeAsksTheServer();
    void worksOnAPoolThread();

private:
    QTemporaryDir m_dir;
    // The fixture's XDG_CONFIG_HOME, set for the whole test case.
    QByteArray m_configHome;
    // The caller's values, put back by cleanupTestCase and by tests that need the real ones for a
    // moment.
    QByteArray m_savedConfigHome;
    QByteArray m_savedPath;
};

void TestAutoSchedule::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    m_savedPath = qgetenv("PATH");
    // Not made: write() makes the folders it needs.
    m_configHome = QFile::encodeName(m_dir.path()) + "/config";
    qputenv("XDG_CONFIG_HOME", m_configHome);
}

void TestAutoSchedule::cleanupTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_savedConfigHome);
    qputenv("PATH", m_savedPath);
}

void TestAutoSchedule::serviceRunsTheProgramQuoted_data()
{
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<QByteArray>("execStart");
    // In every row the command is the quoted program followed by " --auto".
    QTest::newRow("plain") << QByteArray("/usr/bin/tarnwick-clean")
                           << QByteArray("\"/usr/bin/tarnwick-clean\" --auto");
    // '%' and '$' are doubled, so systemd reads no specifier or variable.
    QTest::newRow("space, percent and dollar")
        << QByteArray("/home/u/My Tools/100% $HOME/tarnwick-clean")
        << QByteArray("\"/home/u/My Tools/100%% $$HOME/tarnwick-clean\" --auto");
    // A quote and a backslash inside the quotes are escaped with a backslash.
    QTest::newRow("quote and backslash") << QByteArray("/opt/a\"b\\c/tarnwick-clean")
                                         << QByteArray("\"/opt/a\\\"b\\\\c/tarnwick-clean\" --auto");
    // "%h" would otherwise be the home specifier; a single quote inside double quotes needs
    // nothing.
    QTest::newRow("specifier and single quote") << QByteArray("/opt/%h/it's/tarnwick-clean")
                                                << QByteArray("\"/opt/%%h/it's/tarnwick-clean\" --auto");
    // The line break becomes "\\x0a", so the unit keeps one line per directive.
    QTest::newRow("line break") << QByteArray("/opt/a\nb/tarnwick-clean")
                                << QByteArray("\"/opt/a\\x0ab/tarnwick-clean\" --auto");
    // UTF-8 bytes pass through as they are.
    QTest::newRow("utf-8") << QByteArray("/home/\xe7\x94\xa8\xe6\x88\xb7/tarnwick-clean")
                           << QByteArray("\"/home/\xe7\x94\xa8\xe6\x88\xb7/tarnwick-clean\" --auto");
}

void TestAutoSchedule::serviceRunsTheProgramQuoted()
{
    QFETCH(QByteArray, program);
    QFETCH(QByteArray, execStart);
    const QByteArray text = AutoCleanUnits::serviceText(program);
    QCOMPARE(unitValues(text, "Service", "ExecStart"), QList<QByteArray>{execStart});
    // Read back as systemd would, the command runs exactly this program.
    const auto readBack = readBackFirstWord(execStart);
    QVERIFY(readBack);
    QCOMPARE(readBack->first, program);
    QCOMPARE(readBack->second, QByteArray(" --auto"));
    // Not a line more than the one command: a line break in the path must
    // not start a directive of its own.
    QCOMPARE(text.count("ExecStart"), 1);
    // The service runs once per start at the lowest CPU and I/O priority. It is stopped with
    // SIGTERM and given 90 seconds before it is killed.
    QCOMPARE(unitValues(text, "Service", "Type"), QList<QByteArray>{"oneshot"});
    QCOMPARE(unitValues(text, "Service", "Nice"), QList<QByteArray>{"19"});
    QCOMPARE(unitValues(text, "Service", "IOSchedulingClass"), QList<QByteArray>{"idle"});
    QCOMPARE(unitValues(text, "Service", "KillSignal"), QList<QByteArray>{"SIGTERM"});
    QCOMPARE(unitValues(text, "Service", "TimeoutStopSec"), QList<QByteArray>{"90"});
    QCOMPARE(unitValues(text, "Unit", "Documentation"), QList<QByteArray>{"man:tarnwick-clean(1)"});
    QCOMPARE(unitValues(text, "Unit", "Description").size(), 1);
    // The service has no install target: only the timer starts it.
    QVERIFY(unitValues(text, "Install", "WantedBy").isEmpty());
}

void TestAutoSchedule::timerFollowsTheFrequency_data()
{
    QTest::addColumn<Frequency>("frequency");
    QTest::addColumn<QString>("name");
    QTest::newRow("daily") << Frequency::Daily << QStringLiteral("daily");
    QTest::newRow("weekly") << Frequency::Weekly << QStringLiteral("weekly");
    QTest::newRow("monthly") << Frequency::Monthly << QStringLiteral("monthly");
}

void TestAutoSchedule::timerFollowsTheFrequency()
{
    QFETCH(Frequency, frequency);
    QFETCH(QString, name);
    QCOMPARE(AutoCleanUnits::frequencyName(frequency), name);
    // Names are read back in the case they are written: an upper-case name and an unknown one both
    // give nullopt.
    QCOMPARE(AutoCleanUnits::frequencyFromName(name), std::optional<Frequency>(frequency));
    QCOMPARE(AutoCleanUnits::frequencyFromName(name.toUpper()), std::nullopt);
    QCOMPARE(AutoCleanUnits::frequencyFromName(QStringLiteral("hourly")), std::nullopt);
    const QByteArray text = AutoCleanUnits::timerText(frequency);
    // The frequency's name is used directly as the OnCalendar expression.
    QCOMPARE(unitValues(text, "Timer", "OnCalendar"), QList<QByteArray>{name.toLatin1()});
    QCOMPARE(unitValues(text, "Timer", "Persistent"), QList<QByteArray>{"true"});
    QCOMPARE(unitValues(text, "Timer", "RandomizedDelaySec"), QList<QByteArray>{"1h"});
    QCOMPARE(unitValues(text, "Timer", "AccuracySec").size(), 1);
    QCOMPARE(unitValues(text, "Install", "WantedBy"), QList<QByteArray>{"timers.target"});
    // The timer starts the service of its own name.
    QVERIFY(unitValues(text, "Timer", "Unit").isEmpty());
    // "tarnwick-autoclean.timer" without its six-character suffix and "tarnwick-autoclean.service"
    // without its eight-character one both give "tarnwick-autoclean", which is how systemd pairs a
    // timer with its service when no Unit= is set.
    QCOMPARE(QByteArray(AutoCleanUnits::kTimerName).chopped(6), QByteArray(AutoCleanUnits::kServiceName).chopped(8));
}

void TestAutoSchedule::writeAndRemove()
{
    const QByteArray folder = m_configHome + "/systemd/user";
    // The unit folder follows XDG_CONFIG_HOME.
    QCOMPARE(AutoCleanUnits::unitFolder(), folder);
    QVERIFY(!TestSupport::exists(m_configHome));
    // A space in the path, written through the same quoting serviceText is tested with above.
    const QByteArray program("/opt/Tarnwick 2/tarnwick-clean");
    QString error;
    QVERIFY2(AutoCleanUnits::write(program, Frequency::Weekly, &error), qPrintable(error));
    QCOMPARE(TestSupport::readFile(folder + "/tarnwick-autoclean.service"), AutoCleanUnits::serviceText(program));
    QCOMPARE(TestSupport::readFile(folder + "/tarnwick-autoclean.timer"), AutoCleanUnits::timerText(Frequency::Weekly));

    // A new frequency replaces the timer whole, and no temporary file stays.
    QVERIFY2(AutoCleanUnits::write(program, Frequency::Monthly, &error), qPrintable(error));
    QCOMPARE(TestSupport::readFile(folder + "/tarnwick-autoclean.timer"),
             AutoCleanUnits::timerText(Frequency::Monthly));
    // Hidden entries are listed too, so a temporary file left from the replacement would show up
    // here.
    const QStringList names = QDir(QFile::decodeName(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(names, (QStringList{QStringLiteral("tarnwick-autoclean.service"), QStringLiteral("tarnwick-autoclean.timer")}));

    // Someone else's unit beside ours stays.
    QVERIFY(TestSupport::writeFile(folder + "/other.timer", 3));
    QVERIFY2(AutoCleanUnits::remove(&error), qPrintable(error));
    QVERIFY(!TestSupport::exists(folder + "/tarnwick-autoclean.service"));
    QVERIFY(!TestSupport::exists(folder + "/tarnwick-autoclean.timer"));
    QVERIFY(TestSupport::exists(folder + "/other.timer"));
    // Already gone is done.
    QVERIFY2(AutoCleanUnits::remove(&error), qPrintable(error));
}

void TestAutoSchedule::writeRefuses_data()
{
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<bool>("folderIsAFile");
    QTest::newRow("relative program") << QByteArray("tools/tarnwick-clean") << false;
    QTest::newRow("empty program") << QByteArray() << false;
    // A path containing a byte that is not valid UTF-8.
    QTest::newRow("program not utf-8") << QByteArray("/opt/caf\xe9/tarnwick-clean") << false;
    // A plain file named systemd is where write() has to make a folder.
    QTest::newRow("a file where the unit folder goes") << QByteArray("/usr/bin/tarnwick-clean") << true;
}

void TestAutoSchedule::writeRefuses()
{
    QFETCH(QByteArray, program);
    QFETCH(bool, folderIsAFile);
    QTemporaryDir config;
    QVERIFY(config.isValid());
    // A folder of this row's own, so a refused write cannot leave anything in the shared fixture.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    if (folderIsAFile)
        QVERIFY(TestSupport::writeFile(QFile::encodeName(config.path()) + "/systemd", 1));
    QString error;
    const bool written = AutoCleanUnits::write(program, Frequency::Daily, &error);
    // Restored before any check, so a failing check cannot leave the variable pointing at a folder
    // that is deleted when this function ends.
    qputenv("XDG_CONFIG_HOME", m_configHome);
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    // A refused write leaves neither unit file behind.
    QVERIFY(!TestSupport::exists(QFile::encodeName(config.path()) + "/systemd/user/tarnwick-autoclean.service"));
    QVERIFY(!TestSupport::exists(QFile::encodeName(config.path()) + "/systemd/user/tarnwick-autoclean.timer"));
}

void TestAutoSchedule::cleanProgramIsFound_data()
{
    QTest::addColumn<QByteArrayList>("executables");
    QTest::addColumn<QByteArrayList>("plainFiles");
    QTest::addColumn<QByteArray>("expected");
    // Paths below the fixture; the program runs from "build/app", PATH is "bin".
    QTest::newRow("beside the program") << QByteArrayList{"build/app/tarnwick-clean", "build/tools/tarnwick-clean",
                                                          "bin/tarnwick-clean"}
                                        << QByteArrayList{} << QByteArray("build/app/tarnwick-clean");
    QTest::newRow("in the build tree") << QByteArrayList{"build/tools/tarnwick-clean", "bin/tarnwick-clean"}
                                       << QByteArrayList{} << QByteArray("build/tools/tarnwick-clean");
    QTest::newRow("on the PATH") << QByteArrayList{"bin/tarnwick-clean"} << QByteArrayList{}
                                 << QByteArray("bin/tarnwick-clean");
    // Files without the execute bit are passed over, even where they come earlier in the order.
    QTest::newRow("not executable beside, on the PATH")
        << QByteArrayList{"bin/tarnwick-clean"}
        << QByteArrayList{"build/app/tarnwick-clean", "build/tools/tarnwick-clean"} << QByteArray("bin/tarnwick-clean");
    // cleanProgramIsFound makes a folder bin/tarnwick-clean for this row by its tag; a folder is
    // not taken as the program.
    QTest::newRow("a folder of that name") << QByteArrayList{} << QByteArrayList{} << QByteArray();
    // The only candidate is on PATH and cannot be executed, so nothing is found.
    QTest::newRow("none") << QByteArrayList{} << QByteArrayList{"bin/tarnwick-clean"} << QByteArray();
}

void TestAutoSchedule::cleanProgramIsFound()
{
    QFETCH(QByteArrayList, executables);
    QFETCH(QByteArrayList, plainFiles);
    QFETCH(QByteArray, expected);
    QTemporaryDir fixture;
    QVERIFY(fixture.isValid());
    // Resolved, so that the expected paths compare equal to what the search returns even where the
    // temporary folder lies behind a link.
    const QByteArray root = TestSupport::realOf(QFile::encodeName(fixture.path()));
    for (const char *folder : {"build", "build/app", "build/tools", "bin"})
        QVERIFY(TestSupport::makeDir(root + '/' + folder));
    if (QByteArray(QTest::currentDataTag()) == "a folder of that name")
        QVERIFY(TestSupport::makeDir(root + "/bin/tarnwick-clean"));
    for (const QByteArray &path : executables)
        QVERIFY(makeExecutable(root + '/' + path));
    for (const QByteArray &path : plainFiles)
        QVERIFY(makeExecutable(root + '/' + path, 0644));
    // PATH holds only the fixture's bin folder for the search, and is restored before the
    // comparison.
    qputenv("PATH", root + "/bin");
    const QByteArray found = AutoCleanUnits::cleanProgramFrom(root + "/build/app");
    qputenv("PATH", m_savedPath);
    QCOMPARE(found, expected.isEmpty() ? QByteArray() : root + '/' + expected);
}

void TestAutoSchedule::availability_data()
{
    QTest::addColumn<bool>("nameOwned");
    QTest::addColumn<bool>("managerAnswers");
    QTest::newRow("nobody on the bus") << false << false;
    QTest::newRow("name owned, no manager behind it") << true << false;
    QTest::newRow("a user manager") << true << true;
}

void TestAutoSchedule::availability()
{
    QFETCH(bool, nameOwned);
    QFETCH(bool, managerAnswers);
    PrivateSessionBus bus;
    TW_REQUIRE_PRIVATE_BUS(bus);
    if (managerAnswers)
        QVERIFY(bus.serve<FakeSystemdManager>(kSystemd, kSystemdPath));
    else if (nameOwned)
        QVERIFY(bus.serve<QObject>(kSystemd, QStringLiteral("/elsewhere")));
    const SystemdUserManager manager(bus.connect(QStringLiteral("client")));
    QString why;
    QString detail;
    QCOMPARE(manager.isAvailable(&why, &detail), managerAnswers);
    if (managerAnswers) {
        QVERIFY(why.isEmpty());
    } else {
        QCOMPARE(why, QStringLiteral("Automatic clean-up needs a systemd user session"));
        // The text the caller shows comes from one function; detail carries the technical reason.
        QCOMPARE(why, SystemdUserManager::noUserSessionText());
        QVERIFY(!detail.isEmpty());
    }
}

void TestAutoSchedule::enableCallsInOrder()
{
    PrivateSessionBus bus;
    TW_REQUIRE_PRIVATE_BUS(bus);
    FakeSystemdManager *fake = bus.serve<FakeSystemdManager>(kSystemd, kSystemdPath);
    QVERIFY(fake);
    const SystemdUserManager manager(bus.connect(QStringLiteral("client")));
    QString error;
    QVERIFY2(manager.enableTimer(kTimer, &error), qPrintable(error));
    const QList<FakeSystemdManager::Call> calls = fake->calls();
    // Reload first, so the manager has read the new unit files; then enable, then start.
    QCOMPARE(fake->methods(), (QStringList{QStringLiteral("Reload"), QStringLiteral("EnableUnitFiles"),
                                           QStringLiteral("StartUnit")}));
    QCOMPARE(calls.at(0).arguments, QVariantList{});
    // Not for this boot only (runtime false), over a link someone left (force).
    QCOMPARE(calls.at(1).arguments, (QVariantList{QStringList{kTimer}, false, true}));
    // The job mode "replace".
    QCOMPARE(calls.at(2).arguments, (QVariantList{kTimer, QStringLiteral("replace")}));
}

void TestAutoSchedule::enableStopsAtTheFirstFailure_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QStringList>("called");
    QTest::newRow("reload") << QStringLiteral("Reload") << QStringList{QStringLiteral("Reload")};
    // Each row lists the calls up to and including the failing one, which is the last call made.
    QTest::newRow("enable") << QStringLiteral("EnableUnitFiles")
                            << QStringList{QStringLiteral("Reload"), QStringLiteral("EnableUnitFiles")};
    QTest::newRow("start") << QStringLiteral("StartUnit")
                           << QStringList{QStringLiteral("Reload"), QStringLiteral("EnableUnitFiles"),
                                          QStringLiteral("StartUnit")};
}

void TestAutoSchedule::enableStopsAtTheFirstFailure()
{
    QFETCH(QString, failing);
    QFETCH(QStringList, called);
    PrivateSessionBus bus;
    TW_REQUIRE_PRIVATE_BUS(bus);
    FakeSystemdManager *fake = bus.serve<FakeSystemdManager>(kSystemd, kSystemdPath);
    QVERIFY(fake);
    // Only the named method's next call fails, with the given D-Bus error name and message.
    fake->failNext(failing, QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                   QStringLiteral("Access denied by the stand-in"));
    const SystemdUserManager manager(bus.connect(QStringLiteral("client")));
    QString error;
    QVERIFY(!manager.enableTimer(kTimer, &error));
    QCOMPARE(fake->methods(), called);
    // The error names the step that failed and carries the server's own message.
    QVERIFY2(error.contains(failing), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("Access denied by the stand-in")), qPrintable(error));
}

void TestAutoSchedule::disableCallsInOrder_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("fileMissing");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QStringList>("called");
    // Disabling goes the reverse way: stop, disable, then reload.
    const QStringList all{QStringLiteral("StopUnit"), QStringLiteral("DisableUnitFiles"), QStringLiteral("Reload")};
    QTest::newRow("running timer") << true << false << QString() << true << all;
    // Disabling still succeeds when the timer is not loaded, and when its unit file is already
    // gone.
    QTest::newRow("timer not loaded") << false << false << QString() << true << all;
    QTest::newRow("unit file already gone") << false << true << QString() << true << all;
    QTest::newRow("stop refused") << true << false << QStringLiteral("StopUnit") << false
                                  << QStringList{QStringLiteral("StopUnit")};
    QTest::newRow("disable refused") << true << false << QStringLiteral("DisableUnitFiles") << false
                                     << QStringList{QStringLiteral("StopUnit"), QStringLiteral("DisableUnitFiles")};
    // A failed final reload fails the whole call, even after all three calls were made.
    QTest::newRow("reload refused") << true << false << QStringLiteral("Reload") << false << all;
}

void TestAutoSchedule::disableCallsInOrder()
{
    QFETCH(bool, loaded);
    QFETCH(bool, fileMissing);
    QFETCH(QString, failing);
    QFETCH(bool, succeeds);
    QFETCH(QStringList, called);
    PrivateSessionBus bus;
    TW_REQUIRE_PRIVATE_BUS(bus);
    FakeSystemdManager *fake = bus.serve<FakeSystemdManager>(kSystemd, kSystemdPath);
    QVERIFY(fake);
    if (loaded)
        fake->setLoaded({kTimer});
    if (fileMissing)
        fake->setUnitFilesMissing({kTimer});
    if (!failing.isEmpty())
        fake->failNext(failing, QStringLiteral("org.freedesktop.DBus.Error.Failed"), QStringLiteral("Refused here"));
    const SystemdUserManager manager(bus.connect(QStringLiteral("client")));
    QString error;
    QCOMPARE(manager.disableTimer(kTimer, &error), succeeds);
    QCOMPARE(fake->methods(), called);
    const QList<FakeSystemdManager::Call> calls = fake->calls();
    // Every row makes at least the StopUnit call, with the replace mode.
    QCOMPARE(calls.at(0).arguments, (QVariantList{kTimer, QStringLiteral("replace")}));
    if (calls.size() > 1)
        QCOMPARE(calls.at(1).arguments, (QVariantList{QStringList{kTimer}, false}));
    if (succeeds)
        QVERIFY(error.isEmpty());
    else
        QVERIFY2(error.contains(failing) && error.contains(QStringLiteral("Refused here")), qPrintable(error));
}

void TestAutoSchedule::nothingPretendsWithoutManager()
{
    PrivateSessionBus bus;
    TW_REQUIRE_PRIVATE_BUS(bus);
    const SystemdUserManager manager(bus.connect(QStringLiteral("client")));
    QString error;
    // Nobody owns the manager's name on this bus: enabling fails at its first step, and the error
    // names it.
    QVERIFY(!manager.enableTimer(kTimer, &error));
    QVERIFY2(error.contains(QStringLiteral("Reload")), qPrintable(error));
    error.clear();
    QVERIFY(!manager.disableTimer(kTimer, &error));
    QVERIFY2(error.contains(QStringLiteral("StopUnit")), qPrintable(error));
    // A connection to no bus at all.
    const SystemdUserManager unconnected(QDBusConnection(QStringLiteral("no such connection")));
    QString why;
    QVERIFY(!unconnected.isAvailable(&why));
    QCOMPARE(why, SystemdUserManager::noUserSessionText());
    QVERIFY(!unconnected.enableTimer(kTimer, &error));
    QVERIFY(!error.isEmpty());
}

void TestAutoSchedule::realUserManager()
{
    // Output holds standard output then standard error, or the reason the process did not run; the
    // call counts as successful only on a normal exit with code 0.
    const auto systemctl = [](const QStringList &arguments, QByteArray *output) {
        QProcess process;
        process.start(QStringLiteral("systemctl"), QStringList{QStringLiteral("--user")} + arguments);
        const bool ran = process.waitForStarted() && process.waitForFinished(30000)
            && process.exitStatus() == QProcess::NormalExit;
        *output = ran ? process.readAllStandardOutput().trimmed() + process.readAllStandardError().trimmed()
                      : process.errorString().toLocal8Bit();
        return ran && process.exitCode() == 0;
    };
    QByteArray said;
    // show-environment is used as a probe: it succeeds only where a user manager answers.
    if (!systemctl({QStringLiteral("show-environment")}, &said))
        QSKIP(qPrintable(QStringLiteral("no systemd user manager answers here: %1").arg(QString::fromLocal8Bit(said))));
    const SystemdUserManager manager;
    QString why;
    QString detail;
    if (!manager.isAvailable(&why, &detail))
        QSKIP(qPrintable(QStringLiteral("the user manager does not answer on the session bus: %1").arg(detail)));

    // A timer of this test's own, in the user's real unit folder, that would
    // only run /bin/true in a hundred years; gone again however the test ends.
    qputenv("XDG_CONFIG_HOME", m_savedConfigHome);
    const QByteArray folder = AutoCleanUnits::unitFolder();
    qputenv("XDG_CONFIG_HOME", m_configHome);
    // A random name, so it cannot clash with the user's units or with another run of this test.
    const QByteArray base = folder + "/tarnwick-test-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    const QString timer = QFileInfo(QFile::decodeName(base + ".timer")).fileName();
    // Disables first, then deletes the files, then disables again so the manager drops what it
    // still holds. Ignored errors keep cleanup from failing.
    const auto cleanup = qScopeGuard([&] {
        QString ignored;
        manager.disableTimer(timer, &ignored);
        ::unlink((base + ".service").constData());
        ::unlink((base + ".timer").constData());
        // Once more, now that the files are gone, so the manager forgets them.
        manager.disableTimer(timer, &ignored);
    });
    QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
    QFile service(QFile::decodeName(base + ".service"));
    QFile timerFile(QFile::decodeName(base + ".timer"));
    QVERIFY(service.open(QIODevice::WriteOnly) && timerFile.open(QIODevice::WriteOnly));
    QVERIFY(service.write(AutoCleanUnits::serviceText("/bin/true")) > 0);
    // The calendar expression is replaced by a fixed point far ahead, so the active timer does not
    // fire while the test runs.
    QVERIFY(timerFile.write(AutoCleanUnits::timerText(Frequency::Monthly)
                                .replace("OnCalendar=monthly", "OnCalendar=2126-01-01"))
            > 0);
    service.close();
    timerFile.close();

    QString error;
    QVERIFY2(manager.enableTimer(timer, &error), qPrintable(error));
    // systemctl's is-active and is-enabled exit with 0 only when that is so.
    QVERIFY2(systemctl({QStringLiteral("is-active"), timer}, &said), said.constData());
    QVERIFY2(systemctl({QStringLiteral("is-enabled"), timer}, &said), said.constData());
    QVERIFY2(manager.disableTimer(timer, &error), qPrintable(error));
    // After disableTimer, both checks must fail.
    QVERIFY(!systemctl({QStringLiteral("is-active"), timer}, &said));
    QVERIFY(!systemctl({QStringLiteral("is-enabled"), timer}, &said));
}

void TestAutoSchedule::notificationAsTheServerGetsIt_data()
{
    QTest::addColumn<QList<DesktopNotifications::Action>>("actions");
    QTest::addColumn<DesktopNotifications::Urgency>("urgency");
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QStringList>("flatActions");
    // The urgency hint as the notification spec numbers it: 0 low, 1 normal.
    QTest::addColumn<int>("urgencyByte");
    QTest::addColumn<QString>("body");
    const QList<DesktopNotifications::Action> undoAndShow{{QStringLiteral("undo"), QStringLiteral("Undo")},
                                                          {QStringLiteral("show"), QStringLiteral("Show")}};
    const QStringList flatUndoAndShow{QStringLiteral("undo"), QStringLiteral("Undo"), QStringLiteral("show"),
                                      QStringLiteral("Show")};
    // Markup characters and an ampersand, to see how the body is escaped.
    const QString plainBody = QStringLiteral("“Summer <b>photos</b>.zip” & 11 more");
    QTest::newRow("undo and show") << undoAndShow << DesktopNotifications::Urgency::Normal
                                   << QStringList{QStringLiteral("actions"), QStringLiteral("body")}
                                   << flatUndoAndShow << 1 << plainBody;
    QTest::newRow("no actions, low") << QList<DesktopNotifications::Action>{} << DesktopNotifications::Urgency::Low
                                     << QStringList{} << QStringList{} << 0 << plainBody;
    QTest::newRow("server reads markup")
        << undoAndShow << DesktopNotifications::Urgency::Normal
        << QStringList{QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")}
        << flatUndoAndShow << 1 << QStringLiteral("“Summer &lt;b&gt;photos&lt;/b&gt;.zip” &amp; 11 more");
}

void TestAutoSchedule::notificationAsTheServerGetsIt()
{
    QFETCH(QList<DesktopNotifications::Action>, actions);
    QFETCH(DesktopNotifications::Urgency, urgency);
    QFETCH(QStringList, capabilities);
    QFETCH(QStringList, flatActions);
    QFETCH(int, urgencyByte);
    QFETCH(QString, body);
    PrivateSessionBus bus;
    TW_REQUIRE_PRIVATE_BUS(bus);
    FakeNotificationServer *fake
        = bus.serve<FakeNotificationServer>(kNotifications, kNotificationsPath, capabilities);
    QVERIFY(fake);
    const DesktopNotifications notifications(bus.connect(QStringLiteral("client")));
    const QString summary = QStringLiteral("Tarnwick moved 12 old files (1.2 GB) to the Trash");
    QString error;
    QCOMPARE(notifications.notify(summary, QStringLiteral("“Summer <b>photos</b>.zip” & 11 more"), actions, urgency,
                                  &error),
             41u);
    QCOMPARE(fake->notifications().size(), 1);
    const FakeNotificationServer::Notification got = fake->notifications().first();
    QCOMPARE(got.appName, QStringLiteral("Tarnwick"));
    // Zero: a new notification, not a replacement.
    QCOMPARE(got.replacesId, 0u);
    QCOMPARE(got.appIcon, QStringLiteral("tarnwick"));
    QCOMPARE(got.summary, summary);
    QCOMPARE(got.body, body);
    QCOMPARE(got.actions, flatActions);
    // -1 leaves the expiry time to the server, as the spec defines.
    QCOMPARE(got.expireTimeout, -1);
    QCOMPARE(got.hints.value(QStringLiteral("desktop-entry")), QVariant(QStringLiteral("tarnwick")));
    // The urgency hint is a byte on the wire, as servers read it.
    QCOMPARE(got.hints.value(QStringLiteral("urgency")).metaType(), QMetaType::fromType<uchar>());
    QCOMPARE(got.hints.value(QStringLiteral("urgency")).toInt(), urgencyByte);
    // No hints other than desktop-entry and urgency.
    QCOMPARE(got.hints.size(), 2);
}

void TestAutoSchedule::actionsFollowTheCapabilities_data()
{
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<bool>("supported");
    QTest::newRow("actions") << QStringList{QStringLiteral("body"), QStringLiteral("actions")} << true;
    // "action-icons" alone does not count; only "actions" does.
    QTest::newRow("no actions") << QStringList{QStringLiteral("body"), QStringLiteral("action-icons")} << false;
    QTest::newRow("nothing") << QStringList{} << false;
}

void TestAutoSchedule::actionsFollowTheCapabilities()
{
    QFETCH(QStringList, capabilities);
    QFETCH(bool, supported);
    PrivateSessionBus bus;
    TW_REQUIRE_PRIVATE_BUS(bus);
    QVERIFY(bus.serve<FakeNotificationServer>(kNotifications, kNotificationsPath, capabilities));
    QCOMPARE(DesktopNotifications(bus.connect(QStringLiteral("client"))).supportsActions(), supported);
}

void TestAutoSchedule::noServerIsNoError()
{
    PrivateSessionBus bus;
    TW_REQUIRE_PRIVATE_BUS(bus);
    const DesktopNotifications notifications(bus.connect(QStringLiteral("client")));
    QString error;
    QCOMPARE(notifications.notify(QStringLiteral("Summary"), QStringLiteral("Body"),
                                  {{QStringLiteral("undo"), QStringLiteral("Undo")}},
                                  DesktopNotifications::Urgency::Normal, &error),
             0u);
    // With no server, notify() returns id 0 and sets the error.
    QVERIFY(!error.isEmpty());
    QVERIFY(!notifications.supportsActions());
    QVERIFY(!notifications.close(41));
    const std::atomic<bool> stop{false};
    // No server, so the wait returns at once even with no time limit and no stop; without that the
    // test would hang.
    QCOMPARE(notifications.waitForAction(0, -1, stop), QString());
}

void TestAutoSchedule::waitForAction_data()
{
    // What the server emits once the wait has begun, for the notification
    // with id 41 (the first one), and what the wait answers. The long time
    // limits only turn a lost signal into a failure rather than a hang.
    QTest::addColumn<QList<QVariantList>>("emitted");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<QString>("answer");
    // Each request is the control's method name followed by its arguments.
    const auto invoked = [](uint id, const char *key) {
        return QVariantList{QStringLiteral("EmitActionInvoked"), id, QLatin1String(key)};
    };
    const auto closed = [](uint id) { return QVariantList{QStringLiteral("EmitNotificationClosed"), id, 2u}; };
    QTest::newRow("undo") << QList<QVariantList>{invoked(41, "undo")} << 60000 << QStringLiteral("undo");
    // An action on another notification is passed over; the answer is the one for id 41.
    QTest::newRow("another notification's action first")
        << QList<QVariantList>{invoked(7, "undo"), invoked(41, "show")} << 60000 << QStringLiteral("show");
    // Closing ends the wait with an empty answer; the Undo that follows comes too late.
    QTest::newRow("closed") << QList<QVariantList>{closed(41), invoked(41, "undo")} << 60000 << QString();
    QTest::newRow("another notification closed first")
        << QList<QVariantList>{closed(42), invoked(41, "undo")} << 60000 << QStringLiteral("undo");
    // A zero time limit gives an empty answer, whatever comes.
    QTest::newRow("time runs out") << QList<QVariantList>{invoked(7, "undo")} << 0 << QString();
    // A wait without end and no answer coming: only the stop flag ends it.
    QTest::newRow("stop rises during the wait") << QList<QVariantList>{{QStringLiteral("stop")}} << -1 << QString();
    // Set before the wait begins: the wait ends with no answer, even though an Undo would follow.
    QTest::newRow("stop raised before") << QList<QVariantList>{{QStringLiteral("stop")}, invoked(41, "undo")} << -1
                                        << QString();
}

void TestAutoSchedule::waitForAction()
{
    QFETCH(QList<QVariantList>, emitted);
    QFETCH(int, timeoutMs);
    QFETCH(QString, answer);
    PrivateSessionBus bus;
    TW_REQUIRE_PRIVATE_BUS(bus);
    FakeNotificationServer *fake = bus.serve<FakeNotificationServer>(kNotifications, kNotificationsPath);
    QVERIFY(fake);
    QVERIFY(bus.serve<FakeNotificationControl>(kNotifications, QLatin1String(FakeNotificationControl::kPath), fake));
    const QDBusConnection client = bus.connect(QStringLiteral("client"));
    const DesktopNotifications notifications(client);
    const uint id = notifications.notify(QStringLiteral("Summary"), QString(),
                                         {{QStringLiteral("undo"), QStringLiteral("Undo")}});
    QCOMPARE(id, 41u);
    // Only the last row starts with the flag already raised.
    std::atomic<bool> stop{QByteArray(QTest::currentDataTag()) == "stop raised before"};
    // Fires inside the wait's own event loop, once it listens; a wait that
    // returns at once leaves it unfired, and it dies with this function.
    QTimer trigger;
    trigger.setSingleShot(true);
    connect(&trigger, &QTimer::timeout, this, [&] {
        for (const QVariantList &request : emitted) {
            if (request.first() == QStringLiteral("stop"))
                stop = true;
            else
                FakeNotificationControl::request(client, request.first().toString(), request.mid(1));
        }
    });
    // Zero delay: it fires at the first pass of the event loop that waitForAction runs.
    trigger.start(0);
    QCOMPARE(notifications.waitForAction(id, timeoutMs, stop), answer);
}

void TestAutoSchedule::closeAsksTheServer()
{
    PrivateSessionBus bus;
    TW_REQUIRE_PRIVATE_BUS(bus);
    FakeNotificationServer *fake = bus.serve<FakeNotificationServer>(kNotifications, kNotificationsPath);
    QVERIFY(fake);
    const DesktopNotifications notifications(bus.connect(QStringLiteral("client")));
    QVERIFY(notifications.close(41));
    // The close request reaches the server with the same id.
    QCOMPARE(fake->closeRequests(), QList<uint>{41});
}

void TestAutoSchedule::worksOnAPoolThread()
{
    PrivateSessionBus bus;
    TW_REQUIRE_PRIVATE_BUS(bus);
    FakeSystemdManager *manager = bus.serve<FakeSystemdManager>(kSystemd, kSystemdPath);
    FakeNotificationServer *server = bus.serve<FakeNotificationServer>(kNotifications, kNotificationsPath);
    QVERIFY(manager && server);
    QVERIFY(bus.serve<FakeNotificationControl>(kNotifications, QLatin1String(FakeNotificationControl::kPath), server));
    const QDBusConnection client = bus.connect(QStringLiteral("client"));
    // Made here, used there: the application makes them on the UI thread and
    // runs their blocking calls as a task.
    const SystemdUserManager systemd(client);
    const DesktopNotifications notifications(client);
    // A local pool; the task is waited for before the pool, the bus and these objects go.
    QThreadPool pool;
    QFuture<QStringList> task = RunTask::runTask(pool, [&] {
        QString error;
        const bool enabled = systemd.enableTimer(kTimer, &error);
        const uint id = notifications.notify(QStringLiteral("Summary"), QString(),
                                             {{QStringLiteral("undo"), QStringLiteral("Undo")}});
        // The pool thread's own event loop runs the wait and this trigger.
        QTimer trigger;
        trigger.setSingleShot(true);
        // Connected without a context object, so the lambda runs directly in the thread where the
        // timer fires, the pool thread.
        QObject::connect(&trigger, &QTimer::timeout, [&] {
            FakeNotificationControl::request(client, QStringLiteral("EmitActionInvoked"),
                                             {id, QStringLiteral("undo")});
        });
        trigger.start(0);
        const std::atomic<bool> stop{false};
        const QString answer = notifications.waitForAction(id, 60000, stop);
        // The enable result (or its error), the id, then the answer, so a single comparison checks
        // all three.
        return QStringList{enabled ? QStringLiteral("enabled") : error, QString::number(id), answer};
    });
    task.waitForFinished();
    QCOMPARE(task.result(), (QStringList{QStringLiteral("enabled"), QStringLiteral("41"), QStringLiteral("undo")}));
    QCOMPARE(manager->methods(), (QStringList{QStringLiteral("Reload"), QStringLiteral("EnableUnitFiles"),
                                              QStringLiteral("StartUnit")}));
}

QTEST_GUILESS_MAIN(TestAutoSchedule)
#include "tst_autoschedule.moc"
