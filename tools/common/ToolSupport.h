#pragma once

#include "duplicates/DuplicateGroups.h"
#include "scan/ScanJob.h"
#include "settings/SettingsFile.h"

#include <QByteArray>
#include <QByteArrayView>

#include <atomic>
#include <string>
#include <vector>

namespace tarnwick {

// What the command-line tools share: names written safely to a terminal, the
// settings read as the application reads them, and a scan of the folders
// given on the command line with its messages and progress on standard error.
namespace ToolSupport {

// text as it may be written to a terminal: control characters spelled out.
std::string shown(QByteArrayView text);

// How a tool depends on the settings: Act when it changes the disk (its
// thresholds choose what goes, and its tally is written), Look when it only
// reports (a scan, a dry run).
enum class SettingsUse { Act, Look };

// The settings as the application reads them, read strictly and without
// touching the file: a broken file is the application's to move aside, not a
// tool's. When the file exists but cannot be read or holds an invalid value,
// the problem goes to standard error after "tool: " and the shared record
// keeps the defaults; Act then answers false (nothing must be done), Look
// names the defaults used instead and answers true.
bool loadSettings(const char *tool, SettingsUse use);

// The settings file as a tool that writes the tally opens it: a file it
// cannot read strictly is kept as it is and every write refuses.
SettingsFile settingsForTally();

// Scans the folders exactly as the application does, with the settings
// loaded. Every folder is checked first, so a typo is reported at once and the
// rest still scan; a link names the folder it leads to. Each problem goes to
// standard error after "tool: " and sets exitStatus to 1; while it runs, the
// progress shows on standard error when that is a terminal. The settings'
// exclusions hold: a folder that is excluded is named as such on standard
// error and not scanned, which is no problem of the exit status. The lists
// come in sortIndex's order (ScanJob's), by name unless told otherwise.
ScanResult scanFolders(const char *tool, const std::vector<QByteArray> &folders, const std::atomic<bool> &stop,
                       int &exitStatus, qint64 sortIndex = 0);

// The copies among the table's files, as the application finds them (the
// user's digest cache included), the progress on standard error when that
// is a terminal; no groups once stop is raised.
DuplicateGroups compareContents(const CategoryTable &table, const std::atomic<bool> &stop);

} // namespace ToolSupport

} // namespace tarnwick
