/*
 * Keeps the application's settings record in memory and on disk. The record holds atomic tallies
 * of deleted bytes, one per content type, and a few index settings that become scan thresholds.
 * One shared record sits behind a mutex: store() makes it on first use, and readFrom() or
 * set_store() replace it. encode() and decode() turn the record into JSON and back, and
 * archiveProblem() reads the same archive strictly to build messages. storeTo() merges with
 * whatever is on disk, so several processes add up their tallies rather than overwrite them.
 * m_saved is the last JSON read or written, and whatever differs from it is this process's own
 * contribution.
 */
#include "settings/TWStoreObject.h"

#include "model/TWFileTypeTable.h"
#include "platform/TWUserDefaults.h"
#include "support/Saturating.h"

#include <QJsonValue>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <mutex>
#include <utility>

namespace {

// Upper bound for a byte counter in archiveProblem(): any non-negative 64-bit value passes.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

qint64 readInteger(const QJsonObject &archive, const char *key)
{
    return TWUserDefaults::integerFromJson(archive.value(QLatin1String(key)));
}

// A tally as the application takes it from any file: a count of bytes is
// never below 0, so a damaged negative one counts as nothing rather than
// stopping the record from being saved.
qint64 counterFromJson(const QJsonValue &v)
{
    return std::max<qint64>(0, TWUserDefaults::integerFromJson(v));
}

// v as a message shows it.
QString shownValue(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // A whole number in all its digits, as it was written; any other in
        // the fewest digits that give it back.
        if (const qint64 whole = v.toInteger(); double(whole) == v.toDouble())
            return QString::number(whole);
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    // A string shows only its first 40 characters, in quotes, so a damaged value cannot flood the
    // message.
    case QJsonValue::String:
        return QLatin1Char('"') + v.toString().left(40) + QLatin1Char('"');
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    // Only Null and Undefined are left here, and both show as null.
    default:
        return QStringLiteral("null");
    }
}

// The strict reading of one key: empty when the archive lacks it (it reads
// as 0, as everywhere) or holds a whole number from 0 to high.
QString wholeNumberProblem(const QJsonObject &archive, const char *key, qint64 high)
{
    const QJsonValue v = archive.value(QLatin1String(key));
    // An absent key is fine, but one present as null, a string or a bool is not, since it is not a
    // double and reads as -1.
    if (v.isUndefined())
        return {};
    // toInteger() answers the fallback for a fraction or a number beyond 64
    // bits, and -1 is out of range here anyway.
    const qint64 n = v.isDouble() ? v.toInteger(-1) : -1;
    if (n >= 0 && n <= high)
        return {};
    // For smallerMaxIndex holding 2.5, toInteger(-1) gives -1, and the message reads
    // "<kDefaultsKey>.smallerMaxIndex is 2.5, not a whole number from 0 to <high>".
    return QStringLiteral("%1.%2 is %3, not a whole number from 0 to %4")
        .arg(QLatin1String(TWStoreObject::kDefaultsKey), QLatin1String(key), shownValue(v))
        .arg(high);
}

// Lenient reading: a bool as itself, any nonzero number as true, and anything else (a string,
// null, a missing key) as false. archiveProblem() is stricter and flags numbers other than 0 and
// 1.
bool readBool(const QJsonObject &archive, const char *key)
{
    const QJsonValue v = archive.value(QLatin1String(key));
    if (v.isBool())
        return v.toBool();
    return v.isDouble() && v.toDouble() != 0.0;
}

// Whether key is one of the file-type table's counters; storeTo() merges those as increments and
// every other key as a setting.
bool isCounterKey(const QString &key)
{
    for (const TWFileTypeTable::Row &row : TWFileTypeTable::fileTypes())
        if (key == QLatin1String(row.counter))
            return true;
    return false;
}

