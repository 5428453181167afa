/*
 * Holds the persistent record of settings and deleted-byte tallies, converts it to and from the
 * JSON object stored under DeleteData, and reconciles it with what another process wrote to the
 * same file. decode() builds a record leniently and keeps its own encode() as m_saved;
 * archiveProblem() reads the same archive strictly and reports each bad key. storeTo() queues a
 * merge on the SettingsFile that adds only this process's counter growth since m_saved and writes
 * only the settings changed since then. After synchronize() succeeds, adoptStored() takes in the
 * others' changes and makes the written object the new m_saved. The shared record sits behind one
 * mutex-guarded shared_ptr that store() creates on demand and setStore() and readFrom() replace.
 */
#include "settings/SettingsRecord.h"

#include "model/FileTypeTable.h"
#include "settings/SettingsFile.h"
#include "support/Saturating.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <mutex>
#include <utility>

namespace tarnwick {

namespace {

// Upper bound of a counter in archiveProblem(): any whole number a qint64 can hold.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

qint64 readInteger(const QJsonObject &archive, const char *key)
{
    // A missing key reads as 0 here, so a file written by a program with fewer keys still decodes.
    return SettingsFile::integerFromJson(archive.value(QLatin1String(key)));
}

// A tally as the application takes it from any file: a count of bytes is
// never below 0, so a damaged negative one counts as nothing rather than
// stopping the record from being saved.
qint64 counterFromJson(const QJsonValue &v)
{
    // Example: a stored -5 reads as 0, while 7 stays 7.
    return std::max<qint64>(0, SettingsFile::integerFromJson(v));
}

// v as a message shows it.
QString shownValue(const QJsonValue &v)
{
    // Undefined falls to the default branch, so it shows as null, the same as a JSON null.
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // A whole number in all its digits, as it was written; any other in
        // the fewest digits that give it back.
        if (const qint64 whole = v.toInteger(); double(whole) == v.toDouble())
            return QString::number(whole);
        // Example: 3.0 shows as 3. For 2.5, toInteger() gives 0, which differs from 2.5, so it
        // shows as 2.5; 1e20 is beyond qint64 and shows as 1e+20.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::String:
        // Only the first 40 UTF-16 units are shown, so a long damaged value cannot swamp the
        // message.
        return QLatin1Char('"') + v.toString().left(40) + QLatin1Char('"');
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    default:
        return QStringLiteral("null");
    }
}

// The strict reading of one key: empty when the archive lacks it (it reads
// as 0, as everywhere) or holds a whole number from 0 to high.
QString wholeNumberProblem(const QJsonObject &archive, const char *key, qint64 high)
{
    const QJsonValue v = archive.value(QLatin1String(key));
    if (v.isUndefined())
        return {};
    // toInteger() answers the fallback for a fraction or a number beyond 64
    // bits, and -1 is out of range here anyway.
    const qint64 n = v.isDouble() ? v.toInteger(-1) : -1;
    // Example: a stored 5 for a day index with high 2 yields "DeleteData.oldFlagIndex is 5, not a
    // whole number from 0 to 2".
    if (n >= 0 && n <= high)
        return {};
    return QStringLiteral("%1.%2 is %3, not a whole number from 0 to %4")
        .arg(QLatin1String(SettingsRecord::kDefaultsKey), QLatin1String(key), shownValue(v))
        .arg(high);
}

// Lenient reading for decode(): any nonzero number counts as true and anything else as false,
// while archiveProblem() accepts only 0 and 1 among numbers.
bool readBool(const QJsonObject &archive, const char *key)
{
    const QJsonValue v = archive.value(QLatin1String(key));
    if (v.isBool())
        return v.toBool();
    return v.isDouble() && v.toDouble() != 0.0;
}

// The stored sort keys: whatever is not a number naming an order is Name,
// whatever is missing (a file of a program with fewer lists) its category's
// default; a damaged entry never costs the others.
SortKey::PerCategory sortKeysFromJson(const QJsonValue &v)
{
    // Starts from the defaults so that categories absent from the stored array keep their own
    // default.
    SortKey::PerCategory keys = SortKey::defaults();
    const QJsonArray stored = v.toArray();
    // Reads at most keys.size() entries: surplus stored entries are ignored, and a shorter array
    // leaves the remaining categories at their defaults.
    for (std::size_t type = 0; type < keys.size() && qsizetype(type) < stored.size(); ++type) {
        const QJsonValue key = stored.at(qsizetype(type));
        keys[type] = key.isDouble() ? SortKey::of(key.toInteger(-1)) : SortKey::Name;
    }
    return keys;
}

bool isCounterKey(const QString &key)
{
    // A linear scan over the file-type table's counter names; storeTo() uses it to tell tallies,
    // which are added, from settings, which are replaced.
    for (const FileTypeTable::Row &row : FileTypeTable::fileTypes())
        if (key == QLatin1String(row.counter))
            return true;
    return false;
}

// Adds a signed amount to a counter, saturating at both ends.
void addSigned(std::atomic<qint64> &counter, qint64 amount)
{
    // compare_exchange_weak reloads current when it fails, so each retry adds amount to the latest
    // value; a negative amount lowers the counter.
    qint64 current = counter.load();
    while (!counter.compare_exchange_weak(current, Saturating::add(current, amount))) {
    }
}

// A folder path: the settings file keeps it as text; the tools never read it.
const QLatin1String kMoveDestinationKey("lastMoveDestination");
// Shared by encode(), decode() and textListProblem(), so the written key and the checked key
// cannot drift apart.
const QLatin1String kExcludedFoldersKey("excludedFolders");
const QLatin1String kExcludedPatternsKey("excludedPatterns");

// A list the tools act by: anything but a list of texts is a problem, since
// reading it as empty would touch what the user excluded.
QString textListProblem(const QJsonObject &archive, QLatin1String key)
{
    const QJsonValue v = archive.value(key);
    // A missing list is no problem: decode() reads it as empty, the same as a fresh install.
    if (v.isUndefined() || SettingsFile::isTextList(v))
        return {};
    return QStringLiteral("%1.%2 is %3, not a list of texts")
        .arg(QLatin1String(SettingsRecord::kDefaultsKey), key, shownValue(v));
}

std::mutex &storeMutex()
{
    // Function-local statics are built on first call, and the language makes that initialisation
    // thread-safe.
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<SettingsRecord> &sharedStore()
{
    static std::shared_ptr<SettingsRecord> record;
    return record;
}

} // namespace

qint64 SettingsRecord::smallerSize() const
{
    // Any index other than 1..3, including a damaged negative one, gives the 5,000-byte limit; for
    // example, index 7 gives 5,000.
    switch (smallerMaxIndex()) {
    case 1:
        return 20'000;
    case 2:
        return 50'000;
    case 3:
        return 100'000;
    default:
        return 5'000;
    }
}

qint64 SettingsRecord::miniSize() const
{
    // The same mapping scaled by a thousand: index 2 gives 50,000,000, and anything outside 1..3
    // gives 5,000,000.
    switch (largeMinSizeIndex()) {
    case 1:
        return 20'000'000;
    case 2:
        return 50'000'000;
    case 3:
        return 100'000'000;
    default:
        return 5'000'000;
    }
}

qint64 SettingsRecord::inDays() const
{
    // Index 0 is the widest window; 1 gives 90 days, and every other value, negative ones
    // included, gives 30.
    switch (lastAccessedIndex()) {
    case 0:
        return 180;
    case 1:
        return 90;
    default:
        return 30;
    }
}

qint64 SettingsRecord::outDays() const
{
    // Larger indexes mean older files: 0 gives 360, 1 gives 720, and anything else gives 1080.
    switch (oldFlagIndex()) {
    case 0:
        return 360;
    case 1:
        return 720;
    default:
        return 1080;
    }
}

QString SettingsRecord::moveDestination() const
{
    std::lock_guard<std::mutex> lock(m_moveDestinationMutex);
    return m_moveDestination;
}

void SettingsRecord::setMoveDestination(const QString &folder)
{
    std::lock_guard<std::mutex> lock(m_moveDestinationMutex);
    m_moveDestination = folder;
}

SortKey::PerCategory SettingsRecord::sortKeys() const
{
    SortKey::PerCategory keys{};
    // Each category is loaded on its own, so the copy is assembled one atomic at a time rather
    // than taken as one snapshot.
    for (std::size_t type = 0; type < keys.size(); ++type)
        keys[type] = m_sortKeys[type].load();
    return keys;
}

void SettingsRecord::setSortKeys(const SortKey::PerCategory &keys)
{
    for (std::size_t type = 0; type < keys.size(); ++type)
        m_sortKeys[type].store(SortKey::of(keys[type]));
}

AutoCleanRule SettingsRecord::autoCleanRule() const
{
    std::lock_guard<std::mutex> lock(m_rulesMutex);
    return m_autoCleanRule;
}

void SettingsRecord::setAutoCleanRule(const AutoCleanRule &rule)
{
    std::lock_guard<std::mutex> lock(m_rulesMutex);
    m_autoCleanRule = rule;
}

Exclusions SettingsRecord::exclusions() const
{
    std::lock_guard<std::mutex> lock(m_rulesMutex);
    return m_exclusions;
}

void SettingsRecord::setExclusions(const Exclusions &exclusions)
{
    std::lock_guard<std::mutex> lock(m_rulesMutex);
    m_exclusions = exclusions;
}

ScanThresholds SettingsRecord::scanThresholds() const
{
    // The order of the values follows the ScanThresholds initialiser: large-file limit, small-file
    // limit, recent days, then old days.
    return {miniSize(), smallerSize(), inDays(), outDays()};
}

qint64 SettingsRecord::altogether() const
{
    qint64 sum = 0;
    for (qint64 v : values())
        sum = Saturating::add(sum, v);
    return sum;
}

QList<qint64> SettingsRecord::values() const
{
    return {pictures(), movie(), audio(), archives(), pdf(), folder(), others()};
}

std::atomic<qint64> *SettingsRecord::counterFor(qint64 contentType)
{
    // Example: -1 or 7 gives nullptr, and every caller then skips the update.
    if (contentType < 0 || contentType >= kCounterCount)
        return nullptr;
    return &m_counters[static_cast<std::size_t>(contentType)];
}

qint64 SettingsRecord::deletedBytes(qint64 contentType) const
{
    if (contentType < 0 || contentType >= kCounterCount)
        return 0;
    return m_counters[static_cast<std::size_t>(contentType)].load();
}

void SettingsRecord::setDeletedBytes(qint64 contentType, qint64 bytes)
{
    if (std::atomic<qint64> *counter = counterFor(contentType))
        counter->store(bytes);
}

void SettingsRecord::addDeletedBytes(qint64 contentType, qint64 bytes)
{
    std::atomic<qint64> *counter = counterFor(contentType);
    // A zero or negative amount is dropped, so a credit can never lower a tally.
    if (!counter || bytes <= 0)
        return;
    // A compare-exchange loop rather than fetch_add: two deletions crediting
    // at once must both count, and the sum must stop at the limit, not wrap.
    qint64 current = counter->load();
    while (!counter->compare_exchange_weak(current, Saturating::add(current, bytes))) {
    }
}

void SettingsRecord::creditFreed(const FreedBytes &freed)
{
    for (std::size_t type = 0; type < freed.size(); ++type)
        addDeletedBytes(qint64(type), freed[type]);
}

QJsonObject SettingsRecord::encode() const
{
    QJsonObject archive;
    for (const FileTypeTable::Row &row : FileTypeTable::fileTypes())
        archive.insert(QLatin1String(row.counter), deletedBytes(row.contentType));
    archive.insert(QStringLiteral("largeMinsizeIndex"), largeMinSizeIndex());
    archive.insert(QStringLiteral("lastAccesedIndex"), lastAccessedIndex());
    archive.insert(QStringLiteral("is_hidden_delete_prompt"), hideDeletePrompt());
    archive.insert(QStringLiteral("oldFlagIndex"), oldFlagIndex());
    archive.insert(QStringLiteral("smallerMaxIndex"), smallerMaxIndex());
    // Omitting an empty destination keeps the key out of the archive until the user picks a
    // folder; adoptStored() compares it as undefined on both sides.
    if (const QString destination = moveDestination(); !destination.isEmpty())
        archive.insert(kMoveDestinationKey, destination);
    QJsonArray keys;
    // Written in table order, one number per category, which is the order sortKeysFromJson() reads
    // back.
    for (const qint32 key : sortKeys())
        keys.append(key);
    archive.insert(QStringLiteral("sortKeys"), keys);
    archive.insert(QLatin1String(AutoCleanRule::kKey), autoCleanRule().toJson());
    const Exclusions excluded = exclusions();
    archive.insert(kExcludedFoldersKey, QJsonArray::fromStringList(excluded.folders()));
    archive.insert(kExcludedPatternsKey, QJsonArray::fromStringList(excluded.patterns()));
    return archive;
}

std::shared_ptr<SettingsRecord> SettingsRecord::decode(const QJsonValue &value)
{
    if (!value.isObject())
        return nullptr;
    const QJsonObject archive = value.toObject();
    auto record = std::make_shared<SettingsRecord>();
    for (const FileTypeTable::Row &row : FileTypeTable::fileTypes())
        record->setDeletedBytes(row.contentType, counterFromJson(archive.value(QLatin1String(row.counter))));
    record->setLargeMinSizeIndex(readInteger(archive, "largeMinsizeIndex"));
    record->setLastAccessedIndex(readInteger(archive, "lastAccesedIndex"));
    record->setHideDeletePrompt(readBool(archive, "is_hidden_delete_prompt"));
    record->setOldFlagIndex(readInteger(archive, "oldFlagIndex"));
    record->setSmallerMaxIndex(readInteger(archive, "smallerMaxIndex"));
    record->setMoveDestination(archive.value(kMoveDestinationKey).toString());
    record->setSortKeys(sortKeysFromJson(archive.value(QLatin1String("sortKeys"))));
    record->setAutoCleanRule(AutoCleanRule::fromJson(archive.value(QLatin1String(AutoCleanRule::kKey))));
    record->setExclusions(
        Exclusions(SettingsFile::textsFromJson(archive.value(kExcludedFoldersKey)),
                   SettingsFile::textsFromJson(archive.value(kExcludedPatternsKey))));
    // m_saved holds the normalised encoding, not the raw archive. A key the file stored as text
    // reads as 0 and is saved as 0; storeTo() therefore sees no local change and leaves the file's
    // value in place.
    record->m_saved = record->encode();
    return record;
}

std::shared_ptr<SettingsRecord> SettingsRecord::store()
{
    std::lock_guard<std::mutex> lock(storeMutex());
    std::shared_ptr<SettingsRecord> &record = sharedStore();
    // Created lazily under storeMutex(); callers receive a shared_ptr copy that stays valid even
    // after setStore() swaps the record.
    if (!record)
        record = std::make_shared<SettingsRecord>();
    return record;
}

std::shared_ptr<SettingsRecord> SettingsRecord::storeSlot()
{
    return store();
}

void SettingsRecord::setStore(std::shared_ptr<SettingsRecord> record)
{
    std::shared_ptr<SettingsRecord> old;
    {
        std::lock_guard<std::mutex> lock(storeMutex());
        old = std::exchange(sharedStore(), std::move(record));
    }
    // old is released here, outside the lock; holders of it keep it alive.
}

bool SettingsRecord::storeTo(SettingsFile &defaults, QString *error)
{
    const std::shared_ptr<SettingsRecord> record = store();
    // Encoded once, outside the merge: the same object is the delta source here and the baseline
    // adoptStored() compares against later.
    const QJsonObject encoded = record->encode();
    QJsonObject saved;
    {
        std::lock_guard<std::mutex> lock(record->m_savedMutex);
        saved = record->m_saved;
    }
    // The merge runs inside synchronize(), so its result is passed back through this shared object
    // rather than a return value.
    auto written = std::make_shared<QJsonObject>();
    defaults.mergeValue(QLatin1String(kDefaultsKey), [encoded, saved, written](const QJsonValue &onDisk) {
        // When the file lacks the key or holds a non-object under it, the merge starts from an
        // empty object and writes everything encoded.
        QJsonObject merged = onDisk.isObject() ? onDisk.toObject() : QJsonObject();
        for (auto it = encoded.begin(); it != encoded.end(); ++it) {
            const QString &key = it.key();
            if (isCounterKey(key)) {
                // An increment stays an increment: this process's deletions
                // since it last read the file, on top of whatever is there now.
                const qint64 own = Saturating::subtract(SettingsFile::integerFromJson(it.value()),
                                                 SettingsFile::integerFromJson(saved.value(key)));
                // Example: saved pictures 100, encoded 150 (own growth 50), and another process
                // has since written 300: the file gets 350. The result never drops below 0.
                merged.insert(key, std::max<qint64>(0, Saturating::add(counterFromJson(merged.value(key)), own)));
            } else if (!merged.contains(key) || it.value() != saved.value(key)) {
                // A setting is written only where the file lacks it or this process changed it
                // since m_saved. Example: saved oldFlagIndex 0, still 0 here, file holds 2: the 2
                // stays.
                merged.insert(key, it.value());
            }
        }
        *written = merged;
        return QJsonValue(merged);
    });
    // On failure the record and m_saved stay as they were, so the next storeTo() measures these
    // deletions again instead of losing them.
    if (!defaults.synchronize(error))
        return false;
    record->adoptStored(*written, encoded);
    return true;
}

void SettingsRecord::adoptStored(const QJsonObject &written, const QJsonObject &encoded)
{
    // Deletions made elsewhere are added, so deletions made here while the
    // file was written still count.
    for (const FileTypeTable::Row &row : FileTypeTable::fileTypes()) {
        const QLatin1String key(row.counter);
        // Example: encoded pictures 150 and written 350 give 200 from others. If this process
        // credited 10 more during the write, the counter goes from 160 to 360.
        const qint64 others = Saturating::subtract(SettingsFile::integerFromJson(written.value(key)),
                                            SettingsFile::integerFromJson(encoded.value(key)));
        if (others != 0)
            addSigned(*counterFor(row.contentType), others);
    }
    // A setting changed elsewhere is taken unless it changed here meanwhile.
    if (const std::shared_ptr<SettingsRecord> theirs = decode(written)) {
        const QJsonObject now = encode();
        const auto unchanged = [&](const char *key) {
            // Compares the live value with what was encoded before the write: a setting the user
            // changed during the write keeps the user's value.
            return now.value(QLatin1String(key)) == encoded.value(QLatin1String(key));
        };
        if (unchanged("largeMinsizeIndex"))
            setLargeMinSizeIndex(theirs->largeMinSizeIndex());
        if (unchanged("lastAccesedIndex"))
            setLastAccessedIndex(theirs->lastAccessedIndex());
        if (unchanged("oldFlagIndex"))
            setOldFlagIndex(theirs->oldFlagIndex());
        if (unchanged("is_hidden_delete_prompt"))
            setHideDeletePrompt(theirs->hideDeletePrompt());
        if (unchanged("smallerMaxIndex"))
            setSmallerMaxIndex(theirs->smallerMaxIndex());
        if (unchanged(kMoveDestinationKey.data()))
            setMoveDestination(theirs->moveDestination());
        if (unchanged("sortKeys"))
            setSortKeys(theirs->sortKeys());
        if (unchanged(AutoCleanRule::kKey))
            setAutoCleanRule(theirs->autoCleanRule());
        // Folders and patterns are taken together, so one Exclusions value never mixes this
        // process's list with another's.
        if (unchanged(kExcludedFoldersKey.data()) && unchanged(kExcludedPatternsKey.data()))
            setExclusions(theirs->exclusions());
    }
    std::lock_guard<std::mutex> lock(m_savedMutex);
    // The merged object, others' keys included, becomes the baseline for the next storeTo()'s
    // deltas.
    m_saved = written;
}

QString SettingsRecord::archiveProblem(const QJsonValue &archive)
{
    // A missing archive is a fresh install, not a problem.
    if (archive.isUndefined())
        return {};
    if (!archive.isObject())
        return QStringLiteral("%1 is %2, not an object").arg(QLatin1String(kDefaultsKey), shownValue(archive));
    const QJsonObject object = archive.toObject();
    QStringList problems;
    for (const FileTypeTable::Row &row : FileTypeTable::fileTypes())
        problems << wholeNumberProblem(object, row.counter, kMax);
    problems << wholeNumberProblem(object, "largeMinsizeIndex", kLargestIndex)
             << wholeNumberProblem(object, "smallerMaxIndex", kLargestIndex)
             << wholeNumberProblem(object, "lastAccesedIndex", kLargestDaysIndex)
             << wholeNumberProblem(object, "oldFlagIndex", kLargestDaysIndex);
    const QJsonValue prompt = object.value(QLatin1String("is_hidden_delete_prompt"));
    // Numbers 0 and 1 are read as false and true, as decode() does.
    const bool zeroOrOne = prompt.isDouble() && (prompt.toDouble() == 0 || prompt.toDouble() == 1);
    if (!prompt.isUndefined() && !prompt.isBool() && !zeroOrOne)
        problems << QStringLiteral("%1.is_hidden_delete_prompt is %2, not true or false")
                        .arg(QLatin1String(kDefaultsKey), shownValue(prompt));
    problems << textListProblem(object, kExcludedFoldersKey) << textListProblem(object, kExcludedPatternsKey)
             << AutoCleanRule::problem(object.value(QLatin1String(AutoCleanRule::kKey)));
    problems.removeAll(QString());
    // Empty entries are dropped before joining, so a clean archive yields an empty string.
    // Example: "DeleteData.oldFlagIndex is 5, not a whole number from 0 to 2;
    // DeleteData.excludedFolders is an object, not a list of texts".
    return problems.join(QStringLiteral("; "));
}

bool SettingsRecord::readFrom(SettingsFile &defaults)
{
    // A missing key comes back as Undefined, so decode() gives nullptr and the current shared
    // record is kept.
    std::shared_ptr<SettingsRecord> record = decode(defaults.value(QLatin1String(kDefaultsKey)));
    if (!record)
        return false;
    setStore(std::move(record));
    return true;
}

} // namespace tarnwick
