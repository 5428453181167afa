// tarnwick-scan: scans folders exactly as the application does and prints the
// twelve lists, without a display and without changing anything on disk.

#include "common/ToolSupport.h"
#include "fileops/ProcessLimits.h"
#include "scan/CategoryTable.h"
#include "scan/ScanJob.h"
#include "support/JsonBytes.h"
#include "support/SafeText.h"
#include "support/TextFormat.h"
#include "support/Translations.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>
#include <span>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

using namespace tarnwick;

namespace {

using JsonBytes::appendRawField;
using ToolSupport::shown;

// Printed whole by parseArguments: to standard output for -h or --help, and to standard error
// after an unknown option or when no folder is given.
const char kUsage[] =
    "Usage: tarnwick-scan [--json] [--summary] [--duplicates] FOLDER...\n"
    "\n"
    "Scans each FOLDER as Tarnwick does and prints the twelve lists: Images, Movies,\n"
    "Music, Archives, Folders, PDF Documents, Other, Recent, Old Files, Large Files,\n"
    "Empty Folders and Small Files. Thresholds come from Tarnwick's settings\n"
    "(tarnwick/defaults.json in the XDG config folder); when that file cannot be\n"
    "read or holds an invalid value, a warning names the problem and the default\n"
    "settings used instead (the exit status stays as it would be). Nothing on\n"
    "disk is changed. What those settings exclude is left out: the excluded\n"
    "folders with all they hold, names matching the excluded patterns, and always\n"
    "the files of downloads still running (*.part, *.crdownload, ...); neither\n"
    "listed nor counted in a folder's size. A FOLDER that is excluded, or lies in\n"
    "an excluded folder, is not scanned, and standard error says so (no error\n"
    "for the exit status).\n"
    "\n"
    "  --json      print one JSON object instead of a table\n"
    "  --summary   leave out the items (with --json)\n"
    "  --duplicates  also find the files whose content equals another's, and\n"
    "              print them in groups after the lists\n"
    "  -h, --help  show this help\n"
    "\n"
    "JSON: {\"scannedAtNs\", \"roots\", \"settings\", \"categories\": [{\"type\", \"key\",\n"
    "\"title\", \"count\", \"size\", \"items\": [{\"path\", \"name\", \"size\", \"type\",\n"
    "\"created\", \"lastUsed\", \"device\", \"inode\", \"birthTimeNs\", \"changeTimeNs\"}]}]}.\n"
    "Sizes are bytes on disk; dates are ISO 8601 in UTC; items keep list order.\n"
    "Device and inode (numbers), birthTimeNs (only where the file system keeps\n"
    "birth times) and changeTimeNs name the item the scan saw: the two times are\n"
    "ns since the epoch, written as strings of decimal digits, because JSON\n"
    "numbers that large lose digits in most readers (jq too). tarnwick-clean\n"
    "--plan acts on an item only while it has that device and inode and the same\n"
    "birth time, or, without one, the same change time. scannedAtNs, written the\n"
    "same way, is when the scan started: tarnwick-clean --plan deletes a folder\n"
    "only with what it held then, keeping what came into it after, and refuses a\n"
    "folder from a report without it.\n"
    "Roots are the folders scanned: links resolved, each folder once (a root inside\n"
    "another is covered by it). A mount point inside a root is listed as a folder\n"
    "of size 0: another file system is never entered. A folder that cannot be\n"
    "read is listed as a folder (its own blocks as its size, never as empty), the\n"
    "scan goes on beside it, and it is named on standard error. An entry of a\n"
    "folder that may be listed but not entered (mode r--) is named there too and\n"
    "not listed: neither what it is nor its size is known.\n"
    "A path or name that is not valid UTF-8 is printed with U+FFFD for the bytes it\n"
    "cannot decode, and the exact bytes follow in \"pathBase64\" / \"nameBase64\"\n"
    "(standard base64), so nothing is lost.\n"
    "With --duplicates, the JSON gains \"duplicates\": [{\"size\", \"hash\", \"items\"}],\n"
    "one group per content (most bytes to free first): the length of each copy,\n"
    "the SHA-256 of the content in hex, and the copies' paths (a path that is not\n"
    "UTF-8 as {\"pathBase64\"}), even with --summary. Hard links of one file count\n"
    "as one copy, and empty files are never listed. Digests are kept in\n"
    "tarnwick/content-digests in the XDG cache folder, so files unchanged since\n"
    "the last search are not read again.\n"
    "\n"
    "Names in messages on standard error show control characters as \\xNN.\n"
    "\n"
    "Exit status: 0 done; 1 a folder or an entry could not be read (each one is\n"
    "named, and everything else is still reported); 2 bad usage.\n";

// Filled by parseArguments; main then swaps roots for the scan's own list of roots before anything
// is printed.
struct Options
{
    bool json = false;
    bool summary = false;
    bool duplicates = false;
    // Kept as the raw bytes of argv, never decoded, so a folder name that is not UTF-8 reaches the
    // scan unchanged.
    std::vector<QByteArray> roots;
};

std::string isoDate(const QDateTime &when)
{
    // Converted to UTC first, so the same file gives the same text whatever the local time zone.
    return when.toUTC().toString(Qt::ISODate).toStdString();
}

// A path as an element of a list: text, or the exact bytes where they are not UTF-8.
void appendPath(std::string &text, const QByteArray &path)
{
    // Only valid UTF-8 is written as a JSON string; other bytes become an object with the base64
    // of the exact bytes, so a consumer must accept both shapes in a list.
    if (JsonBytes::isValidUtf8(path))
        JsonBytes::appendString(text, QString::fromUtf8(path));
    else
        text += "{\"pathBase64\": \"" + path.toBase64().toStdString() + "\"}";
}

// Writes a field that starts with a comma, so it must follow the categories array and come before
// the closing brace, as printJson calls it.
void appendDuplicates(std::string &text, const DuplicateGroups &duplicates)
{
    text += ",\n  \"duplicates\": [";
    // Stays true when there are no groups, so an empty result prints "[]" and a non-empty one puts
    // each group and the closing bracket on lines of their own.
    bool first = true;
    for (const DuplicateGroup &group : duplicates.groups()) {
        text += first ? "\n    {" : ",\n    {";
        first = false;
        // size is the length of one copy, and hash is the digest in lowercase hex from toHex.
        text += "\"size\": " + std::to_string(group.size) + ", \"hash\": \"" + group.digest.toHex().toStdString()
                + "\", \"items\": [";
        for (std::size_t i = 0; i < group.copies.size(); ++i) {
            text += i ? ", " : "";
            appendPath(text, group.copies[i].record->filePath());
        }
        text += "]}";
    }
    text += first ? "]" : "\n  ]";
}

// Builds the whole object as text and writes it in chunks; no write error is checked here, because
// main catches one through ferror after fflush.
void printJson(const ScanResult &result, const DuplicateGroups *duplicates, const Options &options, FILE *out)
{
    const CategoryTable &table = *result.table;
    const ScanThresholds &settings = table.thresholds();
    // The start time goes out quoted, as the item times below do.
    std::string text = "{\n  \"scannedAtNs\": \"" + std::to_string(result.startedAtNs) + "\",\n  \"roots\": [";
    // These are the roots main copied from the scan result, not the arguments as typed.
    for (std::size_t i = 0; i < options.roots.size(); ++i) {
        text += i ? ", " : "";
        appendPath(text, options.roots[i]);
    }
    text += "],\n  \"settings\": {\"miniSize\": " + std::to_string(settings.miniSize)
            + ", \"smallerSize\": " + std::to_string(settings.smallerSize)
            + ", \"inDays\": " + std::to_string(settings.inDays)
            + ", \"outDays\": " + std::to_string(settings.outDays) + "},\n  \"categories\": [";
    // Every type index below Duplicates becomes one category; Duplicates itself is left out, and
    // its content goes under "duplicates" instead.
    for (qint64 type = 0; type < CategoryTable::Duplicates; ++type) {
        const Category &category = table.at(type);
        text += type ? ",\n    {" : "\n    {";
        text += "\"type\": " + std::to_string(type) + ", \"key\": ";
        // key comes from titleKey read as Latin-1, while title is whatever category.title()
        // returns.
        JsonBytes::appendString(text, QString::fromLatin1(CategoryTable::titleKey(type)));
        text += ", \"title\": ";
        JsonBytes::appendString(text, category.title());
        text += ", \"count\": " + std::to_string(category.contents().size());
        text += ", \"size\": " + std::to_string(category.size());
        // With --summary only the items array is dropped; count and size are still written.
        if (!options.summary) {
            text += ", \"items\": [";
            bool first = true;
            for (const FileRecordPtr &f : category.contents()) {
                text += first ? "\n      {" : ",\n      {";
                first = false;
                // Path and name go through appendRawField, which takes bytes rather than decoded
                // text.
                appendRawField(text, "path", f->filePath());
                text += ", ";
                appendRawField(text, "name", f->fileName().toByteArray());
                text += ", \"size\": " + std::to_string(f->fileSize()) + ", \"type\": ";
                JsonBytes::appendString(text, QString::fromLatin1(f->fileType()));
                text += ", \"created\": \"" + isoDate(f->createTime()) + "\", \"lastUsed\": \""
                        + isoDate(f->lastAccessTime()) + "\", \"device\": " + std::to_string(f->device())
                        + ", \"inode\": " + std::to_string(f->inode());
                // Strings: ns counts pass 2^53, past which a JSON number loses digits.
                if (const std::optional<qint64> birth = f->birthTimeNs())
                    text += ", \"birthTimeNs\": \"" + std::to_string(*birth) + '"';
                text += ", \"changeTimeNs\": \"" + std::to_string(f->changeTimeNs()) + "\"}";
                // Once the buffer passes 1 << 20 = 1048576 bytes it is written out and emptied, so
                // a list of millions of items never sits in memory as one string; chunks are cut
                // only between items.
                if (text.size() > (1 << 20)) {
                    std::fwrite(text.data(), 1, text.size(), out);
                    text.clear();
                }
            }
            // first still set means the category was empty, so it prints "[]" on the same line.
            text += first ? "]" : "\n    ]";
        }
        text += '}';
    }
    text += "\n  ]";
    // Null unless --duplicates was given, so without it the field is absent rather than empty.
    if (duplicates)
        appendDuplicates(text, *duplicates);
    text += "\n}\n";
    std::fwrite(text.data(), 1, text.size(), out);
}

// Terminal columns a text takes: East Asian wide characters take two.
int displayWidth(const QString &text)
{
    int width = 0;
    // toUcs4 joins surrogate pairs, so U+20000 counts once, as 2 columns; any code point outside
    // the listed ranges, combining marks included, counts 1. "Images" gives 6, and two CJK
    // characters give 4.
    for (const char32_t c : text.toUcs4())
        width += (c >= 0x1100 && (c <= 0x115F || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
                                  || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
                                  || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6)
                                  || (c >= 0x20000 && c <= 0x3FFFD)))
                     ? 2
                     : 1;
    return width;
}

