// The results view on a large scan, offscreen: how long the user waits for
// the file list after each action, painted, and the memory the view adds per
// listed record. Medians of several rounds; one line of key=value pairs.

#include "results/FileListView.h"
#include "results/ListOrder.h"
#include "results/ResultList.h"
#include "results/ResultsView.h"
#include "scan/ScanJob.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <time.h>
#include <vector>

using namespace tarnwick;

namespace {

constexpr int kRounds = 9;

quint64 heapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The UI thread's CPU time in milliseconds: steadier than the wall clock on
// a machine shared with builds.
double threadCpuMs()
{
    struct timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs action, then paints the file list at once, as the next frame would.
// Answers the wall time and adds the CPU time to cpu.
double timed(ResultsView &view, const std::function<void()> &action, std::vector<double> &cpu)
{
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = threadCpuMs();
    action();
    QCoreApplication::processEvents();
    view.contentTable()->viewport()->repaint();
    cpu.push_back(threadCpuMs() - cpuBefore);
    return double(clock.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_app_results FOLDER [--no-thumbnails]\n");
        return 2;
    }
    // Scrolling every image row a page a frame takes minutes on a large tree.
    const bool thumbnails = !(argc > 2 && qstrcmp(argv[2], "--no-thumbnails") == 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home; // thumbnails and settings stay out of the user's folders
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);

    // As the application's scan flow does: the lists left as placed, then
    // ranked and sorted by the categories' keys on the worker.
    ScanJob job({QByteArray(argv[1])}, ScanThresholds{}, ScanJob::kAsPlaced);
    const std::atomic<bool> isStop{false};
    const ScanResult result = job.run(isStop);
    QElapsedTimer arranging;
    arranging.start();
    ListOrder::arrangeTable(*result.table, SortKey::PerCategory{});
    const double arrangeMs = double(arranging.nsecsElapsed()) / 1e6;

    // The category with the most records.
    qint64 biggest = 0;
    for (qint64 type = 0; type < CategoryTable::Count; ++type)
        if (result.table->at(type).contents().size() > result.table->at(biggest).contents().size())
            biggest = type;
    const std::size_t rows = result.table->at(biggest).contents().size();

    ResultList list;
    list.setTable(result.table, SortKey::PerCategory{});
    ResultsView view;
    view.setResultList(&list);
    view.setResult(result);
    view.resize(1100, 720);
    view.show();
    QElapsedTimer waiting;
    waiting.start();
    while (!(view.windowHandle() && view.windowHandle()->isExposed()) && waiting.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    // What the view holds whatever the lists (widgets, icons, fonts) is not
    // a cost per row: measure from here, a small category on screen.
    list.selectCategory(biggest == 0 ? 1 : 0);
    QCoreApplication::processEvents();
    view.contentTable()->viewport()->repaint();
    const quint64 heapBefore = heapInUse();

    std::vector<double> switching, searching, clearing, sorting, scrolling;
    std::vector<double> switchingCpu, searchingCpu, clearingCpu, sortingCpu, scrollingCpu;
    for (int round = 0; round < kRounds; ++round) {
        list.selectCategory(biggest == 0 ? 1 : 0);
        QCoreApplication::processEvents();
        switching.push_back(timed(view, [&] { list.selectCategory(biggest); }, switchingCpu));
        // As after a click on a row: the view keeps that row current through
        // the search, its clearing and the sort, wherever they take it. A row
        // in the middle whose name the search keeps.
        QAbstractItemModel *rowsModel = view.contentTable()->model();
        int current = rowsModel->rowCount() / 2;
        while (current + 1 < rowsModel->rowCount()
               && !rowsModel->index(current, 0).data().toString().contains(QLatin1Char('a'), Qt::CaseInsensitive))
            ++current;
        view.contentTable()->setCurrentIndex(rowsModel->index(current, 0));
        QCoreApplication::processEvents();
        searching.push_back(timed(view, [&] { list.beginSearch(QStringLiteral("a")); }, searchingCpu));
        clearing.push_back(timed(view, [&] { list.beginSearch(QString()); }, clearingCpu));
        // Size, date added, last used, kind, name, and round again.
        sorting.push_back(timed(view, [&] { list.setSortIndex((round + 1) % SortKey::kCount); }, sortingCpu));
        QScrollBar *bar = view.contentTable()->verticalScrollBar();
        scrolling.push_back(timed(view, [&] { bar->setValue(bar->value() + bar->pageStep()); }, scrollingCpu));
    }
    // The largest list on screen after a search and its clearing: the
    // search's index and the lists' room are all there.
    list.setSortIndex(0);
    list.selectCategory(biggest);
    list.beginSearch(QStringLiteral("a"));
    list.beginSearch(QString());
    QCoreApplication::processEvents();
    view.contentTable()->viewport()->repaint();
    const double viewBytes = rows ? double(heapInUse() - heapBefore) / double(rows) : 0.0;

    // Scrolling the images a page every frame while thumbnails are made on
    // workers: the longest gap between ticks of a 2 ms timer on the UI thread.
    list.selectCategory(CategoryTable::Images);
    std::printf("rows=%zu arrange_ms=%.1f switch_ms=%.1f search_ms=%.1f clear_ms=%.1f sort_ms=%.1f scroll_ms=%.1f "
                "switch_cpu_ms=%.1f search_cpu_ms=%.1f clear_cpu_ms=%.1f sort_cpu_ms=%.1f scroll_cpu_ms=%.1f "
                "view_bytes_per_row=%.1f",
                rows, arrangeMs, median(switching), median(searching), median(clearing), median(sorting),
                median(scrolling), median(switchingCpu), median(searchingCpu), median(clearingCpu), median(sortingCpu),
                median(scrollingCpu), viewBytes);
    if (!thumbnails) {
        std::printf("\n");
        return 0;
    }
    QCoreApplication::processEvents();
    const std::size_t imageRows = list.contents().size();
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    std::vector<double> gaps;
    QTimer ticker;
    ticker.setInterval(2);
    QElapsedTimer sinceStart;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (sinceTick.elapsed() > longestGap && qEnvironmentVariableIsSet("TW_BENCH_TRACE"))
            std::fprintf(stderr, "gap %lld ms at %lld ms, scroll %d of %d\n", sinceTick.elapsed(), sinceStart.elapsed(),
                         view.contentTable()->verticalScrollBar()->value(), view.contentTable()->verticalScrollBar()->maximum());
        longestGap = std::max(longestGap, sinceTick.elapsed());
        gaps.push_back(double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    QScrollBar *bar = view.contentTable()->verticalScrollBar();
    bar->setValue(0);
    QEventLoop loop;
    QTimer stepper;
    stepper.setInterval(16);
    QObject::connect(&stepper, &QTimer::timeout, [&] {
        if (bar->value() >= bar->maximum()) {
            loop.quit();
            return;
        }
        bar->setValue(bar->value() + bar->pageStep());
    });
    sinceTick.start();
    sinceStart.start();
    ticker.start();
    stepper.start();
    loop.exec();

    // The longest gap also catches the host's scheduler: on a shared virtual
    // machine an idle Qt program shows gaps of tens of milliseconds now and
    // then. The 99th percentile says what scrolling itself costs.
    std::sort(gaps.begin(), gaps.end());
    const double p99 = gaps.empty() ? 0.0 : gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)];
    std::printf(" image_rows=%zu thumbnail_scroll_gap_ms=%lld thumbnail_scroll_gap_p99_ms=%.1f\n", imageRows,
                static_cast<long long>(longestGap), p99);
    return 0;
}
