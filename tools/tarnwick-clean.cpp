// tarnwick-clean: deletes, trashes or moves what Tarnwick lists, from the command line
// or a timer, with the application's safety checks and tally.

#include "cleanup/CleanupJob.h"
#include "cleanup/CleanupPlan.h"
#include "cleanup/RunLog.h"
#include "cleanup/RunRestore.h"
#include "cleanup/ScanRoots.h"
#include "common/AutoClean.h"
#include "common/ToolSupport.h"
#include "desktop/DesktopNotifications.h"
#include "duplicates/DuplicateGroups.h"
#include "fileops/FileOpFailure.h"
#include "fileops/ItemStatus.h"
#include "fileops/PathNames.h"
#include "fileops/ProcessLimits.h"
#include "scan/CategoryTable.h"
#include "scan/ScanJob.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"
#include "support/SafeText.h"
#include "support/Saturating.h"
#include "support/TextFormat.h"
#include "support/Translations.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace tarnwick;

namespace {

using ToolSupport::shown;

// Printed whole to standard output by -h or --help; parseArguments answers 0 at the point --help
// is met, so an earlier bad option is reported instead.
const char kUsage[] =
    "Usage: tarnwick-clean (--delete | --trash | --move-to DIR) [--dry-run] [--yes]\n"
    "                      (--category KEY... [--keep WHICH] FOLDER... | --plan FILE)\n"
    "       tarnwick-clean --restore RUN\n"
    "       tarnwick-clean --auto [--dry-run]\n"
    "\n"
    "Deletes, trashes or moves items as Tarnwick does: each only while it is still\n"
    "the item the scan saw, reached from its scanned folder without following a\n"
    "link or entering another file system: the same device and inode, and the same\n"
    "birth time, or where the file system keeps none, the same change time (a new\n"
    "file that got the old one's inode number is never taken for it).\n"
    "\n"
    "  --delete        delete the items for good\n"
    "  --trash         move them to the desktop's Trash, from where they can be put\n"
    "                  back; an item whose file system has no usable Trash stays\n"
    "  --move-to DIR   move them into the existing folder DIR; to another file\n"
    "                  system they are copied with their mode, times, owner (as\n"
    "                  root), extended attributes and ACLs, hard links as links,\n"
    "                  and an item whose copy would lose any of it stays\n"
    "  --category KEY  scan each FOLDER as tarnwick-scan does (same settings) and\n"
    "                  take the items of one list: its \"key\" in tarnwick-scan --json\n"
    "                  in any case (\"Old Files\", \"images\") or its \"type\" (0-11),\n"
    "                  or \"Duplicates\" (12) with --keep; repeat it for more lists\n"
    "  --keep WHICH    with --category Duplicates: compare the contents of the\n"
    "                  files scanned (as tarnwick-scan --duplicates does) and take\n"
    "                  every copy of each content but one: the \"newest\", the\n"
    "                  \"oldest\" (by date added) or the one with the \"shortest\"\n"
    "                  name (report.pdf over report (1).pdf). A copy is deleted or\n"
    "                  trashed only while it is unchanged since the comparison and\n"
    "                  another copy still stands unchanged: the last copy of a\n"
    "                  content is never taken, whichever lists asked for it\n"
    "  --plan FILE     take the items of a tarnwick-scan --json report, edited down\n"
    "                  to what should go if you like; FILE \"-\" is standard input.\n"
    "                  FILE must be a regular file of at most 1 GiB (standard input\n"
    "                  is read up to that much)\n"
    "  --dry-run       only print what would be done, checking each item as a real\n"
    "                  run would: one changed since the scan or already gone is\n"
    "                  listed as such\n"
    "  --yes           do it without asking\n"
    "  --restore RUN   put back what the run RUN trashed or moved (its id, or\n"
    "                  \"last\" for the newest run)\n"
    "  --auto          clean up as Tarnwick's preferences say (\"Clean up\n"
    "                  automatically\"): what its systemd user timer runs\n"
    "  -h, --help      show this help\n"
    "\n"
    "An item in two lists, or written two ways (\"/d//a\", \"/d/./a/\"), is handled\n"
    "once, and an item inside a listed folder goes with the folder. A folder with\n"
    "another file system mounted inside it is never moved nor trashed, and none\n"
    "goes inside itself. Without --yes the items are listed with their sizes as\n"
    "scanned and the question is asked on the terminal; without a terminal nothing\n"
    "is done. A plan item is left alone when it is under none of the report's\n"
    "roots, has no device and inode, has a relative path or \"..\" in it, or has no\n"
    "\"changeTimeNs\" (a report of an older tarnwick-scan: scan again);\n"
    "\"birthTimeNs\" and \"changeTimeNs\" are strings of decimal digits (ns since\n"
    "the epoch), so jq and editors keep them exact. A report with a relative root\n"
    "is refused as a whole. A folder is also left alone when the report has no\n"
    "\"scannedAtNs\" (when the scan started) at its top. An item changed since the\n"
    "scan is left alone and reported; one no longer there is reported as already\n"
    "gone. Deleting a folder removes only what the scan could have seen: what was\n"
    "made, written, renamed in or changed inside it since the scan started stays,\n"
    "with the folders that lead to it, and is reported; only what went is credited.\n"
    "\n"
    "What Tarnwick's settings exclude (folders, name patterns, and always the\n"
    "files of downloads still running: *.part, *.crdownload, ...) is never\n"
    "touched: --category scans without it, a plan item that is excluded, or lies\n"
    "in an excluded folder, is refused and left alone, deleting a folder leaves\n"
    "what is excluded inside it where it is (with the folders that lead to it,\n"
    "reported as not wholly removed), and a folder holding anything excluded is\n"
    "neither trashed nor moved.\n"
    "\n"
    "What a deletion actually freed is added to Tarnwick's tally of freed space\n"
    "(tarnwick/defaults.json in the XDG config folder) and shown in the summary:\n"
    "the blocks of each file whose last link went and of each folder removed, so a\n"
    "file with a hard link elsewhere or an item already gone adds nothing. The\n"
    "question before states the sizes the scan saw. A move adds nothing, nor does\n"
    "the Trash (the space is freed only when the Trash is emptied). When that file\n"
    "exists but cannot be read, is not valid JSON or holds a value of the wrong\n"
    "type or out of its range, nothing is done (exit status 2) and the file is\n"
    "left as it is; a dry run warns and shows what the default settings would\n"
    "choose. Ctrl-C or SIGTERM stops after the item in hand and still records\n"
    "what was done; a second one ends the program at once.\n"
    "\n"
    "Every run that trashes or moves (not a dry run) writes a record of where\n"
    "each item went, in tarnwick/runs/ in the XDG state folder (the newest 100\n"
    "are kept), and prints its id. --restore puts each item back where it was,\n"
    "never over an item at its place now (that one stays, and so does the item),\n"
    "and only while it is the item the run put there; folders on its way that\n"
    "went since are made again. A second --restore of a run tries only what did\n"
    "not come back. Deletions write no record: they cannot be undone.\n"
    "\n"
    "--auto reads the rule from the settings and does nothing while it is off. It\n"
    "scans only the Downloads folder and the folders granted to Tarnwick that the\n"
    "rule names (any other is named and left alone), takes the lists it chose\n"
    "(Old Files; Large Files older than its days; Empty Folders) and trashes them,\n"
    "moves them into year/month folders of its folder, or deletes them for good\n"
    "only when the rule says so. Two automatic runs never overlap: a second one\n"
    "says so and does nothing. A run that did something is recorded as any other\n"
    "and shown in a desktop notification with \"Undo\" (put it back) and \"Show\"\n"
    "(open Tarnwick's Recent Clean-ups); the program waits for either up to an\n"
    "hour, or until the notification is closed. With nothing to do it stays\n"
    "silent. --auto --dry-run prints what it would do.\n"
    "\n"
    "Names in messages show control characters as \\xNN.\n"
    "\n"
    "Exit status: 0 all done; 1 something was not done (it failed, was refused,\n"
    "changed since the scan or stopped, a folder could not be read, the answer was\n"
    "no) or the tally could not be written; 2 bad usage, unreadable settings, or a\n"
    "plan that cannot be read (not a regular file, larger than 1 GiB, not a\n"
    "report). --restore: 0 every item is back; 1 something could not be put back\n"
    "(each one is named); 2 no such run.\n";

// Raised by SIGINT and SIGTERM; the handler may do nothing but this store.
std::atomic<bool> g_stop{false};
// The signal handler may touch nothing but a lock-free atomic; this fails the build where
// atomic<bool> would need a lock.
static_assert(std::atomic<bool>::is_always_lock_free);

// Relaxed order is enough: the flag is only polled, and no other data is published along with it.
extern "C" void raiseStop(int)
{
    g_stop.store(true, std::memory_order_relaxed);
}

// Called twice in a manual run's path only once it matters: main installs it after parsing and
// plan reading, and restoreRun before its restore.
void installStopHandlers()
{
    // Zero-initialised, so every sigaction field not set below starts clear.
    struct sigaction action = {};
    action.sa_handler = raiseStop;
    sigemptyset(&action.sa_mask);
    // Restarting keeps the file operations clear of EINTR; the question waits
    // in poll(), which a signal always wakes. The first signal only asks for
    // a stop, so a second must still be able to end a long removal.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

std::string sizeText(qint64 bytes)
{
    return TextFormat::decimalSizeString(bytes).toStdString();
}

std::string countText(std::size_t count)
{
    // Singular only for exactly one: 0 gives "0 items", 1 gives "1 item", 2 gives "2 items".
    return std::to_string(count) + (count == 1 ? " item" : " items");
}

// What the command line asked for. parseArguments fills it; for --auto, prepareAutomaticRun later
// fills folders, lists, action and yes from the rule.
struct Options
{
    // --delete. A manual run must set exactly one of remove, move and trash.
    bool remove = false;
    bool move = false;
    bool trash = false;
    // As given on the command line; main resolves it separately before it is used.
    QByteArray destination;
    bool dryRun = false;
    bool yes = false;
    // categories rejects a list named twice; categoryOrder keeps the first-given order, in which
    // the lists are taken and later named in the run record.
    std::set<qint64> categories;
    std::vector<qint64> categoryOrder;
    bool planGiven = false;
    QByteArray planFile;
    // Every word that is not an option, and everything after "--".
    std::vector<QByteArray> folders;
    // Non-empty only with --restore, which excludes every other action.
    QByteArray restoreRun;
    bool autoRun = false;
    // Set only by --keep; parseArguments requires it exactly when Duplicates is among the
    // categories.
    std::optional<DuplicateGroups::Keep> keep;
};

// Exact, case-sensitive names; anything else is nullopt, which the caller reports with the name it
// got.
std::optional<DuplicateGroups::Keep> keepNamed(const QByteArray &name)
{
    if (name == "newest")
        return DuplicateGroups::Keep::Newest;
    if (name == "oldest")
        return DuplicateGroups::Keep::Oldest;
    if (name == "shortest")
        return DuplicateGroups::Keep::ShortestName;
    return std::nullopt;
}

// Always answers 2, the exit status for bad usage, so each caller can return it directly.
int usageError(const std::string &message)
{
    std::fprintf(stderr, "tarnwick-clean: %s\nTry 'tarnwick-clean --help'.\n", message.c_str());
    return 2;
}

// A list by its key in any case, or by its type number.
std::optional<qint64> categoryNamed(const QByteArray &name)
{
    // A string that parses as an integer is always a type number and never a key; outside 0 to
    // Count-1 it is refused rather than looked up by name.
    bool isNumber = false;
    const int number = name.toInt(&isNumber);
    if (isNumber)
        return number >= 0 && number < CategoryTable::Count ? std::optional<qint64>(number) : std::nullopt;
    // Surrounding whitespace and case are ignored, so "old files" matches the key "Old Files".
    const QString wanted = QString::fromUtf8(name).trimmed();
    for (qint64 type = 0; type < CategoryTable::Count; ++type)
        if (wanted.compare(QLatin1String(CategoryTable::titleKey(type)), Qt::CaseInsensitive) == 0)
            return type;
    return std::nullopt;
}

std::string knownKeys()
{
    std::string keys;
    for (qint64 type = 0; type < CategoryTable::Count; ++type)
        keys += (type ? ", \"" : "\"") + std::string(CategoryTable::titleKey(type)) + '"';
    return keys;
}

// Answers an exit status to end with (0 after --help, 2 on bad usage) or -1 when the program
// should go on; the checks after the loop only enforce which options may be combined.
int parseArguments(int argc, char *argv[], Options &options)
{
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        // After "--", a word without a leading dash, or a lone "-" is taken as a folder to scan.
        if (optionsEnded || !arg.startsWith('-') || arg == "-") {
            options.folders.push_back(arg);
            continue;
        }
        // "--name value" and "--name=value" alike.
        const qsizetype equals = arg.indexOf('=');
        // Only a long option splits at '=', and only when '=' is past the first character; "-h=x"
        // stays whole and is an unknown option.
        const QByteArray name = arg.startsWith("--") && equals > 0 ? arg.left(equals) : arg;
        const bool takesValue = name == "--category" || name == "--move-to" || name == "--plan" || name == "--restore"
                                || name == "--keep";
        const bool isFlag = name == "--" || name == "-h" || name == "--help" || name == "--delete" || name == "--trash"
                            || name == "--dry-run" || name == "--yes" || name == "--auto";
        if (!takesValue && !isFlag)
            return usageError("unknown option '" + shown(arg) + "'");
        QByteArray value;
        if (takesValue) {
            // An inline value wins; otherwise the next argument is consumed even when it starts
            // with a dash, so "--plan --yes" names a plan file "--yes".
            if (name.size() < arg.size())
                value = arg.mid(equals + 1);
            else if (i + 1 < argc)
                value = argv[++i];
            else
                return usageError("option '" + name.toStdString() + "' needs a value");
        } else if (name.size() < arg.size()) {
            // "--yes=1" or "--delete=x" is refused rather than its value being ignored.
            return usageError("option '" + shown(name) + "' takes no value");
        }

        // Flags compare the whole arg, which for a flag the check above has made equal to name.
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--delete") {
            options.remove = true;
        } else if (arg == "--trash") {
            options.trash = true;
        } else if (arg == "--dry-run") {
            options.dryRun = true;
        } else if (arg == "--yes") {
            options.yes = true;
        } else if (arg == "--auto") {
            options.autoRun = true;
        } else if (name == "--move-to") {
            // A second --move-to, --plan or --keep is an error, so a later value never silently
            // replaces the first.
            if (options.move)
                return usageError("--move-to given twice");
            if (value.isEmpty())
                return usageError("--move-to needs a folder");
            options.move = true;
            options.destination = value;
        } else if (name == "--plan") {
            if (options.planGiven)
                return usageError("--plan given twice");
            if (value.isEmpty())
                return usageError("--plan needs a file");
            options.planGiven = true;
            options.planFile = value;
        } else if (name == "--keep") {
            if (options.keep)
                return usageError("--keep given twice");
            options.keep = keepNamed(value);
            if (!options.keep)
                return usageError("--keep takes newest, oldest or shortest, not '" + shown(value) + "'");
        } else if (name == "--restore") {
            // An empty id and a second --restore fail with the same message.
            if (value.isEmpty() || !options.restoreRun.isEmpty())
                return usageError("--restore needs one run id, or \"last\"");
            options.restoreRun = value;
        } else if (name == "--category") {
            const std::optional<qint64> type = categoryNamed(value);
            if (!type)
                return usageError("unknown category '" + shown(value) + "'; the keys are " + knownKeys()
                                  + ", or the numbers 0 to " + std::to_string(CategoryTable::Count - 1));
            // A list named twice, by key or by number, is kept once, at its first position.
            if (options.categories.insert(*type).second)
                options.categoryOrder.push_back(*type);
        }
    }
    // --restore refuses every action, list, folder, --dry-run and --keep; --yes and --auto are not
    // checked here, and main handles the restore before any automatic run.
    if (!options.restoreRun.isEmpty()) {
        if (options.remove || options.move || options.trash || options.planGiven || !options.categories.empty()
            || !options.folders.empty() || options.dryRun || options.keep)
            return usageError("--restore takes no other action, list or folder");
        return -1;
    }
    // --auto may still take --dry-run and --yes; its action, lists and folders come from the
    // settings in prepareAutomaticRun.
    if (options.autoRun) {
        if (options.remove || options.move || options.trash || options.planGiven || !options.categories.empty()
            || !options.folders.empty() || options.keep)
            return usageError("--auto takes its action, lists and folders from the settings");
        return -1;
    }
    // Each action counts as 0 or 1, so giving none and giving two both fail.
    if (int(options.remove) + int(options.move) + int(options.trash) != 1)
        return usageError("give one of --delete, --trash and --move-to");
    // True when both or neither are given: exactly one source of items is allowed.
    if (options.planGiven == !options.categories.empty())
        return usageError("give --category with folders, or --plan");
    if (!options.categories.empty() && options.folders.empty())
        return usageError("--category needs at least one folder to scan");
    // Duplicates has no list of its own to take; without a kept copy it would have nothing to
    // choose by.
    if (options.categories.count(CategoryTable::Duplicates) != 0 && !options.keep)
        return usageError("--category Duplicates needs --keep newest, oldest or shortest: which copy stays");
    if (options.keep && options.categories.count(CategoryTable::Duplicates) == 0)
        return usageError("--keep goes with --category Duplicates");
    if (options.planGiven && !options.folders.empty())
        return usageError("--plan takes no folders: the report names them");
    // -1: the options are consistent and main goes on.
    return -1;
}

