/*
 * Holds what the command-line tools share: terminal-escaped names, the settings read as the
 * application reads them, a folder scan and a content comparison for duplicates. loadSettings
 * opens the settings file strictly and read-only. On a problem it resets the shared record with
 * setStore(nullptr), after which store() supplies the defaults, and then either refuses (Act) or
 * warns and names those defaults (Look). scanFolders checks each folder, runs one ScanJob over
 * those that pass with the record's thresholds and exclusions, and reports excluded roots and
 * failures on standard error. compareContents runs a DuplicateSearch while a second thread draws
 * its progress.
 */
#include "common/ToolSupport.h"

#include "duplicates/DuplicateSearch.h"
#include "fileops/FileOpFailure.h"
#include "fileops/ItemStatus.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"
#include "support/SafeText.h"
#include "support/TextFormat.h"

#include <QString>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace tarnwick {

namespace ToolSupport {

std::string shown(QByteArrayView text)
{
    return SafeText::escapedForTerminal(text).toStdString();
}

namespace {

// The check the settings file runs on what it read: whatever SettingsRecord finds wrong with the
// value under kDefaultsKey becomes the file's readProblem(); an empty answer means it is usable.
QString archiveProblemOf(const QJsonObject &content)
{
    return SettingsRecord::archiveProblem(content.value(QLatin1String(SettingsRecord::kDefaultsKey)));
}

} // namespace

bool loadSettings(const char *tool, SettingsUse use)
{
    // ReadOnly: the tool never rewrites or moves the file, whatever it finds in it.
    SettingsFile file(SettingsFile::standardFilePath(), SettingsFile::Access::ReadOnly, archiveProblemOf);
    const QString problem = file.readProblem();
    // Only a file with no problem is read into the shared record.
    if (problem.isEmpty()) {
        SettingsRecord::readFrom(file);
        return true;
    }
    // A threshold read wrongly chooses what goes: a Large Files run on the
    // default 20 MB instead of the user's 100 MB deletes what should stay.
    SettingsRecord::setStore(nullptr);
    const std::string shownProblem = shown(problem.toLocal8Bit());
    // A run that acts gives up here, before any threshold has chosen an item, and the caller exits
    // with 2.
    if (use == SettingsUse::Act) {
        std::fprintf(stderr,
                     "%s: %s; nothing was done (correct the file, or move it aside to use the default "
                     "settings)\n",
                     tool, shownProblem.c_str());
        return false;
    }
    // Read after the reset, so these are the default thresholds the warning promises, not values
    // from the broken file.
    const ScanThresholds defaults = SettingsRecord::store()->scanThresholds();
    std::fprintf(stderr,
                 "%s: warning: %s; using the default settings instead (Large Files over %s, Small Files under %s, "
                 "Recent: added within %lld days, Old Files: over %lld days old)\n",
                 tool, shownProblem.c_str(), TextFormat::decimalSizeString(defaults.miniSize).toStdString().c_str(),
                 TextFormat::decimalSizeString(defaults.smallerSize).toStdString().c_str(),
                 static_cast<long long>(defaults.inDays), static_cast<long long>(defaults.outDays));
    return true;
}

SettingsFile settingsForTally()
{
    // KeepBroken keeps a file that fails the strict read exactly as it is, and per the header
    // every write to it then refuses.
    return SettingsFile(SettingsFile::standardFilePath(), SettingsFile::Access::KeepBroken, archiveProblemOf);
}

ScanResult scanFolders(const char *tool, const std::vector<QByteArray> &folders, const std::atomic<bool> &stop,
                       int &exitStatus, qint64 sortIndex)
{
    std::vector<QByteArray> readable;
    for (const QByteArray &root : folders) {
        const ItemStatus status = ItemStatus::ofPath(root);
        // The path's own status decides existence; a link is judged by its target, so a link to a
        // folder is scanned.
        const ItemStatus followed = status.isSymlink() ? ItemStatus::ofTarget(root) : status;
        const std::string name = shown(SafeText::elidedInTheMiddle(root));
        if (!status.ok()) {
            std::fprintf(stderr, "%s: %s: %s\n", tool, name.c_str(), std::strerror(status.error));
            exitStatus = 1;
        } else if (!followed.isFolder()) {
            std::fprintf(stderr, "%s: %s: not a folder\n", tool, name.c_str());
            exitStatus = 1;
        } else {
            readable.push_back(root);
        }
    }

    // sortIndex goes straight to ScanJob, which decides the order of the lists; 0 is the default.
    ScanJob job(readable, SettingsRecord::store()->scanThresholds(), sortIndex);
    // The exclusions come from the same shared record as the thresholds, so a tool skips what the
    // application skips.
    job.setExclusions(SettingsRecord::store()->exclusions());
    const bool showProgress = ::isatty(STDERR_FILENO) == 1;
    auto lastShown = std::chrono::steady_clock::now();
    if (showProgress) {
        // Redrawn at most every 100 ms; lastShown is captured by reference and lives until job.run
        // returns.
        job.setProgressHandler([&](double progress, quint64) {
            const auto now = std::chrono::steady_clock::now();
            if (now - lastShown < std::chrono::milliseconds(100))
                return;
            lastShown = now;
            std::fprintf(stderr, "\rScanning... %5.1f%%", progress * 100.0);
        });
    }
    // The stop flag is handed to the job, so a signal ends the scan early with what it found so
    // far.
    ScanResult result = job.run(stop);
    if (showProgress)
        std::fputs("\r\033[K", stderr);
    // Asked for, but never to be scanned: said, and no failure.
    for (const QByteArray &root : result.excludedRoots)
        std::fprintf(stderr, "%s: %s is excluded from scans\n", tool,
                     shown(SafeText::elidedInTheMiddle(root)).c_str());
    for (const FileOpResult &failure : result.failures) {
        std::fprintf(stderr, "%s: %s\n", tool, shown(failure.message.toLocal8Bit()).c_str());
        // Each failure sets exitStatus to 1 but does not end the scan's result; the caller still
        // gets every list.
        exitStatus = 1;
    }
    return result;
}

DuplicateGroups compareContents(const CategoryTable &table, const std::atomic<bool> &stop)
{
    DuplicateSearch search(table);
    // Tells the progress thread to end; it is set only once search.run has returned.
    std::atomic<bool> done{false};
    std::thread progress;
    if (::isatty(STDERR_FILENO) == 1)
        progress = std::thread([&] {
            // Polls the search's byte counters every 100 ms; while toRead is still 0 nothing is
            // drawn, which also keeps the division from being by zero.
            while (!done.load()) {
                const quint64 toRead = search.bytesToRead();
                if (toRead > 0)
                    std::fprintf(stderr, "\rComparing contents... %5.1f%%",
                                 100.0 * double(search.bytesRead()) / double(toRead));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    DuplicateGroups groups = search.run(stop);
    // Raised before the join, so the thread sees it within one 100 ms sleep and ends.
    done.store(true);
    if (progress.joinable()) {
        // Joined before the line is cleared, so no late redraw can follow the clear.
        progress.join();
        std::fputs("\r\033[K", stderr);
    }
    // Once stop is raised the groups found are dropped, so a caller never acts on an interrupted
    // comparison.
    return stop.load() ? DuplicateGroups() : std::move(groups);
}

} // namespace ToolSupport

} // namespace tarnwick
