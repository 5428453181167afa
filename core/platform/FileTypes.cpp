/*
 * Maps file names to MIME type names through two sorted constant tables: a compound one for
 * two-part endings and a plain one for last extensions. Both are searched by binary search after
 * the suffix is lowercased into a stack buffer. Results wrap the tables' static strings without
 * copying them. Family tests check the top-level type by prefix, or, for archives, search a sorted
 * list built once from the rows marked as archives. internType returns a lasting pointer for a
 * type, reusing table strings and keeping any other type in a locked set that only grows.
 */
#include "platform/FileTypes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// One row of either table; rows are ordered and searched only by extension.
struct TypeEntry
{
    std::string_view extension; // lower case, without the leading dot
    // A string literal, so pointers to it stay valid for the whole process and can be handed out
    // by shared and internType.
    const char *mimeType;
    // Whether the type counts for Family::Archive; archiveTypes gathers the types of the rows
    // marked this way.
    bool archive;
};

// Kept sorted by extension so a lookup is a binary search.
constexpr auto kTable = std::to_array<TypeEntry>({
    {"3g2", "video/3gpp2", false},
    {"3gp", "video/3gpp", false},
    {"7z", "application/x-7z-compressed", true},
    {"aac", "audio/aac", false},
    {"ai", "application/illustrator", false},
    {"aif", "audio/x-aiff", false},
    {"aifc", "audio/x-aiff", false},
    {"aiff", "audio/x-aiff", false},
    {"alac", "audio/x-alac", false},
    {"amr", "audio/amr", false},
    {"ape", "audio/x-ape", false},
    {"apk", "application/vnd.android.package-archive", true},
    {"appimage", "application/vnd.appimage", false},
    {"ar", "application/x-archive", true},
    {"arw", "image/x-sony-arw", false},
    {"asf", "video/x-ms-asf", false},
    {"au", "audio/basic", false},
    {"avi", "video/x-msvideo", false},
    {"avif", "image/avif", false},
    {"bmp", "image/bmp", false},
    {"bz2", "application/x-bzip2", true},
    {"cab", "application/vnd.ms-cab-compressed", true},
    {"cpio", "application/x-cpio", true},
    {"cr2", "image/x-canon-cr2", false},
    {"cr3", "image/x-canon-cr3", false},
    {"crw", "image/x-canon-crw", false},
    {"csv", "text/csv", false},
    {"deb", "application/vnd.debian.binary-package", true},
    {"dmg", "application/x-apple-diskimage", true},
    {"dng", "image/x-adobe-dng", false},
    {"doc", "application/msword", false},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", false},
    {"epub", "application/epub+zip", false},
    {"exe", "application/x-ms-dos-executable", false},
    {"flac", "audio/flac", false},
    {"flv", "video/x-flv", false},
    {"gif", "image/gif", false},
    {"gz", "application/gzip", true},
    {"heic", "image/heic", false},
    {"heif", "image/heif", false},
    {"htm", "text/html", false},
    {"html", "text/html", false},
    {"icns", "image/x-icns", false},
    {"ico", "image/vnd.microsoft.icon", false},
    {"img", "application/x-raw-disk-image", true},
    {"iso", "application/x-cd-image", true},
    {"jar", "application/x-java-archive", true},
    {"jfif", "image/jpeg", false},
    {"jp2", "image/jp2", false},
    {"jpe", "image/jpeg", false},
    {"jpeg", "image/jpeg", false},
    {"jpg", "image/jpeg", false},
    {"json", "application/json", false},
    {"jxl", "image/jxl", false},
    {"kar", "audio/midi", false},
    {"lha", "application/x-lha", true},
    {"lz", "application/x-lzip", true},
    {"lz4", "application/x-lz4", true},
    {"lzh", "application/x-lha", true},
    {"lzma", "application/x-lzma", true},
    {"lzo", "application/x-lzop", true},
    {"m2ts", "video/mp2t", false},
    {"m4a", "audio/mp4", false},
    {"m4b", "audio/mp4", false},
    {"m4v", "video/x-m4v", false},
    {"md", "text/markdown", false},
    {"mid", "audio/midi", false},
    {"midi", "audio/midi", false},
    {"mka", "audio/x-matroska", false},
    {"mkv", "video/x-matroska", false},
    {"mov", "video/quicktime", false},
    {"mp2", "audio/mpeg", false},
    {"mp3", "audio/mpeg", false},
    {"mp4", "video/mp4", false},
    {"mpeg", "video/mpeg", false},
    {"mpg", "video/mpeg", false},
    {"mts", "video/mp2t", false},
    {"nef", "image/x-nikon-nef", false},
    {"odp", "application/vnd.oasis.opendocument.presentation", false},
    {"ods", "application/vnd.oasis.opendocument.spreadsheet", false},
    {"odt", "application/vnd.oasis.opendocument.text", false},
    {"oga", "audio/ogg", false},
    {"ogg", "audio/ogg", false},
    {"ogv", "video/ogg", false},
    {"opus", "audio/x-opus+ogg", false},
    {"orf", "image/x-olympus-orf", false},
    {"pdf", "application/pdf", false},
    {"pef", "image/x-pentax-pef", false},
    {"png", "image/png", false},
    {"ppt", "application/vnd.ms-powerpoint", false},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation", false},
    {"psd", "image/vnd.adobe.photoshop", false},
    {"raf", "image/x-fuji-raf", false},
    {"rar", "application/vnd.rar", true},
    {"raw", "image/x-panasonic-raw", false},
    {"rpm", "application/x-rpm", true},
    {"rtf", "application/rtf", false},
    {"rw2", "image/x-panasonic-rw2", false},
    {"sh", "application/x-shellscript", false},
    {"svg", "image/svg+xml", false},
    {"svgz", "image/svg+xml-compressed", false},
    {"tar", "application/x-tar", true},
    {"taz", "application/x-tarz", true},
    {"tbz", "application/x-bzip-compressed-tar", true},
    {"tbz2", "application/x-bzip-compressed-tar", true},
    {"tga", "image/x-tga", false},
    {"tgz", "application/x-compressed-tar", true},
    {"tif", "image/tiff", false},
    {"tiff", "image/tiff", false},
    {"tlz", "application/x-lzip-compressed-tar", true},
    {"torrent", "application/x-bittorrent", false},
    {"txt", "text/plain", false},
    {"txz", "application/x-xz-compressed-tar", true},
    {"tzst", "application/x-zstd-compressed-tar", true},
    {"vob", "video/mpeg", false},
    {"wav", "audio/x-wav", false},
    {"weba", "audio/webm", false},
    {"webm", "video/webm", false},
    {"webp", "image/webp", false},
    {"wma", "audio/x-ms-wma", false},
    {"wmv", "video/x-ms-wmv", false},
    {"xcf", "image/x-xcf", false},
    {"xls", "application/vnd.ms-excel", false},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", false},
    {"xml", "application/xml", false},
    {"xpi", "application/x-xpinstall", true},
    {"xz", "application/x-xz", true},
    {"z", "application/x-compress", true},
    {"zip", "application/zip", true},
    {"zst", "application/zstd", true},
});