// A plan larger than this is refused: reading it whole into a JSON document
// takes several times its size in memory.
constexpr qint64 kPlanLimit = qint64(1) << 30;

// Up to limit bytes of fd; false with errno set on a read error, or with
// EFBIG when there is more.
bool readUpTo(int fd, qint64 limit, QByteArray &out)
{
    // 64 KiB per read, on the stack.
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // EINTR is retried; any other error is left in errno for the caller.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        // Checked before appending, so out never passes limit: with a limit of 1 GiB, exactly 1
        // GiB is accepted, and a read that would make it one byte more fails with EFBIG.
        if (out.size() + n > limit) {
            errno = EFBIG;
            return false;
        }
        out.append(buffer, n);
    }
}

// The items of a report, or the exit status when it cannot be used.
int readPlan(const QByteArray &file, CleanupPlan &plan)
{
    const bool fromStdin = file == "-";
    const std::string name = fromStdin ? std::string("standard input") : shown(SafeText::elidedInTheMiddle(file));
    // Every refusal names the plan and answers 2, the exit status for a plan that cannot be used.
    const auto refuse = [&name](const std::string &why) {
        std::fprintf(stderr, "tarnwick-clean: %s: %s\n", name.c_str(), why.c_str());
        return 2;
    };
    // Non-blocking open, so a FIFO or a device answers at once; only a
    // regular file is read.
    const int fd = fromStdin ? STDIN_FILENO
                             : ::open(file.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return refuse(std::strerror(errno));
    QByteArray json;
    // Standard input may be a pipe, read up to the limit; a file given by
    // name must be a regular file, so /dev/zero or a FIFO is never read.
    struct stat sb = {};
    // errno is saved at once, since later calls may overwrite it.
    const int statError = ::fstat(fd, &sb) == 0 ? 0 : errno;
    const bool regular = statError == 0 && S_ISREG(sb.st_mode);
    const char *why = nullptr;
    // The size check also applies to standard input when it is a redirected regular file; a pipe's
    // size is unknown, so readUpTo enforces the limit while reading.
    if (regular && sb.st_size > kPlanLimit)
        why = "larger than 1 GiB, the most a plan may be";
    else if (!fromStdin && statError)
        why = std::strerror(statError);
    else if (!fromStdin && S_ISDIR(sb.st_mode))
        why = std::strerror(EISDIR);
    else if (!fromStdin && !regular)
        why = "not a regular file (give a file, or - for standard input)";
    if (why) {
        // Standard input is never closed here; only a descriptor this function opened.
        if (!fromStdin)
            ::close(fd);
        return refuse(why);
    }
    // Reserving the stated size avoids repeated growth; readUpTo still stops at the limit if the
    // file grew since fstat.
    if (regular)
        json.reserve(qsizetype(sb.st_size));
    const bool read = readUpTo(fd, kPlanLimit, json);
    // Copied before close() can change errno.
    const int error = errno;
    if (!fromStdin)
        ::close(fd);
    if (!read)
        return refuse(error == EFBIG ? std::string("larger than 1 GiB, the most a plan may be") : std::strerror(error));
    // A plan that cannot be parsed is refused as a whole with 2; single items it refuses are kept
    // in plan.refused for main to name.
    plan = CleanupPlan::fromJson(json);
    if (!plan.ok())
        return refuse(shown(plan.error.toUtf8()));
    // -1: the plan is usable and main goes on.
    return -1;
}

// One reason per Refusal value, printed after the item's path in main's "left alone" line.
const char *refusalText(CleanupPlan::Refusal reason)
{
    switch (reason) {
    case CleanupPlan::Refusal::OutsideRoots:
        return "not inside a folder the report scanned";
    case CleanupPlan::Refusal::NoIdentity:
        return "no device and inode to recognise it by";
    case CleanupPlan::Refusal::BadPath:
        return "not a path below its scanned folder (\"..\" in it)";
    case CleanupPlan::Refusal::NotAbsolute:
        return "not an absolute path";
    case CleanupPlan::Refusal::BadTime:
        return "\"birthTimeNs\" or \"changeTimeNs\" is not a string of decimal digits";
    case CleanupPlan::Refusal::OlderReport:
        return "no \"changeTimeNs\" to recognise it by: made by an older tarnwick-scan, scan again";
    case CleanupPlan::Refusal::NoScanTime:
        return "a folder, and the report has no \"scannedAtNs\" to tell what came into it since: "
               "made by an older tarnwick-scan, scan again";
    }
    // Reached only for a value outside the enum's named cases.
    return "";
}

// Scans the folders as tarnwick-scan does and takes the items of the lists
// asked for; exitStatus becomes 1 when a folder could not be read.
std::vector<CleanupItem> scannedItems(const Options &options, int &exitStatus, std::vector<QByteArray> &scanned,
                                      const AutoCleanRule *rule)
{
    // Taken once, before the scan, so every record the rule judges is measured against the same
    // moment.
    const QDateTime now = QDateTime::currentDateTime();
    // The scan is given g_stop, so a signal ends it early; main then stops before anything
    // changes.
    const ScanResult result = ToolSupport::scanFolders("tarnwick-clean", options.folders, g_stop, exitStatus);
    // The scan's roots are handed back for the run record.
    scanned = result.roots;
    std::vector<CleanupItem> items;
    const ScanRoots roots(result.roots);
    // Contents are compared only when --keep was given; otherwise groups is empty.
    const DuplicateGroups groups = options.keep ? ToolSupport::compareContents(*result.table, g_stop) : DuplicateGroups();
    for (const qint64 type : options.categoryOrder) {
        // A list as it is; Duplicates, which no scan fills, from the groups.
        const std::vector<FileRecordPtr> *records = &result.table->at(type).contents();
        std::vector<FileRecordPtr> copiesToTake;
        if (type == CategoryTable::Duplicates) {
            for (const DuplicateGroup &group : groups.groups()) {
                // keptCopy answers the index of the copy that stays and every other copy goes: in
                // a group of three whose kept copy is at index 1, copies 0 and 2 are taken.
                const std::size_t kept = DuplicateGroups::keptCopy(group, *options.keep);
                for (std::size_t i = 0; i < group.copies.size(); ++i)
                    if (i != kept)
                        copiesToTake.push_back(group.copies[i].record);
            }
            records = &copiesToTake;
            const char *which = *options.keep == DuplicateGroups::Keep::Newest   ? "newest"
                                : *options.keep == DuplicateGroups::Keep::Oldest ? "oldest"
                                                                                 : "shortest-named";
            const std::size_t count = groups.groups().size();
            if (count == 1)
                std::printf("Duplicates: 1 content found more than once keeps its %s copy.\n", which);
            else if (count > 1)
                std::printf("Duplicates: %zu contents found more than once each keep their %s copy.\n", count, which);
        }
        for (const FileRecordPtr &record : *records) {
            // An automatic run also applies the rule's own test to each record, such as Large
            // Files only past its days; a manual run takes the whole list.
            if (rule && !AutoClean::takes(*rule, type, *record, now))
                continue;
            items.push_back(CleanupJob::itemOf(*record, roots));
            // Each item carries when its scan started, used later to tell what came into a folder
            // since.
            items.back().item.scanStartNs = result.startedAtNs;
            // Whichever list took it, a copy of a content never goes as its last.
            items.back().copyGuard = groups.guardFor(*record);
        }
    }
    return items;
}

// Leaves out the items the settings exclude, each named on standard error;
// answers 1 when there was one, else 0. The job refuses them as well: this
// keeps them out of the list, the question and the dry run.
int leaveExcludedOut(std::vector<CleanupItem> &items, const Exclusions &exclusions)
{
    // One excluded item is enough to make the answer 1, though the rest still go on.
    int status = 0;
    // erase_if keeps the items that stay in their order.
    std::erase_if(items, [&](const CleanupItem &item) {
        const QByteArray path = item.item.path();
        // The exclusions are given both the item's scanned root and its full path.
        if (!exclusions.excludesItem(std::string_view(item.item.root.constData(), std::size_t(item.item.root.size())),
                                     std::string_view(path.constData(), std::size_t(path.size()))))
            return false;
        std::fprintf(stderr, "tarnwick-clean: %s: excluded from clean-ups; left alone\n",
                     shown(SafeText::elidedInTheMiddle(path)).c_str());
        status = 1;
        return true;
    });
    return status;
}

// Each item with the size the scan saw, a folder marked by a slash.
void listItems(const std::vector<CleanupItem> &items)
{
    // The scanned size is right-aligned in 12 columns, then the escaped path.
    for (const CleanupItem &item : items)
        std::printf("%12s  %s%s\n", sizeText(item.size).c_str(), shown(item.item.path()).c_str(),
                    item.isFolder ? "/" : "");
}

// The answer typed on the terminal: yes, or no on anything else, the end of
// input or a stop.
bool confirmed(const std::string &question)
{
    // The listing on standard output is flushed first, so it appears before the question on
    // standard error.
    std::fflush(stdout);
    std::fputs(question.c_str(), stderr);
    std::fflush(stderr);
    std::string answer;
    for (;;) {
        // After a signal, poll fails with EINTR, the loop comes back here, and the answer is no.
        if (g_stop.load())
            return false;
        pollfd wait = {STDIN_FILENO, POLLIN, 0};
        // Waits with no time limit until standard input has something or a signal arrives.
        if (::poll(&wait, 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        char c = 0;
        // One byte at a time, so nothing past the newline is taken from standard input.
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        // EAGAIN is retried too, for a non-blocking standard input that poll reported ready with
        // nothing to read.
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // End of input or an error answers no; the newline keeps what follows off the question's
        // line.
        if (n <= 0) {
            std::fputc('\n', stderr);
            return false;
        }
        if (c == '\n')
            break;
        answer += c;
    }
    // Only "y" or "yes", in any case and with surrounding spaces, is yes; an empty line or "yeah"
    // is no.
    const QString text = QString::fromLocal8Bit(answer.c_str()).trimmed();
    return text.compare(QLatin1String("y"), Qt::CaseInsensitive) == 0
           || text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}


// The items listed, sorted out before anything is asked or done.
struct Selection
{
    std::vector<CleanupItem> items; // to handle
    std::vector<CleanupItem> changed; // not the item the scan saw any more: left alone
    // Parallel to changed: one refusal per changed item, in the same order.
    std::vector<FileOpResult> refusals; // why, for each of changed
    // Counted only, for the line printed below.
    std::size_t alreadyGone = 0;
    // Items already inside the move destination: counted and left where they are.
    std::size_t atDestination = 0;
};

// Of the items listed, those to handle: a folder takes what is inside it, an
// item in two lists or written two ways is one item, and what is already in
// the destination, no longer there or changed since the scan (checked as the
// file operations will, without changing anything) is left out.
Selection itemsToHandle(std::vector<CleanupItem> listed, const QByteArray &destination, bool remove)
{
    Selection selection;
    // The failure text for changed items follows the action, in the user's language.
    const QString what = Translations::localized(remove ? "Could not remove" : "Could not move");
    // Only the indices handledOnce answers are checked; the items it merged away are never
    // verified or counted.
    for (const std::size_t index : CleanupJob::handledOnce(listed)) {
        CleanupItem &item = listed[index];
        const QByteArray path = item.item.path();
        // Moving a folder's own items into it, as a weekly move of old files
        // into a folder of Downloads would, is nothing to do, not a failure.
        if (!destination.isEmpty()
            && (path == destination || (path.startsWith(destination) && path.at(destination.size()) == '/'))) {
            // The '/' after the prefix keeps /d/archive2 from counting as inside /d/archive;
            // path.at(destination.size()) is in range, since a path that starts with destination
            // and differs from it is longer.
            ++selection.atDestination;
            continue;
        }
        // verify checks without changing anything; of its answers, only ENOENT and
        // kChangedSinceScan are settled here.
        const int state = item.item.verify();
        if (state == ENOENT) {
            ++selection.alreadyGone;
            continue;
        }
        if (state == FileOpFailure::kChangedSinceScan) {
            // Built now, but printed only by a run that acts; a dry run only lists the changed
            // items.
            selection.refusals.push_back(FileOpFailure::of(state, path, what));
            selection.changed.push_back(std::move(item));
            continue;
        }
        // Anything else (a folder on the way that cannot be read) is for the
        // operation itself to meet and report.
        selection.items.push_back(std::move(item));
    }
    if (selection.alreadyGone)
        std::printf("Already gone: %s no longer there, left out.\n", countText(selection.alreadyGone).c_str());
    if (selection.atDestination)
        std::printf("%s already in %s, left where they are.\n", countText(selection.atDestination).c_str(),
                    shown(destination).c_str());
    return selection;
}

void runWithProgress(CleanupJob &job)
{
    const bool showProgress = ::isatty(STDERR_FILENO) == 1;
    // Anything that is not Delete, the Trash included, is shown as Moving.
    const char *doing = job.action() == CleanupJob::Action::Delete ? "Deleting" : "Moving";
    // Starts at the clock's epoch, so the first item draws at once.
    auto lastShown = std::chrono::steady_clock::time_point{};
    std::size_t handled = 0;
    // Called after each item; handled counts every one, drawn or not, so the percentage stays
    // right when redraws are skipped.
    job.setItemHandler([&](const CleanupJob::Outcome &) {
        ++handled;
        const auto now = std::chrono::steady_clock::now();
        if (!showProgress || now - lastShown < std::chrono::milliseconds(100))
            return;
        lastShown = now;
        // Integer percentage: after 3 of 8 items, 300 / 8 shows 37%; main only builds a job with
        // at least one item, so count() is not zero.
        std::fprintf(stderr, "\r%s... %3zu%%", doing, handled * 100 / job.count());
    });
    // A stop raised at the question must not let even the first item go.
    if (!g_stop.load())
        job.run(g_stop);
    // Clears the progress line whether the run finished or was stopped.
    if (showProgress)
        std::fputs("\r\033[K", stderr);
}

// The summary on standard output, then each failure on standard error.
// Answers 1 when anything was not done.
int reportOutcomes(const CleanupJob &job, const std::vector<CleanupJob::Outcome> &outcomes,
                   const std::vector<FileOpResult> &refusals, const std::string &where)
{
    std::size_t done = 0;
    std::size_t alreadyGone = 0;
    qint64 doneBytes = 0;
    // Items the run never reached were stopped as much as one cut short.
    std::size_t stopped = job.count() - outcomes.size();
    qint64 stoppedBytes = 0;
    // The items from position outcomes.size() onward have no outcome and count as stopped, each
    // with the size its scan saw.
    for (std::size_t i = outcomes.size(); i < job.count(); ++i)
        stoppedBytes = Saturating::add(stoppedBytes, job.items()[i].size);
    std::vector<const FileOpResult *> failures;
    // The refusals of changed items come first among the failures, before those of the run itself.
    for (const FileOpResult &refusal : refusals)
        failures.push_back(&refusal);
    for (const CleanupJob::Outcome &outcome : outcomes) {
        const qint64 size = job.items()[outcome.index].size;
        // Gone by the time the run reached it: counted apart, neither done nor failed.
        if (outcome.result.ok() && outcome.result.alreadyGone) {
            ++alreadyGone;
        } else if (outcome.result.ok()) {
            ++done;
            doneBytes = Saturating::add(doneBytes, size);
        } else if (outcome.result.errorCode == FileOpFailure::kStopped) {
            ++stopped;
            stoppedBytes = Saturating::add(stoppedBytes, size);
        } else {
            failures.push_back(&outcome.result);
        }
    }

    if (job.action() == CleanupJob::Action::Delete) {
        // What the removals measured they released, not what the scan saw:
        // a file with another link, or gone meanwhile, frees nothing.
        qint64 freed = 0;
        // freedBytes answers one amount per file type; their saturating sum is the total shown.
        for (const qint64 bytes : job.freedBytes(outcomes))
            freed = Saturating::add(freed, bytes);
        std::printf("Deleted %s, %s freed.\n", countText(done).c_str(), sizeText(freed).c_str());
    } else {
        // A trash or a move reports the scanned sizes of what went and where, as in " to the
        // Trash".
        std::printf("Moved %s (%s)%s.\n", countText(done).c_str(), sizeText(doneBytes).c_str(), where.c_str());
    }
    if (alreadyGone)
        std::printf("Already gone: %s, nothing freed.\n", countText(alreadyGone).c_str());
    if (stopped)
        std::printf("Not done (stopped): %s (%s).\n", countText(stopped).c_str(), sizeText(stoppedBytes).c_str());
    if (!failures.empty())
        std::printf("Failed: %s.\n", countText(failures.size()).c_str());
    // The summary is flushed before the failures, so the two streams do not interleave on a
    // terminal.
    std::fflush(stdout);
    for (const FileOpResult *failure : failures)
        std::fprintf(stderr, "tarnwick-clean: %s\n", shown(failure->message.toLocal8Bit()).c_str());
    // Already-gone items leave the status at 0; stopped items and any failure, refusals included,
    // make it 1.
    return stopped || !failures.empty() ? 1 : 0;
}

// The record of a trash or a move that ran, for --restore. Answers 1 when
// it could not be written.
int recordRun(const CleanupJob &job)
{
    // Nothing to record for a deletion, nor when the job left the run's id empty.
    if (job.action() == CleanupJob::Action::Delete || job.runRecord().id.isEmpty())
        return 0;
    QString error;
    if (!RunLog().write(job.runRecord(), &error)) {
        std::fprintf(stderr, "tarnwick-clean: could not record the run, so it cannot be undone here: %s\n",
                     shown(error.toLocal8Bit()).c_str());
        return 1;
    }
    const std::string id = job.runRecord().id.toStdString();
    // The id is printed twice: as the run's name and inside the command that undoes it.
    std::printf("Run %s recorded. Undo with: tarnwick-clean --restore %s\n", id.c_str(), id.c_str());
    return 0;
}

// What a restore came to: items put back now, and items it placed that are
// still not back (a clash, gone, or not reached before a stop).
struct PutBackCount
{
    std::size_t back = 0;
    std::size_t notBack = 0;
    bool complete = false; // all back, and the record says so
};

// Puts run back, naming each item on standard output or, when it could not
// come back, why on standard error; then the summary.
PutBackCount putBackReported(CleanupRun &run, const RunLog &log)
{
    PutBackCount count;
    // Called for each item as it is tried; a failure flushes standard output first, so the error
    // appears after the "Put back" lines before it.
    const RunRestore::Result result = RunRestore::restore(run, log, g_stop, [&](const RunRestore::Outcome &outcome) {
        if (outcome.result.ok()) {
            ++count.back;
            std::printf("Put back: %s\n", shown(run.items[outcome.index].originalPath).c_str());
        } else {
            std::fflush(stdout);
            std::fprintf(stderr, "tarnwick-clean: %s\n", shown(outcome.result.message.toLocal8Bit()).c_str());
        }
    });
    // Counted from what the record still calls restorable once the restore has run, so items a
    // stop never reached count as not back too.
    count.notBack = std::size_t(
        std::count_if(run.items.begin(), run.items.end(), [](const CleanupRun::Item &item) { return item.restorable(); }));
    std::printf("Put back %s of run %s.\n", countText(count.back).c_str(), run.id.constData());
    if (!result.allBack)
        std::printf("Not put back: %s.\n", countText(count.notBack).c_str());
    if (!result.recordError.isEmpty())
        std::fprintf(stderr, "tarnwick-clean: could not update the record of the run: %s\n",
                     shown(result.recordError.toLocal8Bit()).c_str());
    std::fflush(stdout);
    // A restore that brought everything back but could not update its record is still not
    // complete.
    count.complete = result.allBack && result.recordError.isEmpty();
    return count;
}

// --restore: puts back what a recorded run trashed or moved.
int restoreRun(const QByteArray &id)
{
    const RunLog log;
    std::optional<CleanupRun> run = log.read(id);
    // No such run answers 2, like bad usage, before any signal handler is installed.
    if (!run)
        return usageError("no run " + shown(id) + " in " + shown(log.folder()));
    // Installed only now, so Ctrl-C raises g_stop, which the restore is given, instead of ending
    // the program at once.
    installStopHandlers();
    return putBackReported(*run, log).complete ? 0 : 1;
}

// The application's tally: what a deletion freed, per file type, added to
// what the file holds by then, so a running application loses nothing.
// Answers 1 when it could not be written.
int creditTally(const CleanupJob &job, const std::vector<CleanupJob::Outcome> &outcomes)
{
    const CleanupJob::FreedBytes freed = job.freedBytes(outcomes);
    // When no type freed anything, the settings file is not opened at all.
    if (std::none_of(freed.begin(), freed.end(), [](qint64 bytes) { return bytes > 0; }))
        return 0;
    // Credited to the record in memory first; storeTo then writes it through a file opened with
    // KeepBroken.
    SettingsRecord::store()->creditFreed(freed);
    QString error;
    SettingsFile defaults = ToolSupport::settingsForTally();
    if (SettingsRecord::storeTo(defaults, &error))
        return 0;
    std::fprintf(stderr, "tarnwick-clean: could not record the space freed: %s\n", shown(error.toLocal8Bit()).c_str());
    return 1;
}

// --auto: the options the rule in the settings stands for, after checking
// that it is on and that no other automatic run is under way. Answers the
// exit status when there is nothing to run, else -1.
int prepareAutomaticRun(Options &options, AutoCleanRule &rule, AutoClean::RunLock &lock)
{
    // Read here because the rule lives in the settings; main reads them again before it scans.
    if (!ToolSupport::loadSettings("tarnwick-clean", options.dryRun ? ToolSupport::SettingsUse::Look
                                                                      : ToolSupport::SettingsUse::Act))
        return 2;
    rule = SettingsRecord::store()->autoCleanRule();
    // An off or empty rule is a normal outcome for the timer: status 0, with one line saying why.
    if (!rule.enabled) {
        std::puts("Automatic clean-up is off in Tarnwick's preferences: nothing done.");
        return 0;
    }
    if (!rule.takesAnything()) {
        std::puts("The automatic clean-up takes no list: nothing done.");
        return 0;
    }
    QString why;
    // A dry run takes no lock, so it can look while an automatic run is under way.
    if (!options.dryRun && !lock.acquire(&why)) {
        // Another run holding the lock is no fault (status 0); only a lock that cannot be taken at
        // all is 1.
        if (lock.heldElsewhere()) {
            std::printf("Not cleaning up: %s.\n", shown(why.toLocal8Bit()).c_str());
            return 0;
        }
        std::fprintf(stderr, "tarnwick-clean: cannot take the automatic clean-up's lock: %s\n",
                     shown(why.toLocal8Bit()).c_str());
        return 1;
    }
    int status = -1;
    SettingsFile defaults = ToolSupport::settingsForTally();
    AutoClean::Folders folders = AutoClean::foldersOf(rule, defaults);
    for (const std::string &refused : folders.refused) {
        std::fprintf(stderr, "tarnwick-clean: %s\n", shown(QByteArray::fromStdString(refused)).c_str());
        status = 1;
    }
    if (folders.accepted.empty()) {
        std::puts("No folder to clean up.");
        // max turns -1 into 0 when no folder was refused, and keeps 1 when one was.
        return std::max(status, 0);
    }
    options.folders = std::move(folders.accepted);
    options.categoryOrder = AutoClean::listsOf(rule);
    options.categories.insert(options.categoryOrder.begin(), options.categoryOrder.end());
    // Forced, since a timer has no terminal to ask on.
    options.yes = true;
    switch (rule.action) {
    case AutoCleanRule::Action::Trash:
        options.trash = true;
        break;
    case AutoCleanRule::Action::Delete:
        options.remove = true;
        break;
    case AutoCleanRule::Action::Archive: {
        const QByteArray folder = QFile::encodeName(rule.archiveFolder);
        const ItemStatus target = ItemStatus::ofTarget(folder);
        // The archive folder must be an absolute path that leads to a folder; ofTarget follows a
        // link to it.
        if (!folder.startsWith('/') || !target.ok() || !target.isFolder()) {
            std::fprintf(stderr, "tarnwick-clean: the folder to move into, %s, is not there: nothing done\n",
                         shown(folder).c_str());
            return 1;
        }
        options.move = true;
        options.destination = folder;
        break;
    }
    }
    return status;
}

// After an automatic run that did something: the notification, and what the
// user answers there. Undo puts the run back; Show opens the Recent
// Clean-ups. Answers 1 when an Undo could not put everything back.
int notifyAndAnswer(const CleanupJob &job, const std::vector<CleanupJob::Outcome> &outcomes, const AutoCleanRule &rule)
{
    std::size_t done = 0;
    qint64 bytes = 0;
    // Only what went in this run counts; items already gone are left out of the notification's
    // numbers.
    for (const CleanupJob::Outcome &outcome : outcomes)
        if (outcome.result.ok() && !outcome.result.alreadyGone) {
            ++done;
            bytes = Saturating::add(bytes, job.items()[outcome.index].size);
        }
    // Nothing went: no notification, and the run stays silent.
    if (done == 0)
        return 0;
    DesktopNotifications notifications;
    const DesktopNotifications::Action showAction{QStringLiteral("show"), Translations::localized("Show")};
    // Undo is offered only for a trash or a move that left a run record.
    const bool undoable = job.action() != CleanupJob::Action::Delete && !job.runRecord().id.isEmpty();
    QList<DesktopNotifications::Action> actions;
    // Without action support the notification gets no buttons, and the program does not wait for
    // an answer.
    if (notifications.supportsActions()) {
        if (undoable)
            actions << DesktopNotifications::Action{QStringLiteral("undo"), Translations::localized("Undo")};
        actions << showAction;
    }
    const quint32 id = notifications.notify(AutoClean::summaryText(rule, done, bytes), QString(), actions);
    // Nothing to wait for when notify answered 0 or no button was offered.
    if (id == 0 || actions.isEmpty())
        return 0;
    // Waits up to kAnswerWaitMs, or less once g_stop is raised; any answer but "show" or "undo"
    // ends with 0.
    const QString answer = notifications.waitForAction(id, AutoClean::kAnswerWaitMs, g_stop);
    if (answer == QLatin1String("show")) {
        AutoClean::showRecentCleanups();
        return 0;
    }
    if (answer != QLatin1String("undo"))
        return 0;
    const RunLog log;
    // The record is read back from the log, as --restore reads it; one that cannot be read answers
    // 1.
    std::optional<CleanupRun> run = log.read(job.runRecord().id);
    if (!run)
        return 1;
    const PutBackCount count = putBackReported(*run, log);
    const QString back = TextFormat::itemCountString(qint64(count.back));
    // The second notification tells how many came back, and how many did not when any stayed.
    const QString summary = count.notBack == 0
                                ? Translations::localized("Tarnwick put back %1").arg(back)
                                : Translations::localized("Tarnwick put back %1; %2 could not be put back")
                                      .arg(back, TextFormat::countString(qint64(count.notBack)));
    // What could not come back is for the Recent Clean-ups to show.
    const bool offerShow = count.notBack != 0 && notifications.supportsActions();
    QList<DesktopNotifications::Action> show;
    if (offerShow)
        show << showAction;
    const quint32 told = notifications.notify(summary, QString(), show);
    // The second notification is waited on only when it offers Show.
    if (told != 0 && offerShow
        && notifications.waitForAction(told, AutoClean::kAnswerWaitMs, g_stop) == QLatin1String("show"))
        AutoClean::showRecentCleanups();
    // 1 when anything stayed out or the record could not be updated.
    return count.complete ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Done first, before anything is scanned or opened.
    ProcessLimits::raiseOpenFileLimit();
    QCoreApplication app(argc, argv);
    Translations::installTranslators(app);
    Options options;
    // A status of 0 or more ends the program: 0 after --help, 2 on bad usage.
    if (const int status = parseArguments(argc, argv, options); status >= 0)
        return status;
    // A restore needs neither the settings nor a scan, and returns at once.
    if (!options.restoreRun.isEmpty())
        return restoreRun(options.restoreRun);
    AutoCleanRule autoRule;
    // Lives in main so the lock is held through the scan and the run, until it is released before
    // the notification.
    AutoClean::RunLock autoLock;
    // Fills options from the rule; a status of 0 or more ends the program without a scan.
    if (options.autoRun)
        if (const int status = prepareAutomaticRun(options, autoRule, autoLock); status >= 0)
            return status;
    // Copied once; remove decides the wording and the action from here on.
    const bool remove = options.remove;

    QByteArray destination;
    if (options.move) {
        // The destination must exist and lead to a folder; a link to a folder is followed.
        const ItemStatus target = ItemStatus::ofTarget(options.destination);
        const std::string name = shown(SafeText::elidedInTheMiddle(options.destination));
        if (!target.ok())
            return usageError(name + ": " + std::strerror(target.error));
        if (!target.isFolder())
            return usageError(name + ": not a folder");
        // Resolved so itemsToHandle recognises items already inside it however it was written;
        // when resolving fails, the path as given is kept.
        destination = PathNames::resolved(options.destination).value_or(options.destination);
    }
    // Without --yes and without a terminal on standard input the question cannot be asked, so
    // nothing runs (status 2); a dry run asks nothing.
    if (!options.dryRun && !options.yes && ::isatty(STDIN_FILENO) != 1)
        return usageError("no terminal to ask on: give --yes to go ahead without asking, or --dry-run");

    int exitStatus = 0;
    CleanupPlan plan;
    if (options.planGiven) {
        // Status 2 on a plan that cannot be used; -1 goes on.
        if (const int status = readPlan(options.planFile, plan); status >= 0)
            return status;
        // Items the plan refused one by one are named and make the status 1, but the rest still go
        // on.
        for (const CleanupPlan::Refused &refused : plan.refused) {
            std::fprintf(stderr, "tarnwick-clean: %s: %s; left alone\n",
                         shown(SafeText::elidedInTheMiddle(refused.path)).c_str(), refusalText(refused.reason));
            exitStatus = 1;
        }
    }

    // From here on a stop leaves things as they are and still tells what was done.
    installStopHandlers();
    // Read only: a broken file is the application's to move aside, and a dry
    // run or a move has nothing to write. Settings that cannot be trusted
    // stop a run that acts before it chooses anything.
    if (!ToolSupport::loadSettings("tarnwick-clean", options.dryRun ? ToolSupport::SettingsUse::Look
                                                                      : ToolSupport::SettingsUse::Act))
        return 2;
    // The plan's roots, replaced by the scan's own roots when folders are scanned instead.
    std::vector<QByteArray> scanned = plan.roots;
    std::vector<CleanupItem> listed =
        options.planGiven ? std::move(plan.items)
                          : scannedItems(options, exitStatus, scanned, options.autoRun ? &autoRule : nullptr);
    // Read once, used both to filter the list here and by the job.
    const Exclusions exclusions = SettingsRecord::store()->exclusions();
    exitStatus = std::max(exitStatus, leaveExcludedOut(listed, exclusions));
    // A stop during the scan or the comparison ends here with status 1, before anything is checked
    // or changed.
    if (g_stop.load()) {
        std::puts("Stopped before anything was changed.");
        return 1;
    }

    // listed is moved in, and from here on only selection holds the items.
    Selection selection = itemsToHandle(std::move(listed), destination, remove);
    const std::vector<CleanupItem> &items = selection.items;

    // A saturating sum, so a very large total stays at the largest qint64 instead of wrapping.
    qint64 totalBytes = 0;
    for (const CleanupItem &item : items)
        totalBytes = Saturating::add(totalBytes, item.size);
    const std::string what = countText(items.size()) + " (" + sizeText(totalBytes) + ")";
    // Empty for a deletion, so "Delete 3 items (1.2 GB)" reads without a destination.
    const std::string where = remove          ? std::string()
                              : options.trash ? std::string(" to the Trash")
                                              : " to " + shown(destination);
    const auto listChanged = [&selection] {
        if (selection.changed.empty())
            return;
        std::printf("Changed since the scan, left alone: %s\n", countText(selection.changed.size()).c_str());
        listItems(selection.changed);
    };
    // Nothing left to handle: the changed items are still listed, and their refusals printed only
    // by a run that acts.
    if (items.empty()) {
        std::printf("Nothing to %s%s.\n", remove ? "delete" : "move", options.trash ? " to the Trash" : "");
        listChanged();
        std::fflush(stdout);
        if (!options.dryRun)
            for (const FileOpResult &refusal : selection.refusals)
                std::fprintf(stderr, "tarnwick-clean: %s\n", shown(refusal.message.toLocal8Bit()).c_str());
        // Changed items make the status 1 even though nothing was tried.
        return selection.changed.empty() ? exitStatus : 1;
    }
    // With --yes and no dry run, the items are not listed; only the summary follows.
    if (options.dryRun || !options.yes)
        listItems(items);
    // A dry run ends after the checks itemsToHandle made, and changes nothing.
    if (options.dryRun) {
        std::printf("Would %s %s%s.\n", remove ? "delete" : "move", what.c_str(), where.c_str());
        listChanged();
        std::fflush(stdout);
        return selection.changed.empty() ? exitStatus : 1;
    }
    if (!options.yes)
        listChanged();
    // Anything but yes, the end of input or a stop answers no with status 1; the message tells a
    // stop apart from a refusal.
    if (!options.yes && !confirmed(std::string(remove ? "Delete " : "Move ") + what + where + "? [y/N] ")) {
        std::puts(g_stop.load() ? "Stopped before anything was changed." : "Nothing was changed.");
        return 1;
    }

    const CleanupJob::Action action = remove          ? CleanupJob::Action::Delete
                                        : options.trash ? CleanupJob::Action::Trash
                                                        : CleanupJob::Action::Move;
    // The job gets only the selected items, already merged and checked.
    CleanupJob job(action, items, destination);
    QStringList lists;
    for (const qint64 type : options.categoryOrder)
        lists.append(QString::fromLatin1(CategoryTable::titleKey(type)));
    // Whether the run was automatic, which lists it took and which roots it scanned go into the
    // run record.
    job.setRunDetails(options.autoRun, lists, scanned);
    job.setExclusions(exclusions);
    // Year/month sorting applies only to an automatic move into the archive folder.
    job.setSortIntoMonths(options.autoRun && options.move);
    runWithProgress(job);
    // The outcomes are taken once and then shared by the summary, the tally, the record and the
    // notification.
    const std::vector<CleanupJob::Outcome> outcomes = job.takeFinished();
    // The worst status wins; all three calls run, so the tally and the record are written even
    // after failures, and the summary prints first.
    exitStatus = std::max({exitStatus, reportOutcomes(job, outcomes, selection.refusals, where),
                           creditTally(job, outcomes), recordRun(job)});
    // A summary that could not be written fully makes the status 1.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "tarnwick-clean: could not write the summary: %s\n", std::strerror(errno));
        exitStatus = 1;
    }
    if (options.autoRun) {
        // The next timer's run may start while the user reads the
        // notification: it must not wait for this one.
        autoLock.release();
        // The notification's answer can only raise the status, as when an Undo left something out.
        exitStatus = std::max(exitStatus, notifyAndAnswer(job, outcomes, autoRule));
    }
    // 0, 1 or 2 as the usage text lists them; the worst status met along the way.
    return exitStatus;
}
