// tarnwick-clean: deletes, trashes or moves what Tarnwick lists, from the command line
// or a timer, with the application's safety checks and tally.

#include "cleanup/TWCleanupJob.h"
#include "cleanup/TWCleanupPlan.h"
#include "common/TWToolSupport.h"
#include "platform/FileOpFailure.h"
#include "platform/ItemStatus.h"
#include "platform/PathNames.h"
#include "platform/ProcessLimits.h"
#include "platform/TWUserDefaults.h"
#include "scan/TWCategoryTable.h"
#include "scan/TWScanJob.h"
#include "settings/TWStoreObject.h"
#include "support/TWMultilingualManager.h"
#include "support/TWSafeText.h"
#include "support/TWTextFormat.h"

#include <QCoreApplication>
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
#include <unistd.h>
#include <vector>

namespace {

using TWToolSupport::shown;

const char kUsage[] =
    "Usage: tarnwick-clean (--delete | --trash | --move-to DIR) [--dry-run] [--yes]\n"
    "                      (--category KEY... FOLDER... | --plan FILE)\n"
    "\n"
    "Deletes, trashes or moves items as Tarnwick does: each only while it is still\n"
    "the item the scan saw (same device and inode, reached from its scanned folder\n"
    "without following a link or entering another file system).\n"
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
    "                  in any case (\"Old Files\", \"images\") or its \"type\" (0-11);\n"
    "                  repeat it for more lists\n"
    "  --plan FILE     take the items of a tarnwick-scan --json report, edited down\n"
    "                  to what should go if you like; FILE \"-\" is standard input\n"
    "  --dry-run       only print what would be done\n"
    "  --yes           do it without asking\n"
    "  -h, --help      show this help\n"
    "\n"
    "An item in two lists is handled once, and an item inside a listed folder goes\n"
    "with the folder. A folder with another file system mounted inside it is never\n"
    "moved nor trashed, and none goes inside itself. Without --yes the items are\n"
    "listed with their sizes and the question is asked on the terminal; without a\n"
    "terminal nothing is done. A plan item under none of the report's roots, or\n"
    "without its device and inode, is left alone, as is one no longer there.\n"
    "\n"
    "Deleted bytes are added to Tarnwick's tally of freed space (tarnwick/\n"
    "defaults.json in the XDG config folder); a move adds nothing, nor does the\n"
    "Trash (the space is freed only when the Trash is emptied). Ctrl-C or\n"
    "SIGTERM stops after the item in hand and still records what was done; a\n"
    "second one ends the program at once.\n"
    "\n"
    "Names in messages show control characters as \\xNN.\n"
    "\n"
    "Exit status: 0 all done; 1 something was not done (it failed, was refused or\n"
    "stopped, a folder could not be read, the answer was no) or the tally could not\n"
    "be written; 2 bad usage.\n";

// Raised by SIGINT and SIGTERM; the handler may do nothing but this store.
std::atomic<bool> g_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void raiseStop(int)
{
    g_stop.store(true, std::memory_order_relaxed);
}

void installStopHandlers()
{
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
    return TWTextFormat::decimalSizeString(bytes).toStdString();
}

std::string countText(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " item" : " items");
}

struct Options
{
    bool remove = false;
    bool move = false;
    bool trash = false;
    QByteArray destination;
    bool dryRun = false;
    bool yes = false;
    std::set<qint64> categories;
    std::vector<qint64> categoryOrder;
    bool planGiven = false;
    QByteArray planFile;
    std::vector<QByteArray> folders;
};

int usageError(const std::string &message)
{
    std::fprintf(stderr, "tarnwick-clean: %s\nTry 'tarnwick-clean --help'.\n", message.c_str());
    return 2;
}

// A list by its key in any case, or by its type number.
std::optional<qint64> categoryNamed(const QByteArray &name)
{
    bool isNumber = false;
    const int number = name.toInt(&isNumber);
    if (isNumber)
        return number >= 0 && number < TWCategoryTable::Count ? std::optional<qint64>(number) : std::nullopt;
    const QString wanted = QString::fromUtf8(name).trimmed();
    for (qint64 type = 0; type < TWCategoryTable::Count; ++type)
        if (wanted.compare(QLatin1String(TWCategoryTable::titleKey(type)), Qt::CaseInsensitive) == 0)
            return type;
    return std::nullopt;
}

std::string knownKeys()
{
    std::string keys;
    for (qint64 type = 0; type < TWCategoryTable::Count; ++type)
        keys += (type ? ", \"" : "\"") + std::string(TWCategoryTable::titleKey(type)) + '"';
    return keys;
}

