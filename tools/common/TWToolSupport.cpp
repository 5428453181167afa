/*
 * Gives the command-line tools three helpers: a terminal-escaped form of names, a read-only load
 * of the user defaults into the shared TWStoreObject, and a scan of the folders named on the
 * command line. scanFolders first checks each folder given and reports a missing one or a
 * non-folder on standard error, setting exitStatus to 1. It then runs one TWScanJob over the
 * folders that passed, using the thresholds from the store that loadSettings reads into. It draws
 * throttled progress when standard error is a terminal and reports each failure the job returns in
 * the same way.
 */
#include "common/TWToolSupport.h"

#include "platform/FileOpFailure.h"
#include "platform/ItemStatus.h"
#include "platform/TWUserDefaults.h"
#include "settings/TWStoreObject.h"
#include "support/TWSafeText.h"

#include <QString>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace TWToolSupport {

std::string shown(QByteArrayView text)
{
    // Every name a tool prints goes through this, so a file name holding control characters cannot
    // move the cursor or change the terminal's state.
    return TWSafeText::escapedForTerminal(text).toStdString();
}

void loadSettings()
{
    TWUserDefaults defaults(TWUserDefaults::standardFilePath(), TWUserDefaults::Access::ReadOnly);
    TWStoreObject::readFrom(defaults);
}

TWScanResult scanFolders(const char *tool, const std::vector<QByteArray> &folders, const std::atomic<bool> &stop,
                         int &exitStatus)
{
    std::vector<QByteArray> readable;
    for (const QByteArray &root : folders) {
        const ItemStatus status = ItemStatus::ofPath(root);
        // Existence is decided by the path itself; a symlink is then judged by what it leads to,
        // so a link to a folder passes as a folder.
        const ItemStatus followed = status.isSymlink() ? ItemStatus::ofTarget(root) : status;
        const std::string name = shown(TWSafeText::elidedInTheMiddle(root));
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

    // Only the folders that passed the checks are scanned, so one mistyped folder still lets the
    // others scan.
    TWScanJob job(readable, TWStoreObject::store()->scanThresholds(), 0);
    const bool showProgress = ::isatty(STDERR_FILENO) == 1;
    auto lastShown = std::chrono::steady_clock::now();
    if (showProgress) {
        // The handler captures lastShown by reference; it is only called from job.run below, while
        // this frame is alive.
        job.setProgressHandler([&](double progress, quint64) {
            const auto now = std::chrono::steady_clock::now();
            // Redrawn at most every 100 ms, however often the job reports.
            if (now - lastShown < std::chrono::milliseconds(100))
                return;
            lastShown = now;
            std::fprintf(stderr, "\rScanning... %5.1f%%", progress * 100.0);
        });
    }
    TWScanResult result = job.run(stop);
    // A carriage return followed by erase-to-end-of-line wipes the progress line, so the failures
    // below start on a clean line.
    if (showProgress)
        std::fputs("\r\033[K", stderr);
    for (const FileOpResult &failure : result.failures) {
        std::fprintf(stderr, "%s: %s\n", tool, shown(failure.message.toLocal8Bit()).c_str());
        exitStatus = 1;
    }
    return result;
}

} // namespace TWToolSupport
