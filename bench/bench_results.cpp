#include "results/ListOrder.h"
#include "results/NameRanks.h"
#include "results/ResultList.h"
#include "scan/ScanJob.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <vector>

using namespace tarnwick;

namespace {

constexpr int kRounds = 9;
constexpr std::size_t kSyntheticRecords = 100000;

double msOf(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// CPU time of every thread of the process: on a shared machine the steadier
// figure, and it shows what the second thread of a large ranking costs.
double processCpuMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Names as a Downloads folder has them. accents: how the few accented names
// are stored; "nfd" stores every name decomposed with accented capitals, the
// case where each name needs a folded copy; "cjk" names every file in Chinese.
QByteArray syntheticName(std::mt19937 &random, const char *flavour)
{
    const unsigned n = random() % 100000;
    const QByteArray number = QByteArray::number(n);
    const QByteArray day = "2025-" + QByteArray::number(1 + n % 12) + "-" + QByteArray::number(1 + n % 28);
    if (qstrcmp(flavour, "nfd") == 0) {
        static const char *const stems[] = {"U\xcc\x88" "bersicht ", "Re\xcc\x81sume\xcc\x81 ", "E\xcc\x81" "cole ",
                                            "Ma\xcc\x88rz Rechnung ", "Cafe\xcc\x81 Menu "};
        return stems[n % 5] + number + ".pdf";
    }
    if (qstrcmp(flavour, "cjk") == 0) {
        static const char *const stems[] = {"\xe6\x8a\xa5\xe5\x91\x8a", "\xe7\x85\xa7\xe7\x89\x87",
                                            "\xe5\x8f\x91\xe7\xa5\xa8", "\xe4\xbc\x9a\xe8\xae\xae\xe8\xae\xb0\xe5\xbd\x95"};
        return stems[n % 4] + number + (n % 3 ? ".pdf" : ".jpg");
    }
    switch (random() % 14) {
    case 0: case 1: case 2: return "IMG_2025" + number + "_" + QByteArray::number(n * 7 % 240000) + ".jpg";
    case 3: return "Screenshot " + day + " at 10." + QByteArray::number(n % 60) + ".png";
    case 4: return "invoice_" + number + (n % 2 ? " (1).pdf" : ".pdf");
    case 5: return "Report " + number + ".docx";
    case 6: return "project-" + number + ".tar.gz";
    case 7: return "VID_2025" + number + ".mp4";
    case 8: return "track" + QByteArray::number(n % 20) + " - Theme.mp3";
    case 9: return "data-" + day + ".csv";
    case 10: return "app_" + QByteArray::number(n % 9) + "." + QByteArray::number(n % 31) + "-1_amd64.deb";
    case 11: return n % 3 ? "r\xc3\xa9sum\xc3\xa9 " + number + ".odt" : "Re\xcc\x81sume\xcc\x81 " + number + ".odt";
    case 12: return "\xe5\xa0\xb1\xe5\x91\x8a\xe6\x9b\xb8" + number + ".pdf";
    default: return "\xc3\x9c" "bersicht " + number + ".xlsx";
    }
}

std::vector<FileRecordPtr> syntheticRecords(const char *flavour)
{
    std::mt19937 random(20251201);
    std::vector<FileRecordPtr> records;
    records.reserve(kSyntheticRecords);
    for (std::size_t i = 0; i < kSyntheticRecords; ++i) {
        FileRecordPtr f = FileRecord::create();
        f->setFilePath("/home/user/Downloads/" + syntheticName(random, flavour));
        f->setFileSize(static_cast<qint64>(random() % 5000000));
        records.push_back(std::move(f));
    }
    return records;
}

// Every record a scan of root placed, each once.
std::vector<FileRecordPtr> scannedRecords(const QByteArray &root)
{
    ScanJob job({root}, ScanThresholds{}, ScanJob::kAsPlaced);
    job.setSkippedReportPath(root);
    const std::atomic<bool> isStop{false};
    const ScanResult result = job.run(isStop);
    std::vector<FileRecordPtr> records;
    for (qint64 type = CategoryTable::Images; type <= CategoryTable::Other; ++type) {
        const auto &list = result.table->at(type).contents();
        records.insert(records.end(), list.begin(), list.end());
    }
    return records;
}

// One category holding every record, shown, and timed the way a user works
// it: a first keystroke over the whole list, a second that narrows, a
// backspace that widens, clearing the field, and the switches to each sort.
void run(const char *source, std::vector<FileRecordPtr> records)
{
    const std::size_t count = records.size();
    auto table = std::make_shared<CategoryTable>();
    Category &category = table->at(CategoryTable::Other);
    category.contents() = std::move(records);
    // As the application's scan ends, on its worker: the names ranked in
    // natural order, the list sorted by name.
    const double arrange = msOf([&] { ListOrder::arrangeTable(*table, SortKey::PerCategory{}); });
    ResultList results;
    results.setTable(table, SortKey::PerCategory{});
    results.selectCategory(CategoryTable::Other);

    // The first search learns the names; the first clear puts the records in
    // name order again, ranking the table's names once.
    const double firstSearch = msOf([&] { results.beginSearch(QStringLiteral("r")); });
    const std::size_t listBytes
        = (category.contents().capacity() + category.tempContents().capacity()) * sizeof(FileRecordPtr);
    const std::size_t matches = category.contents().size();
    const double firstClear = msOf([&] { results.beginSearch(QString()); });
    // The natural order of every name: a collation key each, sorted once.
    const double cpuBefore = processCpuMs();
    const double naturalRank = msOf([&] { NameRanks::rankTable(*table); });
    const double naturalRankCpu = processCpuMs() - cpuBefore;

    std::vector<double> search, narrow, widen, clear, toSize, toName, toAdded, toUsed, toKind;
    for (int round = 0; round < kRounds; ++round) {
        search.push_back(msOf([&] { results.beginSearch(QStringLiteral("r")); }));
        narrow.push_back(msOf([&] { results.beginSearch(QStringLiteral("re")); }));
        widen.push_back(msOf([&] { results.beginSearch(QStringLiteral("r")); }));
        clear.push_back(msOf([&] { results.beginSearch(QString()); }));
        toSize.push_back(msOf([&] { results.setSortIndex(SortKey::Size); }));
        toAdded.push_back(msOf([&] { results.setSortIndex(SortKey::DateAdded); }));
        toUsed.push_back(msOf([&] { results.setSortIndex(SortKey::LastUsed); }));
        toKind.push_back(msOf([&] { results.setSortIndex(SortKey::Kind); }));
        toName.push_back(msOf([&] { results.setSortIndex(SortKey::Name); }));
    }
    std::printf("source=%s records=%zu matches_r=%zu arrange_ms=%.2f natural_rank_ms=%.2f natural_rank_cpu_ms=%.2f first_search_ms=%.2f "
                "first_clear_ms=%.2f search_ms=%.2f search_narrow_ms=%.2f search_widen_ms=%.2f clear_ms=%.2f "
                "sort_size_ms=%.2f sort_added_ms=%.2f sort_used_ms=%.2f sort_kind_ms=%.2f sort_name_ms=%.2f "
                "index_bytes_per_record=%.2f lists_bytes_per_record=%.1f\n",
                source, count, matches, arrange, naturalRank, naturalRankCpu, firstSearch, firstClear, median(search), median(narrow),
                median(widen), median(clear), median(toSize), median(toAdded), median(toUsed), median(toKind),
                median(toName), static_cast<double>(results.searchBytes()) / static_cast<double>(count),
                static_cast<double>(listBytes) / static_cast<double>(count));
    std::fflush(stdout);
}

// Duplicates of about 100,000 copies in groups of two to four, every copy
// also in Other: the groups put in (kept to the listed records, filled,
// sorted by date added), the switches to each sort, Keep One, and a removal
// of a thousand copies, which leaves some copies alone.
void runDuplicates(std::vector<FileRecordPtr> records)
{
    std::mt19937 random(20261213);
    const QDateTime base(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    std::vector<DuplicateGroup> groups;
    for (std::size_t i = 0; i < records.size();) {
        DuplicateGroup group;
        group.size = records[i]->fileSize();
        group.digest = QByteArray::number(qulonglong(groups.size())).leftJustified(32, '.');
        const std::size_t copies = std::min<std::size_t>(2 + random() % 3, records.size() - i);
        for (std::size_t c = 0; c < copies; ++c, ++i) {
            records[i]->setCreateTime(base.addSecs(qint64(random() % 30000000)));
            records[i]->setLastAccessTime(base.addSecs(qint64(random() % 30000000)));
            group.copies.push_back({records[i], qint64(random()), 0});
        }
        groups.push_back(std::move(group));
    }
    auto table = std::make_shared<CategoryTable>();
    table->at(CategoryTable::Other).contents() = records;
    ListOrder::arrangeTable(*table, SortKey::defaults());
    ResultList results;
    results.setTable(table, SortKey::defaults());
    results.selectCategory(CategoryTable::Duplicates);
    auto found = std::make_shared<DuplicateGroups>(std::move(groups));
    const std::size_t groupCount = found->groups().size();
    const double put = msOf([&] { results.setDuplicates(found); });
    std::vector<double> toSize, toName, toAdded, toUsed, toKind, keepOne;
    for (int round = 0; round < kRounds; ++round) {
        toSize.push_back(msOf([&] { results.setSortIndex(SortKey::Size); }));
        toAdded.push_back(msOf([&] { results.setSortIndex(SortKey::DateAdded); }));
        toUsed.push_back(msOf([&] { results.setSortIndex(SortKey::LastUsed); }));
        toKind.push_back(msOf([&] { results.setSortIndex(SortKey::Kind); }));
        toName.push_back(msOf([&] { results.setSortIndex(SortKey::Name); }));
        keepOne.push_back(msOf([&] { results.keepOneInEachGroup(DuplicateGroups::Keep::ShortestName); }));
    }
    std::vector<FileRecord *> gone;
    for (std::size_t i = 0; i < records.size(); i += records.size() / 1000)
        gone.push_back(records[i].get());
    const double remove = msOf([&] { results.removeRecords(gone); });
    std::printf("source=duplicates copies=%zu groups=%zu set_duplicates_ms=%.2f sort_size_ms=%.2f sort_added_ms=%.2f "
                "sort_used_ms=%.2f sort_kind_ms=%.2f sort_name_ms=%.2f keep_one_ms=%.2f remove_1000_ms=%.2f "
                "groups_after=%zu\n",
                records.size(), groupCount, put, median(toSize), median(toAdded), median(toUsed), median(toKind),
                median(toName), median(keepOne), remove, results.duplicates()->groups().size());
    std::fflush(stdout);
}

} // namespace

// Times the data side of the results view over one category of about
// 100,000 records: the natural ranking of the names and the first sort, as a
// scan's worker does them, a search keystroke, clearing it, switching to each
// sort, and the bytes the name search keeps per record. Medians of nine rounds, after
// a first search that also learns the names.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QByteArray root("/tmp/tarnwick-bench-tree");
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fputs("usage: bench_results [FOLDER]   (default /tmp/tarnwick-bench-tree)\n", stderr);
        return 2;
    }
    if (argc == 2)
        root = QByteArray(argv[1]);

    if (QFileInfo(QFile::decodeName(root)).isDir())
        run("tree", scannedRecords(root));
    else
        std::fprintf(stderr, "no tree at %s (bench/generate_tree.py makes it); synthetic names only\n",
                     root.constData());
    for (const char *flavour : {"downloads", "nfd", "cjk"})
        run(flavour, syntheticRecords(flavour));
    runDuplicates(syntheticRecords("downloads"));
    return 0;
}
