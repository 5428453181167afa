#include "cleanup/CleanupJob.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace tarnwick;

// Deletes, or moves into DEST, every item directly inside FOLDER, one item
// at a time through the clean-up job, as the application does with the
// checked records of a list, and prints the time the job took and the CPU
// time (user and system) it used (the listing before it is not timed). Compared with rm -rf and mv by run_cleanup.sh.
// Destroys or empties FOLDER: point it only at scratch copies.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool move = argc == 4 && std::strcmp(argv[1], "move") == 0;
    if (!(argc == 3 && std::strcmp(argv[1], "delete") == 0) && !move) {
        std::fputs("usage: bench_cleanup delete FOLDER | bench_cleanup move FOLDER DEST\n", stderr);
        return 2;
    }
    const QByteArray root(argv[2]);
    std::vector<CleanupItem> items;
    const QStringList names = QDir(QFile::decodeName(root)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                     | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        CleanupItem item;
        item.item.root = root;
        item.item.relativePath = QFile::encodeName(name);
        struct stat sb;
        if (::lstat(item.item.path().constData(), &sb) != 0)
            continue;
        item.item.device = sb.st_dev;
        item.item.inode = sb.st_ino;
        item.size = sb.st_size;
        item.isFolder = S_ISDIR(sb.st_mode);
        items.push_back(std::move(item));
    }
    const std::size_t count = items.size();
    CleanupJob job(move ? CleanupJob::Action::Move : CleanupJob::Action::Delete, std::move(items),
                   move ? QByteArray(argv[3]) : QByteArray());
    const std::atomic<bool> isStop{false};
    const auto cpuMs = [] {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
        return ms(usage.ru_utime) + ms(usage.ru_stime);
    };
    const double cpuBefore = cpuMs();
    const auto start = std::chrono::steady_clock::now();
    job.run(isStop);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpuMs() - cpuBefore;
    int failed = 0;
    for (const CleanupJob::Outcome &outcome : job.takeFinished()) {
        if (!outcome.result.ok() && failed++ < 5)
            std::fprintf(stderr, "bench_cleanup: %s\n", outcome.result.message.toLocal8Bit().constData());
    }
    std::printf("items=%zu failed=%d ms=%.1f cpu_ms=%.1f\n", count, failed, ms, cpu);
    return failed ? 1 : 0;
}
