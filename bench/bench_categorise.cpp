#include "desktop/FileTypes.h"
#include "results/ListOrder.h"
#include "scan/CategoryTable.h"
#include "scan/ScanCollector.h"
#include "scan/ScanEngine.h"

#include <QByteArray>
#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <vector>

using namespace tarnwick;

namespace {

// Wall and CPU time of one phase of a scan, taken on the calling thread; the
// tool is single-threaded, so process CPU time is this thread's.
class PhaseClock
{
public:
    PhaseClock() { restart(); }

    void restart()
    {
        m_wall = std::chrono::steady_clock::now();
        m_cpu = cpuNow();
    }

    void print(const char *phase)
    {
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_wall).count();
        std::printf(" %s_ms=%.1f %s_cpu_ms=%.1f", phase, wall, phase, cpuNow() - m_cpu);
        restart();
    }

private:
    static double cpuNow()
    {
        timespec ts{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
    }

    std::chrono::steady_clock::time_point m_wall;
    double m_cpu = 0.0;
};

quint64 heapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The type lookup alone, as a scan makes it for each file: the type from the
// name, kept by the record, and the family tests of the placement. Run after
// the scan, so the lookup is warm; the best of a few rounds, per name.
void printTypeLookup(const CategoryTable &table)
{
    std::vector<QByteArray> names;
    for (qint64 type = CategoryTable::Images; type <= CategoryTable::Other; ++type)
        if (type != CategoryTable::Folders)
            for (const auto &record : table.at(type).contents())
                names.push_back(record->fileName().toByteArray());
    if (names.empty())
        return;

    double bestNs = 0.0;
    std::size_t placed = 0;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (const QByteArray &name : names) {
            const char *interned = FileTypes::internType(FileTypes::typeForFileName(name));
            const QByteArray type = QByteArray::fromRawData(interned, static_cast<qsizetype>(std::strlen(interned)));
            placed += FileTypes::conformsTo(type, FileTypes::Family::Image)
                || FileTypes::conformsTo(type, FileTypes::Family::Movie)
                || FileTypes::conformsTo(type, FileTypes::Family::Audio)
                || FileTypes::conformsTo(type, FileTypes::Family::Archive) || FileTypes::isPdfType(type);
        }
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        bestNs = round == 0 ? ns : std::min(bestNs, ns);
    }
    std::printf(" type_lookup_ns_per_file=%.0f typed_files=%zu", bestNs / static_cast<double>(names.size()),
                placed / 5);
}

} // namespace

// Times a scan as the application runs it, phase by phase: walk with measurement
// and placement into the twelve lists, the sort after the scan (by name, the
// default, and by size), and freeing the records; and the heap the filled table
// holds per item; then the type lookup alone, per file.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QByteArray root("/tmp/tarnwick-bench-tree");
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fputs("usage: bench_categorise [FOLDER]   (default /tmp/tarnwick-bench-tree)\n", stderr);
        return 2;
    }
    if (argc == 2)
        root = QByteArray(argv[1]);

    const quint64 heapBefore = heapInUse();
    auto table = std::make_unique<CategoryTable>();
    ScanEngine engine;
    const std::atomic<bool> isStop{false};
    std::vector<FileOpResult> failures;
    quint64 items = 0;
    quint64 heapFilled = 0;

    std::printf("root=%s", root.constData());
    PhaseClock clock;
    {
        ScanCollector collector(*table);
        // As the application does for the Downloads folder: the root is no record.
        collector.setSkippedReportPath(root);
        collector.setProgressHandler([&items](double, quint64) { ++items; });
        failures = collector.scan(engine, {root}, isStop);
        clock.print("collect");
        heapFilled = heapInUse();
    }
    std::printf(" records=%llu", static_cast<unsigned long long>(items));

    clock.restart();
    table->sortAllCategoriesAfterScan(0);
    clock.print("sort_name");
    table->sortAllCategoriesAfterScan(1);
    clock.print("sort_size");
    ListOrder::arrangeTable(*table, SortKey::PerCategory{});
    clock.print("arrange_app");

    quint64 entries = 0;
    for (const auto &category : table->categories())
        entries += category->contents().size();
    std::printf(" list_entries=%llu heap_bytes_per_record=%.0f",
                static_cast<unsigned long long>(entries),
                items ? static_cast<double>(heapFilled - heapBefore) / static_cast<double>(items) : 0.0);
    printTypeLookup(*table);

    clock.restart();
    table.reset();
    clock.print("free");
    std::printf("\n");

    for (const FileOpResult &failure : failures)
        std::fprintf(stderr, "scan failed: %s (errno %d)\n", failure.path.constData(), failure.errorCode);
    return failures.empty() ? 0 : 1;
}