int parseArguments(int argc, char *argv[], Options &options)
{
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (optionsEnded || !arg.startsWith('-') || arg == "-") {
            options.folders.push_back(arg);
            continue;
        }
        // "--name value" and "--name=value" alike.
        const qsizetype equals = arg.indexOf('=');
        const QByteArray name = arg.startsWith("--") && equals > 0 ? arg.left(equals) : arg;
        const bool takesValue = name == "--category" || name == "--move-to" || name == "--plan";
        const bool isFlag = name == "--" || name == "-h" || name == "--help" || name == "--delete" || name == "--trash"
                            || name == "--dry-run" || name == "--yes";
        if (!takesValue && !isFlag)
            return usageError("unknown option '" + shown(arg) + "'");
        QByteArray value;
        if (takesValue) {
            if (name.size() < arg.size())
                value = arg.mid(equals + 1);
            else if (i + 1 < argc)
                value = argv[++i];
            else
                return usageError("option '" + name.toStdString() + "' needs a value");
        } else if (name.size() < arg.size()) {
            return usageError("option '" + shown(name) + "' takes no value");
        }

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
        } else if (name == "--move-to") {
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
        } else if (name == "--category") {
            const std::optional<qint64> type = categoryNamed(value);
            if (!type)
                return usageError("unknown category '" + shown(value) + "'; the keys are " + knownKeys()
                                  + ", or the numbers 0 to 11");
            if (options.categories.insert(*type).second)
                options.categoryOrder.push_back(*type);
        }
    }
    if (int(options.remove) + int(options.move) + int(options.trash) != 1)
        return usageError("give one of --delete, --trash and --move-to");
    if (options.planGiven == !options.categories.empty())
        return usageError("give --category with folders, or --plan");
    if (!options.categories.empty() && options.folders.empty())
        return usageError("--category needs at least one folder to scan");
    if (options.planGiven && !options.folders.empty())
        return usageError("--plan takes no folders: the report names them");
    return -1;
}

bool readWhole(int fd, QByteArray &out)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(buffer, n);
    }
}