// Two-part names whose type differs from their last extension alone.
constexpr auto kCompoundTable = std::to_array<TypeEntry>({
    {"tar.bz2", "application/x-bzip-compressed-tar", true},
    {"tar.gz", "application/x-compressed-tar", true},
    {"tar.lz", "application/x-lzip-compressed-tar", true},
    {"tar.lz4", "application/x-lz4-compressed-tar", true},
    {"tar.lzma", "application/x-lzma-compressed-tar", true},
    {"tar.xz", "application/x-xz-compressed-tar", true},
    {"tar.z", "application/x-tarz", true},
    {"tar.zst", "application/x-zstd-compressed-tar", true},
});

// Uses strict less-than between neighbours, so a duplicate extension fails just as a row out of
// order does; find's lower_bound relies on this order to reach every row.
constexpr bool sortedByExtension(const auto &table)
{
    for (std::size_t i = 1; i < table.size(); ++i)
        if (!(table[i - 1].extension < table[i].extension))
            return false;
    return true;
}
// Checked at compile time, so a row added out of place stops the build instead of becoming
// unreachable by lookup.
static_assert(sortedByExtension(kTable));
static_assert(sortedByExtension(kCompoundTable));

// Longest extension in either table plus room for the dot of a compound name.
constexpr std::size_t kMaxExtension = 16;

// lower_bound gives the first row whose extension is not less than the key, and that need not be
// equal to it: looking up "jp" lands on "jp2", so the equality test turns that case into nullptr.
const TypeEntry *find(const auto &table, std::string_view lowerExtension)
{
    const auto it = std::lower_bound(table.begin(), table.end(), lowerExtension,
                                     [](const TypeEntry &e, std::string_view key) { return e.extension < key; });
    if (it != table.end() && it->extension == lowerExtension)
        return &*it;
    return nullptr;
}

// Wraps the literal without copying it, which needs the literal to outlive every copy of the
// result; the strings passed here are literals with static storage.
QByteArray shared(const char *literal)
{
    return QByteArray::fromRawData(literal, static_cast<qsizetype>(std::strlen(literal)));
}

