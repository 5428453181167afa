// A large deletion through the real application controller, offscreen, with
// the results view on screen showing the category being deleted: how long it
// takes, how much of that the UI thread spends applying what the worker
// finished, and how long the window could not react. One line of key=value
// pairs.
//
// usage: bench_app_cleanup FOLDER
// FOLDER is made (or topped up) as 100 folders of 1,000 one-byte .bin files,
// nested (tier-T/shelf-S/batch-NNN: 5 tiers of 4 shelves of 5 folders), so
// every file that goes takes its bytes from three folders above it; 20,000
// of them are deleted. A folder holding anything else is refused, so the
// bench never deletes what it did not make. sizes_ok tells whether every
// folder's size and the results' total then match what is left on disk.

#include "Application.h"
#include "results/ResultsView.h"
#include "settings/SettingsRecord.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QMessageBox>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

using namespace tarnwick;

namespace {

constexpr int kFolders = 100;
constexpr int kFoldersPerShelf = 5;
constexpr int kShelvesPerTier = 4;
constexpr int kFilesPerFolder = 1000;
constexpr int kChecked = 20000;

// The folder of the files, below the root: tier-T/shelf-S/batch-NNN.
QByteArray folderName(int folder)
{
    const int shelf = folder / kFoldersPerShelf;
    return QByteArray("tier-") + QByteArray::number(shelf / kShelvesPerTier) + "/shelf-"
           + QByteArray::number(shelf % kShelvesPerTier) + "/batch-"
           + QByteArray::number(folder).rightJustified(3, '0');
}

// Numbered across folders, so the first records of the list by name come
// from every folder alike, as a real selection of many files would.
QByteArray fileName(int folder, int file)
{
    return QByteArray("dl-") + QByteArray::number(file * kFolders + folder).rightJustified(6, '0') + ".bin";
}

QList<QByteArray> entriesOf(const QByteArray &folder)
{
    QList<QByteArray> names;
    const QStringList listed = QDir(QFile::decodeName(folder))
                                   .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : listed)
        names << QFile::encodeName(name);
    return names;
}

