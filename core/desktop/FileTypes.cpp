#include "desktop/FileTypes.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace tarnwick {

namespace {

using FileTypes::Family;

// The longest extension looked up, and the longest part before it that makes a
// two-part one. The database's longest is 14 characters ("raw-disk-image").
constexpr qsizetype kMaxExtension = 16;

// Extensions kept at most, so that names with random parts cannot grow the
// table without end; past it, answers are still right but asked anew.
constexpr std::size_t kMaxExtensions = 1 << 16;

// Compressed files, archivers' formats, packages and disk images. A type that
// descends from one of them is an archive too (a compressed tar through its
// compressor), except through zip, which is only the wrapper of office
// documents, e-books and the like.
constexpr auto kArchiveTypes = std::to_array<std::string_view>({
    "application/gzip", "application/x-bzip2", "application/x-xz", "application/zstd", "application/x-lzma",
    "application/x-lzip", "application/x-lz4", "application/x-lzop", "application/x-compress",
    "application/zip", "application/x-7z-compressed", "application/vnd.rar", "application/x-tar",
    "application/x-cpio", "application/x-archive", "application/x-lha", "application/vnd.ms-cab-compressed",
    "application/x-compressed-tar", "application/x-bzip-compressed-tar", "application/x-xz-compressed-tar",
    "application/x-zstd-compressed-tar", "application/x-lzma-compressed-tar", "application/x-lzip-compressed-tar",
    "application/x-lz4-compressed-tar", "application/x-tarz",
    "application/vnd.debian.binary-package", "application/x-rpm", "application/x-java-archive",
    "application/vnd.android.package-archive", "application/x-xpinstall",
    "application/x-apple-diskimage", "application/x-cd-image", "application/x-raw-disk-image",
});

constexpr QLatin1StringView kZipType("application/zip");

// Extensions common in downloads that shared-mime-info 2.2 (Debian 12) does not
// know; taken only when the database has no type for the extension.
constexpr auto kBeyondTheDatabase = std::to_array<std::pair<std::string_view, const char *>>({
    {"alac", "audio/x-alac"},
    {"jfif", "image/jpeg"},
    {"weba", "audio/webm"},
});

// Video containers the database files under application/ with no video parent.
constexpr auto kApplicationMovies = std::to_array<QLatin1StringView>({
    QLatin1StringView("application/vnd.rn-realmedia"), // .rm, .rmvb
    QLatin1StringView("application/mxf"),
});

std::optional<Family> mediaFamily(const QStringList &names)
{
    for (const QString &name : names) {
        if (std::find(kApplicationMovies.begin(), kApplicationMovies.end(), name) != kApplicationMovies.end())
            return Family::Movie;
        if (name.startsWith(u"image/"))
            return Family::Image;
        if (name.startsWith(u"video/"))
            return Family::Movie;
        if (name.startsWith(u"audio/"))
            return Family::Audio;
    }
    return std::nullopt;
}

bool namesAnArchive(const QStringList &names)
{
    return std::any_of(names.begin(), names.end(), [](const QString &name) {
        return std::any_of(kArchiveTypes.begin(), kArchiveTypes.end(), [&name](std::string_view archive) {
            return name == QLatin1StringView(archive.data(), static_cast<qsizetype>(archive.size()));
        });
    });
}

// The family of a type, from its own names first (the name asked for, the
// database's name for it and its aliases: application/vnd.ms-asf is also
// video/x-ms-asf), then from the types it descends from.
std::optional<Family> familyOfType(std::string_view typeName)
{
    const QString asked = QString::fromUtf8(typeName.data(), static_cast<qsizetype>(typeName.size()));
    const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForName(asked);
    QStringList own{asked};
    if (type.isValid()) {
        // "image/pdf" names the PDF type, which has a list of its own.
        if (type.name() == QLatin1StringView(FileTypes::kPdfType)
            || type.name() == QLatin1StringView(FileTypes::kFolderType))
            return std::nullopt;
        own << type.name() << type.aliases();
    }
    if (const std::optional<Family> family = mediaFamily(own))
        return family;
    if (namesAnArchive(own))
        return Family::Archive;

    QStringList inherited;
    QStringList inheritedArchives;
    for (const QString &ancestor : type.allAncestors()) {
        const QMimeType parent = db.mimeTypeForName(ancestor);
        QStringList names{ancestor};
        if (parent.isValid())
            names << parent.name() << parent.aliases();
        inherited << names;
        if (!names.contains(kZipType))
            inheritedArchives << names;
    }
    if (const std::optional<Family> family = mediaFamily(inherited))
        return family;
    if (namesAnArchive(inheritedArchives))
        return Family::Archive;
    return std::nullopt;
}

// The database's type for a lower-case extension, one part ("png") or two
// ("tar.gz"). It is asked about a made-up name, so that the answer depends on
// the extension alone.
std::string typeOfExtension(std::string_view extension)
{
    const QString name = QStringLiteral("x.") + QString::fromUtf8(extension.data(), static_cast<qsizetype>(extension.size()));
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    // Invalid when there is no database at all.
    if (type.isValid() && !type.isDefault())
        return type.name().toStdString();
    const std::string_view last = extension.substr(extension.rfind('.') + 1);
    for (const auto &[known, mimeType] : kBeyondTheDatabase)
        if (last == known)
            return mimeType;
    return FileTypes::kUnknownType;
}

// What the process knows of one MIME type name: made once, never changed or freed.
struct TypeRecord
{
    std::string_view name; // NUL-terminated
    std::optional<Family> family;
};

struct StringHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

// Every MIME type name met in this process and the type of every extension
// looked up, kept until exit. Any thread: lookups share a lock; the first
// sight of a type or an extension asks the database while holding no lock of
// ours (the database has its own), then adds the answer under an exclusive one.
class Registry
{
public:
    static Registry &instance()
    {
        // Never destroyed: a scan thread may still look a type up during exit.
        static Registry *const registry = new Registry;
        return *registry;
    }