// Adds a signed amount to a counter, saturating at both ends.
void addSigned(std::atomic<qint64> &counter, qint64 amount)
{
    // On failure compare_exchange_weak loads the latest value into current, so each retry
    // recomputes the sum from what another thread just left.
    qint64 current = counter.load();
    while (!counter.compare_exchange_weak(current, Saturating::add(current, amount))) {
    }
}

std::mutex &storeMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Empty until store() or set_store() fills it; always read or replaced under storeMutex().
std::shared_ptr<TWStoreObject> &sharedStore()
{
    static std::shared_ptr<TWStoreObject> record;
    return record;
}

} // namespace

qint64 TWStoreObject::smallerSize() const
{
    // Index to byte threshold: 1 gives 20,000, and 0 or any index outside 1..3 (negatives too)
    // gives 5,000.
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

qint64 TWStoreObject::miniSize() const
{
    // The same scheme as smallerSize(), a thousand times larger: index 2 gives 50,000,000, and any
    // unknown index gives 5,000,000.
    switch (largeMinsizeIndex()) {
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

qint64 TWStoreObject::inDays() const
{
    // A larger index means fewer days here: 0 gives 180, 1 gives 90, and any other value gives 30.
    switch (lastAccesedIndex()) {
    case 0:
        return 180;
    case 1:
        return 90;
    default:
        return 30;
    }
}

qint64 TWStoreObject::outDays() const
{
    // A larger index means more days here: 0 gives 360, 1 gives 720, and any other value gives
    // 1080.
    switch (oldFlagIndex()) {
    case 0:
        return 360;
    case 1:
        return 720;
    default:
        return 1080;
    }
}

TWScanThresholds TWStoreObject::scanThresholds() const
{
    return {miniSize(), smallerSize(), inDays(), outDays()};
}

qint64 TWStoreObject::altogether() const
{
    // Saturating, so a sum of large tallies stops at the qint64 maximum instead of turning
    // negative.
    qint64 sum = 0;
    for (qint64 v : values())
        sum = Saturating::add(sum, v);
    return sum;
}

QList<qint64> TWStoreObject::values() const
{
    return {pictrue(), movie(), audio(), arhive(), pdf(), folder(), others()};
}

std::atomic<qint64> *TWStoreObject::counterFor(qint64 cotentType)
{
    // Types outside 0..kCounterCount-1 answer nullptr, which setDeletedBytes() and
    // addDeletedBytes() take as nothing to do.
    if (cotentType < 0 || cotentType >= kCounterCount)
        return nullptr;
    return &m_counters[static_cast<std::size_t>(cotentType)];
}

qint64 TWStoreObject::deletedBytes(qint64 cotentType) const
{
    if (cotentType < 0 || cotentType >= kCounterCount)
        return 0;
    return m_counters[static_cast<std::size_t>(cotentType)].load();
}

void TWStoreObject::setDeletedBytes(qint64 cotentType, qint64 bytes)
{
    // Stores bytes as given, with no clamp; decode() passes only values counterFromJson() kept
    // from going negative.
    if (std::atomic<qint64> *counter = counterFor(cotentType))
        counter->store(bytes);
}

void TWStoreObject::addDeletedBytes(qint64 cotentType, qint64 bytes)
{
    std::atomic<qint64> *counter = counterFor(cotentType);
    // Zero and negative amounts are ignored here; a counter goes down only through
    // setDeletedBytes() or adoptStored().
    if (!counter || bytes <= 0)
        return;
    // A compare-exchange loop rather than fetch_add: two deletions crediting
    // at once must both count, and the sum must stop at the limit, not wrap.
    qint64 current = counter->load();
    while (!counter->compare_exchange_weak(current, Saturating::add(current, bytes))) {
    }
}

void TWStoreObject::creditFreed(const FreedBytes &freed)
{
    // The index into freed is the content type; addDeletedBytes() drops indexes past the counters
    // and entries that are not positive.
    for (std::size_t type = 0; type < freed.size(); ++type)
        addDeletedBytes(qint64(type), freed[type]);
}

QJsonObject TWStoreObject::encode() const
{
    QJsonObject archive;
    // storeTo(), adoptStored() and archiveProblem() rely on these same key names.
    for (const TWFileTypeTable::Row &row : TWFileTypeTable::fileTypes())
        archive.insert(QLatin1String(row.counter), deletedBytes(row.cotentType));
    archive.insert(QStringLiteral("largeMinsizeIndex"), largeMinsizeIndex());
    archive.insert(QStringLiteral("lastAccesedIndex"), lastAccesedIndex());
    archive.insert(QStringLiteral("is_hidden_delete_prompt"), is_hidden_delete_prompt());
    archive.insert(QStringLiteral("oldFlagIndex"), oldFlagIndex());
    archive.insert(QStringLiteral("smallerMaxIndex"), smallerMaxIndex());
    return archive;
}

std::shared_ptr<TWStoreObject> TWStoreObject::decode(const QJsonValue &value)
{
    // A missing or non-object value gives nullptr, and readFrom() then keeps the current record.
    if (!value.isObject())
        return nullptr;
    const QJsonObject archive = value.toObject();
    auto record = std::make_shared<TWStoreObject>();
    for (const TWFileTypeTable::Row &row : TWFileTypeTable::fileTypes())
        record->setDeletedBytes(row.cotentType, counterFromJson(archive.value(QLatin1String(row.counter))));
    record->setLargeMinsizeIndex(readInteger(archive, "largeMinsizeIndex"));
    record->setLastAccesedIndex(readInteger(archive, "lastAccesedIndex"));
    record->setIs_hidden_delete_prompt(readBool(archive, "is_hidden_delete_prompt"));
    record->setOldFlagIndex(readInteger(archive, "oldFlagIndex"));
    record->setSmallerMaxIndex(readInteger(archive, "smallerMaxIndex"));
    // The baseline is the record's own encoding, not the raw archive. So a value the reading
    // changed (a negative counter made 0) does not count as this process's increment in the next
    // storeTo(). The record is not shared yet, so no lock is taken.
    record->m_saved = record->encode();
    return record;
}

std::shared_ptr<TWStoreObject> TWStoreObject::store()
{
    // Made on first use and default-constructed; every caller then shares this record until
    // set_store() replaces it.
    std::lock_guard<std::mutex> lock(storeMutex());
    std::shared_ptr<TWStoreObject> &record = sharedStore();
    if (!record)
        record = std::make_shared<TWStoreObject>();
    return record;
}

std::shared_ptr<TWStoreObject> TWStoreObject::_store()
{
    return store();
}

void TWStoreObject::set_store(std::shared_ptr<TWStoreObject> record)
{
    std::shared_ptr<TWStoreObject> old;
    {
        std::lock_guard<std::mutex> lock(storeMutex());
        old = std::exchange(sharedStore(), std::move(record));
    }
    // old is released here, outside the lock; holders of it keep it alive.
}

bool TWStoreObject::storeTo(TWUserDefaults &defaults, QString *error)
{
    // Both snapshots are taken before the merge (encode() first, then m_saved under its lock), and
    // the callback works only on these copies.
    const std::shared_ptr<TWStoreObject> record = store();
    const QJsonObject encoded = record->encode();
    QJsonObject saved;
    {
        std::lock_guard<std::mutex> lock(record->m_savedMutex);
        saved = record->m_saved;
    }
    // Carries the merged object out of the callback for adoptStored(), which runs only after a
    // successful write.
    auto written = std::make_shared<QJsonObject>();
    defaults.mergeValue(QLatin1String(kDefaultsKey), [encoded, saved, written](const QJsonValue &onDisk) {
        QJsonObject merged = onDisk.isObject() ? onDisk.toObject() : QJsonObject();
        for (auto it = encoded.begin(); it != encoded.end(); ++it) {
            const QString &key = it.key();
            // Example: saved 100, encoded 150 and 300 on disk give own 50 and a stored 350. If
            // nothing was deleted here, own is 0 and the disk value stays.
            if (isCounterKey(key)) {
                // An increment stays an increment: this process's deletions
                // since it last read the file, on top of whatever is there now.
                const qint64 own = Saturating::subtract(TWUserDefaults::integerFromJson(it.value()),
                                                 TWUserDefaults::integerFromJson(saved.value(key)));
                merged.insert(key, std::max<qint64>(0, Saturating::add(counterFromJson(merged.value(key)), own)));
            } else if (!merged.contains(key) || it.value() != saved.value(key)) {
                merged.insert(key, it.value());
            }
        }
        *written = merged;
        return QJsonValue(merged);
    });
    // On failure nothing is adopted and m_saved is unchanged, so the next call counts the same
    // increments from the same baseline.
    if (!defaults.synchronize(error))
        return false;
    record->adoptStored(*written, encoded);
    return true;
}

void TWStoreObject::adoptStored(const QJsonObject &written, const QJsonObject &encoded)
{
    // Deletions made elsewhere are added, so deletions made here while the
    // file was written still count.
    for (const TWFileTypeTable::Row &row : TWFileTypeTable::fileTypes()) {
        const QLatin1String key(row.counter);
        // Example: encoded 150 and written 350 mean other processes added 200. If this counter
        // reached 170 during the write, it ends at 370.
        const qint64 others = Saturating::subtract(TWUserDefaults::integerFromJson(written.value(key)),
                                            TWUserDefaults::integerFromJson(encoded.value(key)));
        if (others != 0)
            addSigned(*counterFor(row.cotentType), others);
    }
    // A setting changed elsewhere is taken unless it changed here meanwhile.
    if (const std::shared_ptr<TWStoreObject> theirs = decode(written)) {
        // now is taken after the counters were adjusted; only settings are compared, each against
        // the encoding storeTo() merged.
        const QJsonObject now = encode();
        const auto unchanged = [&](const char *key) {
            return now.value(QLatin1String(key)) == encoded.value(QLatin1String(key));
        };
        if (unchanged("largeMinsizeIndex"))
            setLargeMinsizeIndex(theirs->largeMinsizeIndex());
        if (unchanged("lastAccesedIndex"))
            setLastAccesedIndex(theirs->lastAccesedIndex());
        if (unchanged("oldFlagIndex"))
            setOldFlagIndex(theirs->oldFlagIndex());
        if (unchanged("is_hidden_delete_prompt"))
            setIs_hidden_delete_prompt(theirs->is_hidden_delete_prompt());
        if (unchanged("smallerMaxIndex"))
            setSmallerMaxIndex(theirs->smallerMaxIndex());
    }
    // The written object becomes the new baseline, so the next storeTo() counts only deletions
    // made after this point.
    std::lock_guard<std::mutex> lock(m_savedMutex);
    m_saved = written;
}

QString TWStoreObject::archiveProblem(const QJsonValue &archive)
{
    // An empty answer means no problem, and an absent archive is fine, like an absent key.
    if (archive.isUndefined())
        return {};
    if (!archive.isObject())
        return QStringLiteral("%1 is %2, not an object").arg(QLatin1String(kDefaultsKey), shownValue(archive));
    const QJsonObject object = archive.toObject();
    QStringList problems;
    for (const TWFileTypeTable::Row &row : TWFileTypeTable::fileTypes())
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
    // Checks that passed left empty strings, which are dropped so every problem found is listed,
    // joined by semicolons.
    problems.removeAll(QString());
    return problems.join(QStringLiteral("; "));
}

bool TWStoreObject::readFrom(TWUserDefaults &defaults)
{
    std::shared_ptr<TWStoreObject> record = decode(defaults.value(QLatin1String(kDefaultsKey)));
    // A missing or non-object value returns false and leaves the shared record as it was.
    if (!record)
        return false;
    set_store(std::move(record));
    return true;
}