// Makes whatever of the tree is missing; false (with a message) when the
// folder holds anything the bench did not make.
bool prepareTree(const QByteArray &root)
{
    if (::mkdir(root.constData(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "bench_app_cleanup: cannot make %s: %s\n", root.constData(), std::strerror(errno));
        return false;
    }
    // What each folder above the files may hold: the next folders down.
    QHash<QByteArray, QSet<QByteArray>> children;
    for (int folder = 0; folder < kFolders; ++folder) {
        QByteArray above;
        for (const QByteArray &name : folderName(folder).split('/')) {
            children[above].insert(name);
            above += (above.isEmpty() ? "" : "/") + name;
        }
    }
    // Byte order: a folder comes before what is inside it.
    QList<QByteArray> above = children.keys();
    std::sort(above.begin(), above.end());
    for (const QByteArray &folder : std::as_const(above)) {
        const QByteArray path = folder.isEmpty() ? root : root + '/' + folder;
        if (::mkdir(path.constData(), 0755) != 0 && errno != EEXIST)
            return false;
        for (const QByteArray &name : entriesOf(path)) {
            if (!children.value(folder).contains(name)) {
                std::fprintf(stderr, "bench_app_cleanup: %s/%s was not made by this bench; refusing to delete in %s\n",
                             path.constData(), name.constData(), root.constData());
                return false;
            }
        }
    }
    for (int folder = 0; folder < kFolders; ++folder) {
        const QByteArray path = root + '/' + folderName(folder);
        if (::mkdir(path.constData(), 0755) != 0 && errno != EEXIST)
            return false;
        QSet<QByteArray> files;
        for (int file = 0; file < kFilesPerFolder; ++file)
            files.insert(fileName(folder, file));
        const QList<QByteArray> present = entriesOf(path);
        for (const QByteArray &name : present) {
            if (!files.contains(name)) {
                std::fprintf(stderr, "bench_app_cleanup: %s/%s was not made by this bench; refusing\n",
                             path.constData(), name.constData());
                return false;
            }
            files.remove(name);
        }
        for (const QByteArray &name : std::as_const(files)) {
            const int fd = ::open((path + '/' + name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0 || ::write(fd, "x", 1) != 1) {
                std::fprintf(stderr, "bench_app_cleanup: cannot write in %s: %s\n", path.constData(),
                             std::strerror(errno));
                return false;
            }
            ::close(fd);
        }
    }
    // What was just written goes to disk now, not during the deletion.
    ::sync();
    return true;
}

qint64 filesOnDisk(const QByteArray &root)
{
    qint64 count = 0;
    for (int folder = 0; folder < kFolders; ++folder)
        count += entriesOf(root + '/' + folderName(folder)).size();
    return count;
}

// Allocated bytes of the files below each folder under root, by path, and
// under root itself (key root).
QHash<QByteArray, qint64> bytesOnDisk(const QByteArray &root)
{
    QHash<QByteArray, qint64> bytes;
    for (int folder = 0; folder < kFolders; ++folder) {
        const QByteArray path = root + '/' + folderName(folder);
        qint64 inside = 0;
        for (const QByteArray &name : entriesOf(path)) {
            struct stat sb;
            if (::lstat((path + '/' + name).constData(), &sb) == 0)
                inside += qint64(sb.st_blocks) * 512;
        }
        for (QByteArray at = path; at.size() >= root.size(); at.truncate(at.lastIndexOf('/')))
            bytes[at] += inside;
    }
    return bytes;
}

qint64 threadCpuNs()
{
    struct timespec now;
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Times every event the UI thread handles while watching is on, outermost
// deliveries only (a nested one is inside its caller's time). The ticker
// that measures the gaps is left out: it is the probe, not the product.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!watching || QThread::currentThread() != uiThread)
            return QApplication::notify(receiver, event);
        if (depth > 0) {
            if (event->type() == QEvent::Paint && !trace
                && (receiver->inherits("tarnwick::RoundButton") || receiver->inherits("tarnwick::FlameButton"))) {
                // The delete button's own drawing: its ring and flame animate
                // every frame while it fills, whatever the lists do.
                const qint64 start = clock.nsecsElapsed();
                const bool handled = QApplication::notify(receiver, event);
                buttonPaintNs += clock.nsecsElapsed() - start;
                return handled;
            }
            if (!trace || event->type() != QEvent::Paint)
                return QApplication::notify(receiver, event);
            // Which widgets the repaints draw, and how much of them.
            const QRect area = static_cast<QPaintEvent *>(event)->rect();
            const QByteArray what = QByteArray("  paint ") + receiver->metaObject()->className() + ' '
                                    + receiver->objectName().toLatin1() + ' ' + QByteArray::number(area.width()) + 'x'
                                    + QByteArray::number(area.height());
            const qint64 start = clock.nsecsElapsed();
            const bool handled = QApplication::notify(receiver, event);
            Share &share = shares[what];
            const qint64 spent = clock.nsecsElapsed() - start;
            if (receiver->inherits("tarnwick::RoundButton") || receiver->inherits("tarnwick::FlameButton"))
                buttonPaintNs += spent;
            share.ns += spent;
            share.maxNs = std::max(share.maxNs, spent);
            ++share.count;
            return handled;
        }
        // Named before delivery: a deferred delete takes the receiver with it.
        const char *const className = trace ? receiver->metaObject()->className() : nullptr;
        const QEvent::Type type = event->type();
        ++depth;
        const qint64 start = clock.nsecsElapsed();
        const qint64 startCpu = threadCpuNs();
        const bool handled = QApplication::notify(receiver, event);
        const qint64 spent = clock.nsecsElapsed() - start;
        const qint64 spentCpu = threadCpuNs() - startCpu;
        --depth;
        if (receiver == probe)
            return handled;
        cpuNs += spentCpu;
        const auto at = reinterpret_cast<quintptr>(receiver);
        const auto hub = reinterpret_cast<quintptr>(application);
        if (type == QEvent::Timer && at >= hub && at < hub + sizeof(Application)) {
            // A timer inside the hub object, whose flows are members: during
            // a deletion only the clean-up flow's batch timer runs (the scan
            // flow's progress timer is stopped).
            pollNs += spent;
            pollCpuNs += spentCpu;
            ++polls;
            maxPollNs = std::max(maxPollNs, spent);
        } else if (receiver == application && type == QEvent::MetaCall) {
            finishNs += spent; // the queued end of the clean-up
        } else {
            otherNs += spent; // painting, layout, animations the batches cause
        }
        if (trace) {
            if (spent > longestInGap) {
                longestInGap = spent;
                longestInGapWhat = QByteArray(className) + " event " + QByteArray::number(int(type)) + ", cpu "
                                   + QByteArray::number(double(spentCpu) / 1e6, 'f', 1) + " ms";
            }
            Share &share = shares[QByteArray(className) + ' ' + QByteArray::number(int(type))];
            share.ns += spent;
            share.maxNs = std::max(share.maxNs, spent);
            ++share.count;
        }
        return handled;
    }

    QElapsedTimer clock;
    QThread *uiThread = nullptr;
    const QObject *probe = nullptr;
    const Application *application = nullptr;
    bool watching = false;
    int depth = 0;
    qint64 pollNs = 0;
    // The polls on the UI thread's own clock: the list upkeep, and the folder
    // sizes kept with it, without what the machine took from them.
    qint64 pollCpuNs = 0;
    qint64 maxPollNs = 0;
    qint64 polls = 0;
    qint64 finishNs = 0;
    qint64 otherNs = 0;
    qint64 buttonPaintNs = 0; // inside otherNs
    // On the UI thread's own clock: a slice the VM or the worker took from
    // it is wall time but no work.
    qint64 cpuNs = 0;
    // TW_BENCH_TRACE=1: where the UI thread's time went, by receiver class
    // and event type, printed to stderr.
    struct Share
    {
        qint64 ns = 0;
        qint64 count = 0;
        qint64 maxNs = 0;
    };
    bool trace = qEnvironmentVariableIsSet("TW_BENCH_TRACE");
    QHash<QByteArray, Share> shares;
    // The longest delivery since the last tick, and what it was.
    qint64 longestInGap = 0;
    QByteArray longestInGapWhat;
};

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, std::size_t(share * double(values.size())));
    return values[at];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_app_cleanup FOLDER\n");
        return 2;
    }
    const QByteArray root = QFile::encodeName(QDir::cleanPath(QFile::decodeName(argv[1])));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home; // settings, tally and thumbnails stay out of the user's folders
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path()));
    TimedApplication app(argc, argv);
    app.uiThread = QThread::currentThread();
    app.clock.start();

    if (!prepareTree(root))
        return 2;
    const qint64 filesBefore = filesOnDisk(root);

    Application application;
    app.application = &application;
    SettingsRecord::store()->setAutoScan(false);
    SettingsRecord::store()->setHideDeletePrompt(true);
    application.startLaunch();
    application.finishLaunch();
    application.setFolderOpener([](const QByteArray &) {});

    {
        QEventLoop loop;
        QObject::connect(&application, &Application::scanFinished, &loop, &QEventLoop::quit);
        application.scan({root}, nullptr);
        loop.exec();
    }

    // The results view on screen, showing the category being deleted.
    application.showView(1);
    application.window()->resize(1100, 720);
    application.window()->show();
    QElapsedTimer waiting;
    waiting.start();
    while (!(application.window()->windowHandle() && application.window()->windowHandle()->isExposed())
           && waiting.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ResultList &list = application.resultList();
    list.selectCategory(CategoryTable::Other);
    QCoreApplication::processEvents();

    // The first records of the list. Checked from the last to the first so
    // each check's "all checked?" test stops at once: the setup stays short.
    const std::vector<FileRecordPtr> listed = list.contents();
    if (listed.size() < std::size_t(kChecked)) {
        std::fprintf(stderr, "bench_app_cleanup: Other lists %zu records, fewer than %d\n", listed.size(), kChecked);
        return 1;
    }
    std::unordered_set<const FileRecord *> checked;
    std::vector<QByteArray> checkedPaths;
    for (int i = kChecked - 1; i >= 0; --i) {
        list.checkRecord(*listed[std::size_t(i)], true);
        checked.insert(listed[std::size_t(i)].get());
        checkedPaths.push_back(listed[std::size_t(i)]->filePath());
    }
    // Per list, how many of its records are to go.
    std::vector<std::size_t> sizesBefore, expectedGone;
    for (const CategoryPtr &category : application.categories()) {
        sizesBefore.push_back(category->contents().size() + category->tempContents().size());
        std::size_t going = 0;
        for (const FileRecordPtr &record : category->contents())
            going += checked.count(record.get());
        for (const FileRecordPtr &record : category->tempContents())
            going += checked.count(record.get());
        expectedGone.push_back(going);
    }
    QCoreApplication::processEvents();

    // A 1 ms timer on the UI thread: each gap between its ticks is a time
    // the window could not react.
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    app.probe = &ticker;
    QElapsedTimer sinceTick;
    QElapsedTimer deletion;
    std::vector<double> gaps, idleGaps;
    gaps.reserve(20000);
    idleGaps.reserve(2000);
    // A second of the same timer with nothing to do first: the gaps the
    // machine itself makes, to read the deletion's against.
    bool idling = false;
    bool measuring = false;
    bool finished = false;
    double deleteMs = 0.0;
    double pressMs = 0.0;
    double pressCpuMs = 0.0;
    QEventLoop loop;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (idling)
            idleGaps.push_back(double(sinceTick.nsecsElapsed()) / 1e6);
        if (measuring) {
            gaps.push_back(double(sinceTick.nsecsElapsed()) / 1e6);
            if (app.trace && gaps.back() > 12.0)
                std::fprintf(stderr, "gap %.1f ms ending %.1f ms after the press; longest event in it %.1f ms (%s)\n",
                             gaps.back(), double(deletion.nsecsElapsed()) / 1e6, double(app.longestInGap) / 1e6,
                             app.longestInGapWhat.constData());
        }
        app.longestInGap = 0;
        app.longestInGapWhat = "none";
        sinceTick.restart();
        // The tick after the end closes the gap the end itself made.
        if (finished) {
            measuring = false;
            app.watching = false;
            loop.quit();
        }
    });
    QObject::connect(&application, &Application::cleanupFinished, [&] {
        deleteMs = double(deletion.nsecsElapsed()) / 1e6;
        finished = true;
    });
    ticker.start();
    QTimer::singleShot(200, [&] {
        idling = true;
        sinceTick.restart();
    });
    QTimer::singleShot(1200, [&] {
        idling = false;
        measuring = true;
        sinceTick.restart();
        deletion.start();
        const qint64 pressCpu = threadCpuNs();
        application.resultsView()->askToDelete(nullptr);
        pressMs = double(deletion.nsecsElapsed()) / 1e6;
        pressCpuMs = double(threadCpuNs() - pressCpu) / 1e6;
        app.watching = true; // from here on, what the UI thread does is upkeep
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    ticker.stop();

    // Exactly the checked files are gone, and every list lost exactly its
    // share of them.
    int stillThere = 0;
    for (const QByteArray &path : checkedPaths) {
        struct stat sb;
        if (::lstat(path.constData(), &sb) == 0)
            ++stillThere;
    }
    const qint64 filesAfter = filesOnDisk(root);
    bool ok = finished && stillThere == 0 && filesBefore - filesAfter == kChecked
              && expectedGone[CategoryTable::Other] == std::size_t(kChecked)
              && !application.window()->findChild<QMessageBox *>(QStringLiteral("failureSummary"));
    std::size_t otherShrank = 0;
    for (std::size_t type = 0; type < application.categories().size(); ++type) {
        const Category &category = *application.categories()[type];
        const std::size_t now = category.contents().size() + category.tempContents().size();
        if (sizesBefore[type] - now != expectedGone[type])
            ok = false;
        if (type == std::size_t(CategoryTable::Other))
            otherShrank = sizesBefore[type] - now;
    }

    // Every folder's size, and the total the results' header names, are what
    // is left on disk.
    const QHash<QByteArray, qint64> left = bytesOnDisk(root);
    bool sizesOk = application.resultList().totalOnDisk() == left.value(root, -1);
    std::size_t foldersSeen = 0;
    const Category &folders = *application.categories()[CategoryTable::Folders];
    for (const auto *records : {&folders.contents(), &folders.tempContents()}) {
        for (const FileRecordPtr &record : *records) {
            sizesOk = sizesOk && left.value(record->filePath(), -1) == record->fileSize();
            ++foldersSeen;
        }
    }
    sizesOk = sizesOk && foldersSeen + 1 == std::size_t(left.size());

    if (app.trace) {
        std::vector<std::pair<qint64, QByteArray>> ranked;
        for (auto it = app.shares.cbegin(); it != app.shares.cend(); ++it)
            ranked.emplace_back(it.value().ns, it.key() + " x" + QByteArray::number(it.value().count) + ", longest "
                                                   + QByteArray::number(double(it.value().maxNs) / 1e6, 'f', 1) + " ms");
        std::sort(ranked.rbegin(), ranked.rend());
        for (const auto &[ns, what] : ranked)
            std::fprintf(stderr, "%9.1f ms  %s\n", double(ns) / 1e6, what.constData());
    }
    const double upkeepMs = double(app.pollNs + app.finishNs + app.otherNs) / 1e6;
    const double buttonMs = double(app.buttonPaintNs) / 1e6;
    std::printf("records=%zu checked=%d delete_ms=%.1f press_ms=%.1f press_cpu_ms=%.1f upkeep_ms=%.1f upkeep_share=%.3f "
                "button_paint_ms=%.1f list_share=%.3f "
                "upkeep_cpu_ms=%.1f poll_ms=%.1f poll_cpu_ms=%.1f polls=%lld max_poll_ms=%.1f finish_ms=%.1f other_ui_ms=%.1f "
                "max_stall_ms=%.1f p99_gap_ms=%.1f ticks=%zu idle_max_gap_ms=%.1f idle_p99_gap_ms=%.1f files_gone=%lld list_shrank=%zu ok=%d "
                "sizes_ok=%d\n",
                listed.size(), kChecked, deleteMs, pressMs, pressCpuMs, upkeepMs, deleteMs > 0 ? upkeepMs / deleteMs : 0.0,
                buttonMs, deleteMs > 0 ? (upkeepMs - buttonMs) / deleteMs : 0.0,
                double(app.cpuNs) / 1e6,
                double(app.pollNs) / 1e6, double(app.pollCpuNs) / 1e6, static_cast<long long>(app.polls), double(app.maxPollNs) / 1e6,
                double(app.finishNs) / 1e6, double(app.otherNs) / 1e6,
                gaps.empty() ? 0.0 : *std::max_element(gaps.begin(), gaps.end()), percentile(gaps, 0.99), gaps.size(),
                idleGaps.empty() ? 0.0 : *std::max_element(idleGaps.begin(), idleGaps.end()),
                percentile(idleGaps, 0.99),
                static_cast<long long>(filesBefore - filesAfter), otherShrank, ok ? 1 : 0, sizesOk ? 1 : 0);
    return ok && sizesOk ? 0 : 1;
}