    const TypeRecord &forType(std::string_view name)
    {
        // A stored name never moves or changes, so a name that is the bytes of
        // the last record this thread handled is that record, with no lookup.
        // That is the common case: the type of a file is interned and tested
        // for each family right after typeForFileName gave it out.
        if (const TypeRecord *last = lastTotalTime; last && last->name.data() == name.data() && last->name.size() == name.size())
            return *last;
        return remember(find(name));
    }

    const TypeRecord &forExtension(std::string_view extension)
    {
        {
            std::shared_lock lock(m_mutex);
            if (const auto it = m_extensions.find(extension); it != m_extensions.end())
                return remember(*it->second);
        }
        const TypeRecord &record = find(typeOfExtension(extension));
        std::unique_lock lock(m_mutex);
        if (m_extensions.size() < kMaxExtensions)
            m_extensions.try_emplace(std::string(extension), &record);
        return remember(record);
    }

private:
    static inline thread_local const TypeRecord *lastTotalTime = nullptr;

    static const TypeRecord &remember(const TypeRecord &record)
    {
        lastTotalTime = &record;
        return record;
    }

    const TypeRecord &find(std::string_view name)
    {
        {
            std::shared_lock lock(m_mutex);
            if (const auto it = m_types.find(name); it != m_types.end())
                return *it->second;
        }
        const std::optional<Family> family = familyOfType(name);
        std::unique_lock lock(m_mutex);
        return addType(name, family);
    }

    Registry()
    {
        // The callers' own constants are the stored names of these three.
        for (const char *name : {FileTypes::kFolderType, FileTypes::kPdfType, FileTypes::kUnknownType}) {
            const TypeRecord &record = m_records.emplace_back(TypeRecord{name, std::nullopt});
            m_types.emplace(record.name, &record);
        }
        // Debian's Qt carries no copy of its own: without the package every file
        // would fall under Other without a word.
        if (!QMimeDatabase().mimeTypeForName(QLatin1StringView(FileTypes::kUnknownType)).isValid())
            qWarning("Tarnwick: no shared-mime-info database was found (package shared-mime-info); "
                     "every file is sorted under Other");
    }

    // The caller holds m_mutex exclusively.
    const TypeRecord &addType(std::string_view name, std::optional<Family> family)
    {
        if (const auto it = m_types.find(name); it != m_types.end())
            return *it->second;
        const std::string &kept = m_names.emplace_back(name);
        const TypeRecord &record = m_records.emplace_back(TypeRecord{kept, family});
        m_types.emplace(record.name, &record);
        return record;
    }

    std::shared_mutex m_mutex;
    std::deque<std::string> m_names; // a deque never moves what it holds
    std::deque<TypeRecord> m_records;
    std::unordered_map<std::string_view, const TypeRecord *> m_types;
    std::unordered_map<std::string, const TypeRecord *, StringHash, std::equal_to<>> m_extensions;
};

QByteArray shared(std::string_view name)
{
    return QByteArray::fromRawData(name.data(), static_cast<qsizetype>(name.size()));
}

// Whether the part before the extension can make a two-part extension: numbered
// parts (versions, dates, "photo.1.jpg") never do, and leaving them out keeps
// the kept extensions few.
bool joinsExtension(const QByteArray &fileName, qsizetype from, qsizetype to)
{
    if (to - from > kMaxExtension)
        return false;
    for (qsizetype i = from; i < to; ++i)
        if (fileName[i] < '0' || fileName[i] > '9')
            return true;
    return false;
}

} // namespace

namespace FileTypes {

// The type follows the extension alone, looked up as "x." plus the lower-case
// extension: a name without one is unknown even where the database has a
// pattern for whole names (Makefile, README*), case-sensitive patterns meet
// their lower-case twin (*.C is C, not C++), and an extension has one type
// wherever it appears. Two-part extensions are looked up whole ("tar.gz"); the
// database answers for the last part when it has no pattern for both.
QByteArray typeForFileName(const QByteArray &fileName)
{
    const qsizetype lastDot = fileName.lastIndexOf('.');
    const qsizetype lastSize = fileName.size() - lastDot - 1;
    // No dot, only the leading dot of a hidden name, or nothing after the dot.
    if (lastDot <= 0 || lastSize == 0 || lastSize > kMaxExtension)
        return shared(kUnknownType);

    qsizetype from = lastDot + 1;
    const qsizetype previousDot = fileName.lastIndexOf('.', lastDot - 1);
    if (previousDot > 0 && joinsExtension(fileName, previousDot + 1, lastDot))
        from = previousDot + 1;

    char key[2 * kMaxExtension + 1];
    const auto size = static_cast<std::size_t>(fileName.size() - from);
    for (std::size_t i = 0; i < size; ++i) {
        const char c = fileName[from + static_cast<qsizetype>(i)];
        key[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return shared(Registry::instance().forExtension(std::string_view(key, size)).name);
}

bool conformsTo(const QByteArray &mimeType, Family family)
{
    const std::string_view name(mimeType.constData(), static_cast<std::size_t>(mimeType.size()));
    return Registry::instance().forType(name).family == family;
}

const char *internType(QByteArrayView mimeType)
{
    const std::string_view name(mimeType.data(), static_cast<std::size_t>(mimeType.size()));
    return Registry::instance().forType(name).name.data();
}

bool isFolderType(const QByteArray &mimeType)
{
    return mimeType == kFolderType;
}

bool isPdfType(const QByteArray &mimeType)
{
    return mimeType == kPdfType;
}

} // namespace FileTypes

} // namespace tarnwick
