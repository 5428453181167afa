#include "TWScanEngine.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Counts what the walk reports and sums sizes, so the time measured is the
// engine's own; with keepItems it also retains every item, which shows what a
// caller that holds the reported values pays per item. Lives on the main thread
// of this tool only.
class CountingDelegate : public TWScanEngineDelegete
{
public:
    explicit CountingDelegate(bool keepItems) : m_keepItems(keepItems) {}

    void updateWithFile(const TWScanItem &item, double progress) override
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

    void didSkipFolder(const TWScanItem &) override { ++m_skipped; }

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
    std::vector<TWScanItem> m_kept;
};

void printUsage()
{
    std::fputs("usage: bench_walk [--keep] [--repeat N] [FOLDER]\n"
               "Walks FOLDER (default /tmp/tarnwick-bench-tree) with the scan engine and prints\n"
               "one line per walk: items, folders, bytes, allocated bytes, final progress, ms.\n"
               "--keep retains every reported item until the walk ends.\n",
               stderr);
}

} // namespace

int main(int argc, char **argv)
{
    QByteArray root("/tmp/tarnwick-bench-tree");
    bool keepItems = false;
    int repeat = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0) {
            keepItems = true;
        } else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
            repeat = std::atoi(argv[++i]);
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
        CountingDelegate delegate(keepItems);
        TWScanEngine engine;
        engine.setDelegete(&delegate);
        std::atomic<bool> isStop{false};
        double total = 0.0;
        FileOpResult error;

        const auto start = std::chrono::steady_clock::now();
        const bool ok = engine.scanFor(root, total, 1.0, isStop, &error);
        const auto end = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(end - start).count();

        std::printf("items=%llu folders=%llu bytes=%llu allocated=%llu skipped=%llu progress=%.6f ms=%.1f\n",
                    static_cast<unsigned long long>(delegate.items()),
                    static_cast<unsigned long long>(delegate.folders()),
                    static_cast<unsigned long long>(delegate.bytes()),
                    static_cast<unsigned long long>(delegate.allocated()),
                    static_cast<unsigned long long>(delegate.skipped()), delegate.progress(), ms);
        if (!ok) {
            std::fprintf(stderr, "walk failed: %s (errno %d): %s\n", error.path.constData(), error.errorCode,
                         error.message.toLocal8Bit().constData());
            status = 1;
        }
    }
    return status;
}
