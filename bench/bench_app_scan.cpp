// Scans a folder through the real application controller, offscreen, and
// reports how long the scan took and the longest stall of the UI thread,
// during the scan and after it until the content search has handed over.

#include "Application.h"
#include "settings/SettingsRecord.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>

using namespace tarnwick;

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_app_scan FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config; // the user's own settings stay untouched
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);

    Application application;
    SettingsRecord::store()->setAutoScan(false);
    application.startLaunch();
    application.finishLaunch();

    // A fast timer on the UI thread: the longest gap between its ticks is how
    // long the window could not react.
    // The UI thread's own processor time: on a shared machine a stall may be
    // other programs' doing, this is what the window itself spent.
    const auto uiCpuMs = [] {
        timespec now{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    };
    double uiCpuAtStart = 0.0;
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    // After the hand-over: the results view's first paints of the new lists.
    qint64 longestGapAfter = 0;
    // What the UI thread itself ran during that longest gap: near the gap, its
    // own work; near nothing, it waited (on a lock, or for a core).
    double longestGapAfterCpu = 0.0;
    double uiCpuAtTick = 0.0;
    bool scanning = false;
    bool settling = false;
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (scanning)
            longestGap = std::max(longestGap, sinceTick.elapsed());
        const double cpuNow = uiCpuMs();
        if (settling && sinceTick.elapsed() > longestGapAfter) {
            longestGapAfter = sinceTick.elapsed();
            longestGapAfterCpu = cpuNow - uiCpuAtTick;
        }
        uiCpuAtTick = cpuNow;
        sinceTick.restart();
    });
    ticker.start();

    QEventLoop loop;
    QObject::connect(&application, &Application::scanFinished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    QTimer::singleShot(50, [&] {
        scanning = true;
        sinceTick.restart();
        clock.start();
        uiCpuAtStart = uiCpuMs();
        application.scan({QByteArray(argv[1])}, {});
    });
    loop.exec();
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    scanning = false;
    const double uiCpuScan = uiCpuMs() - uiCpuAtStart;
    settling = true;
    sinceTick.restart();
    uiCpuAtTick = uiCpuMs();
    // Half a second of the results, and at least until every list is in its
    // order (a large table is handed over before its lists are arranged) and
    // the content search has handed its groups over, and a little after.
    double arrangedMs = application.resultList().isArranging() ? -1.0 : ms;
    double comparedMs = -1.0;
    QElapsedTimer settle;
    settle.start();
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        if (arrangedMs < 0 && !application.resultList().isArranging())
            arrangedMs = now;
        if (arrangedMs >= 0 && comparedMs < 0 && !application.isComparingContents())
            comparedMs = now;
        if (comparedMs >= 0 && settle.elapsed() >= 500 && now >= comparedMs + 200)
            loop.quit();
    });
    poll.start();
    loop.exec();
    poll.stop();
    settling = false;
    const double uiCpuAfter = uiCpuMs() - uiCpuAtStart - uiCpuScan;

    qint64 items = 0;
    for (qint64 type = 0; type <= CategoryTable::Other; ++type)
        items += static_cast<qint64>(application.categories()[static_cast<std::size_t>(type)]->contents().size());
    std::printf("items=%lld ms=%.1f max_gap_ms=%lld after_gap_ms=%lld ui_cpu_ms=%.1f ui_after_cpu_ms=%.1f "
                "arranged_ms=%.1f after_gap_cpu_ms=%.1f compared_ms=%.1f\n",
                static_cast<long long>(items), ms, static_cast<long long>(longestGap),
                static_cast<long long>(longestGapAfter), uiCpuScan, uiCpuAfter, arrangedMs, longestGapAfterCpu, comparedMs);
    return 0;
}