// Copies the suffix after position dot into buf in lower case; false when it
// is too long to be any extension in the table.
bool lowerSuffix(const QByteArray &name, qsizetype dot, char *buf, std::size_t &len)
{
    // The length is everything after the dot: for "a.TAR.GZ" with the dot at 1, it is 8 - 1 - 1 =
    // 6. Zero (a name ending in a dot) or more than kMaxExtension means no row can match, and this
    // check also keeps the writes inside buf.
    len = static_cast<std::size_t>(name.size() - dot - 1);
    if (len == 0 || len > kMaxExtension)
        return false;
    for (std::size_t i = 0; i < len; ++i) {
        const char c = name[dot + 1 + static_cast<qsizetype>(i)];
        // Only ASCII capitals are lowered; other bytes, such as those of UTF-8 names, are kept as
        // they are and match no row.
        buf[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return true;
}

// Duplicates stay in the list (tbz, tbz2 and tar.bz2 share one type); binary_search in conformsTo
// gives the same answer with them present.
std::vector<std::string_view> archiveTypes()
{
    std::vector<std::string_view> types;
    for (const TypeEntry &entry : kTable)
        if (entry.archive)
            types.emplace_back(entry.mimeType);
    for (const TypeEntry &entry : kCompoundTable)
        if (entry.archive)
            types.emplace_back(entry.mimeType);
    // Sorted by type string rather than by extension, because conformsTo searches by type.
    std::sort(types.begin(), types.end());
    return types;
}

} // namespace

namespace FileTypes {

QByteArray typeForFileName(const QByteArray &fileName)
{
    const qsizetype lastDot = fileName.lastIndexOf('.');
    // No dot, or only the leading dot of a hidden name: no extension.
    if (lastDot <= 0)
        return shared(kUnknownType);

    // The dot before the last one marks a possible two-part ending. As with lastDot, position 0 is
    // a hidden name's leading dot and is not used: for ".cache.json", previousDot is 0, so only
    // "json" is looked up.
    const qsizetype previousDot = fileName.lastIndexOf('.', lastDot - 1);
    char buf[kMaxExtension];
    std::size_t len = 0;
    // The compound table is tried first, so "Photo.TAR.GZ" (previousDot 5, suffix "tar.gz")
    // becomes application/x-compressed-tar rather than the application/gzip of "gz" alone. A
    // suffix missing from it, such as "v2.pdf" in "report.v2.pdf", falls through to the last
    // extension.
    if (previousDot > 0 && lowerSuffix(fileName, previousDot, buf, len)) {
        if (const TypeEntry *entry = find(kCompoundTable, std::string_view(buf, len)))
            return shared(entry->mimeType);
    }
    // buf and len are overwritten here, so a failed compound attempt leaves nothing behind;
    // "notes." has an empty suffix and ends as kUnknownType.
    if (lowerSuffix(fileName, lastDot, buf, len)) {
        if (const TypeEntry *entry = find(kTable, std::string_view(buf, len)))
            return shared(entry->mimeType);
    }
    return shared(kUnknownType);
}

bool conformsTo(const QByteArray &mimeType, Family family)
{
    switch (family) {
    case Family::Image:
        // Prefix tests accept any type under the top level, including types the table does not
        // list.
        return mimeType.startsWith("image/");
    case Family::Movie:
        return mimeType.startsWith("video/");
    case Family::Audio:
        return mimeType.startsWith("audio/");
    case Family::Archive: {
        // Built on first use; the language makes this initialisation run once even when several
        // threads arrive together.
        static const std::vector<std::string_view> archives = archiveTypes();
        return std::binary_search(archives.begin(), archives.end(),
                                  std::string_view(mimeType.constData(), static_cast<std::size_t>(mimeType.size())));
    }
    }
    // Reached only for a value outside the named enumerators, since the switch has no default.
    return false;
}

const char *internType(QByteArrayView mimeType)
{
    // mimeType need not be NUL-terminated, so it is compared through its length.
    const std::string_view wanted(mimeType.data(), static_cast<std::size_t>(mimeType.size()));
    // The named constants come first, so "application/pdf" gives kPdfType itself rather than the
    // equal string in the table's row.
    for (const char *known : {kFolderType, kPdfType, kUnknownType})
        if (wanted == known)
            return known;
    for (const TypeEntry &entry : kTable)
        if (wanted == entry.mimeType)
            return entry.mimeType;
    for (const TypeEntry &entry : kCompoundTable)
        if (wanted == entry.mimeType)
            return entry.mimeType;
    // Types from elsewhere are few; each is kept once, for good.
    static std::mutex mutex;
    // std::set nodes do not move when others are added, and nothing is ever erased, so a c_str
    // pointer handed out earlier stays valid.
    static std::set<std::string, std::less<>> others;
    std::lock_guard<std::mutex> lock(mutex);
    // emplace returns the existing equal string when there is one, so a type seen twice is stored
    // once; the lock covers both the lookup and the insertion.
    return others.emplace(wanted).first->c_str();
}

bool isFolderType(const QByteArray &mimeType)
{
    // Compares contents, not pointers, so any QByteArray holding the same text matches.
    return mimeType == kFolderType;
}

bool isPdfType(const QByteArray &mimeType)
{
    return mimeType == kPdfType;
}

} // namespace FileTypes