// The items of a report, or the exit status when it cannot be used.
int readPlan(const QByteArray &file, TWCleanupPlan &plan)
{
    const bool fromStdin = file == "-";
    const std::string name = fromStdin ? std::string("standard input") : shown(TWSafeText::elidedInTheMiddle(file));
    const int fd = fromStdin ? STDIN_FILENO : ::open(file.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    QByteArray json;
    const bool read = fd >= 0 && readWhole(fd, json);
    const int error = errno;
    if (fd >= 0 && !fromStdin)
        ::close(fd);
    if (!read) {
        std::fprintf(stderr, "tarnwick-clean: %s: %s\n", name.c_str(), std::strerror(error));
        return 2;
    }
    plan = TWCleanupPlan::fromJson(json);
    if (!plan.ok()) {
        std::fprintf(stderr, "tarnwick-clean: %s: %s\n", name.c_str(), shown(plan.error.toUtf8()).c_str());
        return 2;
    }
    return -1;
}

const char *refusalText(TWCleanupPlan::Refusal reason)
{
    switch (reason) {
    case TWCleanupPlan::Refusal::OutsideRoots:
        return "not inside a folder the report scanned";
    case TWCleanupPlan::Refusal::NoIdentity:
        return "no device and inode to recognise it by";
    case TWCleanupPlan::Refusal::BadPath:
        return "not a path below its scanned folder";
    }
    return "";
}

// Scans the folders as tarnwick-scan does and takes the items of the lists
// asked for; exitStatus becomes 1 when a folder could not be read.
std::vector<TWCleanupItem> scannedItems(const Options &options, int &exitStatus)
{
    const TWScanResult result = TWToolSupport::scanFolders("tarnwick-clean", options.folders, g_stop, exitStatus);
    std::vector<TWCleanupItem> items;
    for (const qint64 type : options.categoryOrder)
        for (const KTFileobjPtr &record : result.table->at(type).contents())
            items.push_back(TWCleanupJob::itemOf(*record, result.roots));
    return items;
}

// The answer typed on the terminal: yes, or no on anything else, the end of
// input or a stop.
bool confirmed(const std::string &question)
{
    std::fflush(stdout);
    std::fputs(question.c_str(), stderr);
    std::fflush(stderr);
    std::string answer;
    for (;;) {
        if (g_stop.load())
            return false;
        pollfd wait = {STDIN_FILENO, POLLIN, 0};
        if (::poll(&wait, 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            std::fputc('\n', stderr);
            return false;
        }
        if (c == '\n')
            break;
        answer += c;
    }
    const QString text = QString::fromLocal8Bit(answer.c_str()).trimmed();
    return text.compare(QLatin1String("y"), Qt::CaseInsensitive) == 0
           || text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}


// Of the items listed, those to handle: a folder takes what is inside it, an
// item in two lists is one item, and what is already in the destination or
// no longer there is left out, with a note.
std::vector<TWCleanupItem> itemsToHandle(std::vector<TWCleanupItem> listed, const QByteArray &destination)
{
    std::vector<QByteArray> paths;
    paths.reserve(listed.size());
    for (const TWCleanupItem &item : listed)
        paths.push_back(item.item.path());
    std::vector<TWCleanupItem> items;
    std::size_t alreadyGone = 0;
    std::size_t atDestination = 0;
    for (const std::size_t index : TWCleanupJob::outermost(paths)) {
        const QByteArray &path = paths[index];
        // Moving a folder's own items into it, as a weekly move of old files
        // into a folder of Downloads would, is nothing to do, not a failure.
        if (!destination.isEmpty()
            && (path == destination || (path.startsWith(destination) && path.at(destination.size()) == '/'))) {
            ++atDestination;
            continue;
        }
        // The removal counts an item no longer there as removed; a plan made
        // days ago must not credit the tally for what went another way.
        if (ItemStatus::ofPath(path).error == ENOENT) {
            ++alreadyGone;
            continue;
        }
        items.push_back(std::move(listed[index]));
    }
    if (alreadyGone)
        std::printf("%s no longer there, left out.\n", countText(alreadyGone).c_str());
    if (atDestination)
        std::printf("%s already in %s, left where they are.\n", countText(atDestination).c_str(),
                    shown(destination).c_str());
    return items;
}

void runWithProgress(TWCleanupJob &job)
{
    const bool showProgress = ::isatty(STDERR_FILENO) == 1;
    const char *doing = job.action() == TWCleanupJob::Action::Delete ? "Deleting" : "Moving";
    auto lastShown = std::chrono::steady_clock::time_point{};
    std::size_t handled = 0;
    job.setItemHandler([&](const TWCleanupJob::Outcome &) {
        ++handled;
        const auto now = std::chrono::steady_clock::now();
        if (!showProgress || now - lastShown < std::chrono::milliseconds(100))
            return;
        lastShown = now;
        std::fprintf(stderr, "\r%s... %3zu%%", doing, handled * 100 / job.count());
    });
    // A stop raised at the question must not let even the first item go.
    if (!g_stop.load())
        job.run(g_stop);
    if (showProgress)
        std::fputs("\r\033[K", stderr);
}

// The summary on standard output, then each failure on standard error.
// Answers 1 when anything was not done.
int reportOutcomes(const TWCleanupJob &job, const std::vector<TWCleanupJob::Outcome> &outcomes,
                   const std::string &where)
{
    std::size_t done = 0;
    qint64 doneBytes = 0;
    // Items the run never reached were stopped as much as one cut short.
    std::size_t stopped = job.count() - outcomes.size();
    qint64 stoppedBytes = 0;
    for (std::size_t i = outcomes.size(); i < job.count(); ++i)
        stoppedBytes += job.items()[i].size;
    std::vector<const FileOpResult *> failures;
    for (const TWCleanupJob::Outcome &outcome : outcomes) {
        const qint64 size = job.items()[outcome.index].size;
        if (outcome.result.ok()) {
            ++done;
            doneBytes += size;
        } else if (outcome.result.errorCode == FileOpFailure::kStopped) {
            ++stopped;
            stoppedBytes += size;
        } else {
            failures.push_back(&outcome.result);
        }
    }

    const bool remove = job.action() == TWCleanupJob::Action::Delete;
    std::printf("%s %s (%s)%s.\n", remove ? "Deleted" : "Moved", countText(done).c_str(), sizeText(doneBytes).c_str(),
                where.c_str());
    if (stopped)
        std::printf("Not done (stopped): %s (%s).\n", countText(stopped).c_str(), sizeText(stoppedBytes).c_str());
    if (!failures.empty())
        std::printf("Failed: %s.\n", countText(failures.size()).c_str());
    std::fflush(stdout);
    for (const FileOpResult *failure : failures)
        std::fprintf(stderr, "tarnwick-clean: %s\n", shown(failure->message.toLocal8Bit()).c_str());
    return stopped || !failures.empty() ? 1 : 0;
}

// The application's tally: what a deletion freed, per file type, added to
// what the file holds by then, so a running application loses nothing.
// Answers 1 when it could not be written.
int creditTally(const TWCleanupJob &job, const std::vector<TWCleanupJob::Outcome> &outcomes)
{
    const TWCleanupJob::FreedBytes freed = job.freedBytes(outcomes);
    if (std::none_of(freed.begin(), freed.end(), [](qint64 bytes) { return bytes > 0; }))
        return 0;
    for (std::size_t type = 0; type < freed.size(); ++type)
        TWStoreObject::store()->addDeletedBytes(qint64(type), freed[type]);
    QString error;
    if (TWStoreObject::storeTo(TWUserDefaults::standardUserDefaults(), &error))
        return 0;
    std::fprintf(stderr, "tarnwick-clean: could not record the space freed: %s\n", shown(error.toLocal8Bit()).c_str());
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    ProcessLimits::raiseOpenFileLimit();
    QCoreApplication app(argc, argv);
    TWMultilingualManager::installTranslators(app);
    Options options;
    if (const int status = parseArguments(argc, argv, options); status >= 0)
        return status;
    const bool remove = options.remove;

    QByteArray destination;
    if (options.move) {
        const ItemStatus target = ItemStatus::ofTarget(options.destination);
        const std::string name = shown(TWSafeText::elidedInTheMiddle(options.destination));
        if (!target.ok())
            return usageError(name + ": " + std::strerror(target.error));
        if (!target.isFolder())
            return usageError(name + ": not a folder");
        char *resolved = ::realpath(options.destination.constData(), nullptr);
        destination = resolved ? QByteArray(resolved) : options.destination;
        std::free(resolved);
    }
    if (!options.dryRun && !options.yes && ::isatty(STDIN_FILENO) != 1)
        return usageError("no terminal to ask on: give --yes to go ahead without asking, or --dry-run");

    int exitStatus = 0;
    TWCleanupPlan plan;
    if (options.planGiven) {
        if (const int status = readPlan(options.planFile, plan); status >= 0)
            return status;
        for (const TWCleanupPlan::Refused &refused : plan.refused) {
            std::fprintf(stderr, "tarnwick-clean: %s: %s; left alone\n",
                         shown(TWSafeText::elidedInTheMiddle(refused.path)).c_str(), refusalText(refused.reason));
            exitStatus = 1;
        }
    }

    // From here on a stop leaves things as they are and still tells what was done.
    installStopHandlers();
    // Read only: a broken file is the application's to move aside, and a dry
    // run or a move has nothing to write.
    TWToolSupport::loadSettings();
    std::vector<TWCleanupItem> listed = options.planGiven ? std::move(plan.items) : scannedItems(options, exitStatus);
    if (g_stop.load()) {
        std::puts("Stopped before anything was changed.");
        return 1;
    }

    const std::vector<TWCleanupItem> items = itemsToHandle(std::move(listed), destination);

    qint64 totalBytes = 0;
    for (const TWCleanupItem &item : items)
        totalBytes += item.size;
    const std::string what = countText(items.size()) + " (" + sizeText(totalBytes) + ")";
    const std::string where = remove          ? std::string()
                              : options.trash ? std::string(" to the Trash")
                                              : " to " + shown(destination);
    if (items.empty()) {
        std::printf("Nothing to %s%s.\n", remove ? "delete" : "move", options.trash ? " to the Trash" : "");
        std::fflush(stdout);
        return exitStatus;
    }
    if (options.dryRun || !options.yes) {
        for (const TWCleanupItem &item : items)
            std::printf("%12s  %s%s\n", sizeText(item.size).c_str(), shown(item.item.path()).c_str(),
                        item.isFolder ? "/" : "");
    }
    if (options.dryRun) {
        std::printf("Would %s %s%s.\n", remove ? "delete" : "move", what.c_str(), where.c_str());
        std::fflush(stdout);
        return exitStatus;
    }
    if (!options.yes && !confirmed(std::string(remove ? "Delete " : "Move ") + what + where + "? [y/N] ")) {
        std::puts(g_stop.load() ? "Stopped before anything was changed." : "Nothing was changed.");
        return 1;
    }

    const TWCleanupJob::Action action = remove          ? TWCleanupJob::Action::Delete
                                        : options.trash ? TWCleanupJob::Action::Trash
                                                        : TWCleanupJob::Action::Move;
    TWCleanupJob job(action, items, destination);
    runWithProgress(job);
    const std::vector<TWCleanupJob::Outcome> outcomes = job.takeFinished();
    exitStatus = std::max({exitStatus, reportOutcomes(job, outcomes, where), creditTally(job, outcomes)});
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "tarnwick-clean: could not write the summary: %s\n", std::strerror(errno));
        exitStatus = 1;
    }
    return exitStatus;
}