// The columns every title takes, Duplicates among them.
int titleWidth(const CategoryTable &table)
{
    int width = 0;
    for (const auto &category : table.categories())
        width = std::max(width, displayWidth(category->title()));
    return width;
}

// Pads titles by terminal columns rather than by QString length, so counts line up even when
// titles hold wide characters.
void printTable(const CategoryTable &table, FILE *out)
{
    // Duplicates is filled only by a content search, which prints its own table.
    const auto lists = std::span(table.categories()).first(CategoryTable::Duplicates);
    const int width = titleWidth(table);
    for (const auto &category : lists) {
        // With a widest title of 13 columns, "Images" (6) gets 7 spaces, while a two-character CJK
        // title (4) gets 9.
        const QString padding(width - displayWidth(category->title()), QLatin1Char(' '));
        // The count is right-aligned in 8 columns, and the size is the decimal-unit text from
        // TextFormat.
        std::fprintf(out, "%s %8zu  %s\n", (category->title() + padding).toUtf8().constData(),
                     category->contents().size(), TextFormat::decimalSizeString(category->size()).toUtf8().constData());
    }
}

// After the lists: the Duplicates row (copies, bytes to free), then each
// group, a line of its own and its paths.
void printDuplicates(const CategoryTable &table, const DuplicateGroups &duplicates, FILE *out)
{
    // The Duplicates row counts copies and reclaimable bytes from the content search, not the
    // Duplicates category's own contents.
    const QString title = table.at(CategoryTable::Duplicates).title();
    // Uses the same titleWidth as printTable, so this row lines up with the twelve above it.
    const QString padding(titleWidth(table) - displayWidth(title), QLatin1Char(' '));
    std::fprintf(out, "\n%s %8zu  %s\n", (title + padding).toUtf8().constData(),
                 duplicates.copyCount(), TextFormat::decimalSizeString(duplicates.reclaimableBytes()).toUtf8().constData());
    for (const DuplicateGroup &group : duplicates.groups()) {
        // %1 is the number of copies, %2 the size of one copy and %3 the bytes to free; the
        // two-string arg fills %2 and %3 in one call.
        const QString header = Translations::localized("%1 copies of %2 each, %3 to free")
                                   .arg(group.copies.size())
                                   .arg(TextFormat::decimalSizeString(group.size),
                                        TextFormat::decimalSizeString(group.reclaimable()));
        std::fprintf(out, "\n%s\n", header.toUtf8().constData());
        for (const DuplicateCopy &copy : group.copies)
            std::fprintf(out, "  %s\n", shown(copy.record->filePath()).c_str());
    }
}

