/*
 * Walks one folder with the scan engine, once or several times, and prints one line of totals per
 * walk. The engine calls the listener for each item it reports and each folder it skips. The
 * listener only tallies what it is given. Each run uses a fresh listener and engine, so no count
 * carries over from one walk to the next. With --stop-after, a second thread raises the shared
 * stop flag after a delay, and the line also reports how long the walk took to end after that. Any
 * failed walk makes the exit status 1.
 */
#include "scan/ScanEngine.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using namespace tarnwick;

namespace {

// Counts what the walk reports and sums sizes, so the time measured is the
// engine's own; with keepItems it also retains every item, which shows what a
// caller that holds the reported values pays per item. Lives on the main thread
// of this tool only.
class CountingListener : public ScanEngineListener
{
public:
    explicit CountingListener(bool keepItems) : m_keepItems(keepItems) {}

    // The progress kept is the last one reported, so the printed progress is the walk's final
    // value; with keepItems each item is copied into m_kept.
    void itemFound(const ScanItem &item, double progress) override
    {
        ++m_items;
        if (item.isFolder)
            ++m_folders;
        m_bytes += item.status.size;
        m_allocated += item.status.allocatedBytes();
        m_progress = progress;
        if (m_keepItems)
            m_kept.push_back(item);
    }

    // A skipped folder is counted only here: it adds nothing to items, folders or bytes.
    void didSkipFolder(const ScanItem &) override { ++m_skipped; }

    quint64 items() const { return m_items; }
    quint64 folders() const { return m_folders; }
    quint64 bytes() const { return m_bytes; }
    quint64 allocated() const { return m_allocated; }
    quint64 skipped() const { return m_skipped; }
    double progress() const { return m_progress; }

private:
    bool m_keepItems = false;
    quint64 m_items = 0;
    quint64 m_folders = 0;
    quint64 m_bytes = 0;
    quint64 m_allocated = 0;
    quint64 m_skipped = 0;
    double m_progress = 0.0;
    // Grows for the whole walk and is freed only when the listener goes out of scope at the end of
    // its run.
    std::vector<ScanItem> m_kept;
};

void printUsage()
{
    std::fputs("usage: bench_walk [--keep] [--repeat N] [--stop-after MS] [--read-ahead WHEN] [FOLDER]\n"
               "Walks FOLDER (default /tmp/tarnwick-bench-tree) with the scan engine and prints\n"
               "one line per walk: items, folders, bytes, allocated bytes, final progress, ms.\n"
               "--keep retains every reported item until the walk ends.\n"
               "--stop-after raises the stop flag from another thread after MS milliseconds\n"
               "and prints how long the walk took to end after that.\n"
               "--read-ahead never|always|waiting: when the tree is read ahead of the walk\n"
               "(default waiting: once the walk waits on the disk); read_ahead= says whether it was.\n",
               stderr);
}

} // namespace

int main(int argc, char **argv)
{
    QByteArray root("/tmp/tarnwick-bench-tree");
    bool keepItems = false;
    int repeat = 1;
    int stopAfterMs = -1;
    ScanEngine::ReadAhead readAhead = ScanEngine::ReadAhead::WhenWaiting;
    // A later folder argument replaces an earlier one. A trailing --repeat with no value falls
    // through to the '-' branch: usage is printed and the exit status is 2. "--repeat abc" makes
    // atoi return 0, so no walk runs and the exit status is 0.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0) {
            keepItems = true;
        } else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
            repeat = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--stop-after") == 0 && i + 1 < argc) {
            stopAfterMs = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--read-ahead") == 0 && i + 1 < argc) {
            const char *when = argv[++i];
            // Any value other than never or always, including a misspelt one, means WhenWaiting.
            readAhead = std::strcmp(when, "never") == 0 ? ScanEngine::ReadAhead::Never
                : std::strcmp(when, "always") == 0      ? ScanEngine::ReadAhead::Always
                                                        : ScanEngine::ReadAhead::WhenWaiting;
        } else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            printUsage();
            return 0;
        } else if (argv[i][0] == '-') {
            printUsage();
            return 2;
        } else {
            root = QByteArray(argv[i]);
        }
    }

    int status = 0;
    for (int run = 0; run < repeat; ++run) {
        CountingListener listener(keepItems);
        ScanEngine engine;
        engine.setListener(&listener);
        engine.setReadAhead(readAhead);
        std::atomic<bool> isStop{false};
        double total = 0.0;
        FileOpResult error;

        // The stopper stands for the UI thread: it raises the flag and notes when.
        std::atomic<std::chrono::steady_clock::rep> stopRaisedAt{0};
        std::thread stopper;
        // The stopper's delay counts from the same instant as the walk's time, so --stop-after 0
        // raises the flag at once.
        const auto start = std::chrono::steady_clock::now();
        if (stopAfterMs >= 0) {
            stopper = std::thread([&] {
                std::this_thread::sleep_until(start + std::chrono::milliseconds(stopAfterMs));
                stopRaisedAt.store(std::chrono::steady_clock::now().time_since_epoch().count());
                isStop.store(true);
            });
        }
        const bool ok = engine.scanFor(root, total, 1.0, isStop, &error);
        // Taken before the join, so the wait for the stopper thread is not part of ms or of the
        // stop latency.
        const auto end = std::chrono::steady_clock::now();
        // The thread is joined before stopRaisedAt is read; it is not joinable when --stop-after
        // was not given.
        if (stopper.joinable())
            stopper.join();
        const double ms = std::chrono::duration<double, std::milli>(end - start).count();
        if (const auto raised = stopRaisedAt.load()) {
            const std::chrono::steady_clock::time_point raisedAt{std::chrono::steady_clock::duration(raised)};
            // Negative when the walk was over before the flag went up.
            std::printf("stop_latency_ms=%.3f ", std::chrono::duration<double, std::milli>(end - raisedAt).count());
        }

        std::printf("items=%llu folders=%llu bytes=%llu allocated=%llu skipped=%llu progress=%.6f read_ahead=%s ms=%.1f\n",
                    static_cast<unsigned long long>(listener.items()),
                    static_cast<unsigned long long>(listener.folders()),
                    static_cast<unsigned long long>(listener.bytes()),
                    static_cast<unsigned long long>(listener.allocated()),
                    static_cast<unsigned long long>(listener.skipped()), listener.progress(),
                    engine.didReadAhead() ? "yes" : "no", ms);
        // The totals line is printed even for a failed walk. Once set, status stays 1 for every
        // later run.
        if (!ok) {
            std::fprintf(stderr, "walk failed: %s (errno %d): %s\n", error.path.constData(), error.errorCode,
                         error.message.toLocal8Bit().constData());
            status = 1;
        }
    }
    return status;
}