// Returns -1 to go on, 0 after help, or 2 on bad usage. Arguments are read left to right, so "-h
// --bogus" returns 0 while "--bogus -h" returns 2. After "--", and for a lone "-", every argument
// is a folder, so "-- --json" scans a folder named --json.
int parseArguments(int argc, char *argv[], Options &options)
{
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--json") {
            options.json = true;
        } else if (!optionsEnded && arg == "--summary") {
            options.summary = true;
        } else if (!optionsEnded && arg == "--duplicates") {
            options.duplicates = true;
        } else if (!optionsEnded && (arg == "-h" || arg == "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!optionsEnded && arg.startsWith('-') && arg != "-") {
            std::fprintf(stderr, "tarnwick-scan: unknown option '%s'\n%s", shown(arg).c_str(), kUsage);
            return 2;
        } else {
            options.roots.push_back(arg);
        }
    }
    // Valid options without any folder are still bad usage.
    if (options.roots.empty()) {
        std::fprintf(stderr, "tarnwick-scan: no folder given\n%s", kUsage);
        return 2;
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Raised before anything else runs, so the scan starts under the higher limit on open files.
    ProcessLimits::raiseOpenFileLimit();
    QCoreApplication app(argc, argv);
    // Installed before arguments are read, so localized titles and the group header use the
    // translations.
    Translations::installTranslators(app);
    Options options;
    if (const int status = parseArguments(argc, argv, options); status >= 0)
        return status;

    // Starts at 0; scanFolders receives it, and below only a failed write of the report sets it to
    // 1.
    int exitStatus = 0;
    ToolSupport::loadSettings("tarnwick-scan", ToolSupport::SettingsUse::Look);
    // Never set here, so neither the scan nor the content search is stopped early; both get the
    // same flag.
    const std::atomic<bool> isStop{false};
    const ScanResult result = ToolSupport::scanFolders("tarnwick-scan", options.roots, isStop, exitStatus,
                                                       ScanJob::kAsPlaced);
    // Only the items printed need their order, and the content search, which
    // keeps the first name it meets of a hard-linked file; counts and sizes
    // come out the same in any order.
    if ((options.json && !options.summary) || options.duplicates)
        result.table->sortAllCategoriesAfterScan(0);
    const CategoryTable &table = *result.table;

    std::optional<DuplicateGroups> duplicates;
    // Runs after the sort above, on the table as sorted.
    if (options.duplicates)
        duplicates = ToolSupport::compareContents(table, isStop);

    // Replaced only after the scan, so printJson lists the roots as the scan returned them.
    options.roots = result.roots;
    if (options.json) {
        printJson(result, duplicates ? &*duplicates : nullptr, options, stdout);
    } else {
        printTable(table, stdout);
        if (duplicates)
            printDuplicates(table, *duplicates, stdout);
    }
    // fflush pushes out what is still buffered and ferror also catches a failure from any earlier
    // fwrite or fprintf, including the 1 MiB chunks; errno is read right after.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "tarnwick-scan: could not write the report: %s\n", std::strerror(errno));
        exitStatus = 1;
    }
    // A report of a large tree holds a record per item; the system takes the
    // memory back at once, faster than freeing record by record.
    std::_Exit(exitStatus);
}
