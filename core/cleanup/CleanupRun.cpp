/*
 * Turns a clean-up run record into compact JSON and back, and makes and checks the ids that name
 * record files. toJson writes paths through JsonBytes so raw bytes survive, puts device, inode and
 * birth time in as digit strings, and writes only the optional keys that hold something. fromJson
 * reads the same shape back and gives nothing at the first field of the wrong kind, so a half-read
 * run never comes out. kStateNames is the one table that both stateName and the reader of the
 * "restore" key search, so any state written is one that reads back. newId and isValidId share the
 * form YYYYMMDD-HHMMSS-PID-COUNT, and RunLog builds file names from it.
 */
#include "cleanup/CleanupRun.h"

#include "support/JsonBytes.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <unistd.h>
#include <utility>

namespace tarnwick {

namespace {

// One pair for each of the six RestoreState values; both directions search it in a line, so the
// order of the pairs carries no meaning.
constexpr std::array<std::pair<CleanupRun::RestoreState, const char *>, 6> kStateNames{{
    {CleanupRun::RestoreState::NotTried, "notTried"},
    {CleanupRun::RestoreState::Restored, "restored"},
    {CleanupRun::RestoreState::Clash, "clash"},
    {CleanupRun::RestoreState::Gone, "gone"},
    {CleanupRun::RestoreState::Changed, "changed"},
    {CleanupRun::RestoreState::Failed, "failed"},
}};

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// Device, inode, size and times are whole numbers a double keeps exactly
// below 2^53; anything else is a damaged record.
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    // A number stored as a string, or absent, fails here, so a record without "startedMs" or an
    // item without "size" is refused whole.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // 1.5 fails the floor test; 9007199254740992 passes and 9007199254740994 is refused; a
    // negative whole number such as -3 passes as -3.
    if (number != std::floor(number) || std::fabs(number) > 9007199254740992.0)
        return std::nullopt;
    return qint64(number);
}

// Device and inode numbers reach 2^64: they are kept as strings of digits.
std::optional<quint64> digits(const QJsonValue &value)
{
    // At most 20 characters, the length of 18446744073709551615; a 20-digit string above that
    // makes toULongLong report failure, so it is refused too. Leading zeros pass: "007" reads as
    // 7.
    const QString text = value.toString();
    if (!value.isString() || text.isEmpty() || text.size() > 20)
        return std::nullopt;
    // Only ASCII digits pass, so a sign or a space is refused before the conversion sees it.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const quint64 number = text.toULongLong(&ok);
    return ok ? std::optional<quint64>(number) : std::nullopt;
}

// Tells an absent field from a damaged one: with neither NAME nor NAMEBase64 present the answer is
// an empty array, a value that counts as present; otherwise JsonBytes decides, and a nullopt from
// it refuses the record. An empty placedAt means the item was not placed, and an empty destination
// means there was no move.
std::optional<QByteArray> optionalRaw(const QJsonObject &object, const char *name)
{
    const QString field = key(name);
    if (!object.contains(field) && !object.contains(field + QLatin1String("Base64")))
        return QByteArray();
    return JsonBytes::rawField(object, field);
}

} // namespace

// Empty for a value the table does not hold.
QString CleanupRun::stateName(RestoreState state)
{
    for (const auto &[value, name] : kStateNames)
        if (value == state)
            return QString::fromLatin1(name);
    return {};
}

QByteArray CleanupRun::newId(qint64 startedMs)
{
    // Shared by every call in the process and counting from 1, so two runs started in the same
    // second by one process differ in the count, and runs from two processes differ in the pid.
    static std::atomic<int> counter{0};
    // fromMSecsSinceEpoch gives local time, so the first two parts are the local date and time, to
    // the second.
    const QByteArray time = QDateTime::fromMSecsSinceEpoch(startedMs).toString(QStringLiteral("yyyyMMdd-HHmmss")).toLatin1();
    return time + '-' + QByteArray::number(qint64(::getpid())) + '-' + QByteArray::number(counter.fetch_add(1) + 1);
}

bool CleanupRun::isValidId(const QByteArray &id)
{
    // YYYYMMDD-HHMMSS-PID-COUNT
    const QList<QByteArray> parts = id.split('-');
    // Checks form only: exactly four parts, eight and six characters for the first two, one to ten
    // for the pid and the count. "12345678-123456-42-1" passes; "12345678-123456-42-" fails on the
    // empty count.
    if (parts.size() != 4 || parts[0].size() != 8 || parts[1].size() != 6 || parts[2].isEmpty()
        || parts[3].isEmpty() || parts[2].size() > 10 || parts[3].size() > 10)
        return false;
    // Every character must be an ASCII digit, so an id holds nothing but digits and three hyphens
    // and cannot hold '/' or "..".
    for (const QByteArray &part : parts)
        for (const char c : part)
            if (c < '0' || c > '9')
                return false;
    return true;
}

QByteArray CleanupRun::toJson() const
{
    QJsonObject run;
    run.insert(key("id"), QString::fromLatin1(id));
    // Written as a double, which is why fromJson reads it back through wholeNumber.
    run.insert(key("startedMs"), double(startedMs));
    run.insert(key("automatic"), automatic);
    run.insert(key("action"), action);
    if (!destination.isEmpty())
        JsonBytes::insertRaw(run, key("destination"), destination);
    run.insert(key("lists"), QJsonArray::fromStringList(lists));
    QJsonArray folders;
    for (const QByteArray &folder : scannedFolders) {
        QJsonObject entry;
        JsonBytes::insertRaw(entry, key("path"), folder);
        folders.append(entry);
    }
    run.insert(key("scannedFolders"), folders);
    QJsonArray entries;
    for (const Item &item : items) {
        QJsonObject entry;
        JsonBytes::insertRaw(entry, key("path"), item.originalPath);
        // Device, inode and birth time go in only beside a non-empty placedAt, because fromJson
        // asks for device and inode exactly when placedAt is non-empty.
        if (!item.placedAt.isEmpty()) {
            JsonBytes::insertRaw(entry, key("placedAt"), item.placedAt);
            // As decimal strings: a double cannot hold every 64-bit device or inode number.
            entry.insert(key("device"), QString::number(item.device));
            entry.insert(key("inode"), QString::number(item.inode));
            if (item.birthNs)
                entry.insert(key("birthTimeNs"), QString::number(*item.birthNs));
        }
        if (!item.trashInfoPath.isEmpty())
            JsonBytes::insertRaw(entry, key("trashInfoPath"), item.trashInfoPath);
        entry.insert(key("size"), double(item.size));
        entry.insert(key("folder"), item.isFolder);
        if (!item.failure.isEmpty())
            entry.insert(key("failure"), item.failure);
        // NotTried is what an item gets when the key is absent, so leaving it out loses nothing.
        if (item.restoreState != RestoreState::NotTried)
            entry.insert(key("restore"), stateName(item.restoreState));
        if (!item.restoreMessage.isEmpty())
            entry.insert(key("restoreMessage"), item.restoreMessage);
        entries.append(entry);
    }
    run.insert(key("items"), entries);
    return QJsonDocument(run).toJson(QJsonDocument::Compact);
}

std::optional<CleanupRun> CleanupRun::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    CleanupRun run;
    // A non-string id gives an empty string here, which isValidId then refuses.
    run.id = object.value(key("id")).toString().toLatin1();
    const std::optional<qint64> started = wholeNumber(object.value(key("startedMs")));
    const QJsonValue automatic = object.value(key("automatic"));
    run.action = object.value(key("action")).toString();
    // The action must be exactly "trash" or "move"; RunRestore picks the way an item goes back by
    // it.
    if (!isValidId(run.id) || !started || !automatic.isBool()
        || (run.action != QLatin1String("trash") && run.action != QLatin1String("move")))
        return std::nullopt;
    run.startedMs = *started;
    run.automatic = automatic.toBool();
    // An absent destination reads as empty, a damaged one refuses the whole record.
    const std::optional<QByteArray> destination = optionalRaw(object, "destination");
    if (!destination)
        return std::nullopt;
    run.destination = *destination;

    const QJsonValue lists = object.value(key("lists"));
    const QJsonValue folders = object.value(key("scannedFolders"));
    const QJsonValue items = object.value(key("items"));
    // "lists" and "scannedFolders" may be absent, since toArray of an absent value is empty and
    // their loops do nothing; "items" must be there, even as an empty list.
    if ((!lists.isUndefined() && !lists.isArray()) || (!folders.isUndefined() && !folders.isArray())
        || !items.isArray())
        return std::nullopt;
    for (const QJsonValue &list : lists.toArray()) {
        if (!list.isString())
            return std::nullopt;
        run.lists.append(list.toString());
    }
    for (const QJsonValue &folder : folders.toArray()) {
        const std::optional<QByteArray> path =
            folder.isObject() ? JsonBytes::rawField(folder.toObject(), key("path")) : std::nullopt;
        if (!path)
            return std::nullopt;
        run.scannedFolders.push_back(*path);
    }
    for (const QJsonValue &value : items.toArray()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject entry = value.toObject();
        Item item;
        const std::optional<QByteArray> path = JsonBytes::rawField(entry, key("path"));
        const std::optional<QByteArray> placedAt = optionalRaw(entry, "placedAt");
        const std::optional<QByteArray> infoPath = optionalRaw(entry, "trashInfoPath");
        const std::optional<qint64> size = wholeNumber(entry.value(key("size")));
        if (!path || !placedAt || !infoPath || !size)
            return std::nullopt;
        item.originalPath = *path;
        item.placedAt = *placedAt;
        item.trashInfoPath = *infoPath;
        item.size = *size;
        // Only a placed item needs device and inode; its birth time stays optional but must fit a
        // qint64, so "9223372036854775808" is refused.
        if (!item.placedAt.isEmpty()) {
            const std::optional<quint64> device = digits(entry.value(key("device")));
            const std::optional<quint64> inode = digits(entry.value(key("inode")));
            if (!device || !inode)
                return std::nullopt;
            item.device = *device;
            item.inode = *inode;
            const QJsonValue birth = entry.value(key("birthTimeNs"));
            if (!birth.isUndefined()) {
                const std::optional<quint64> ns = digits(birth);
                if (!ns || *ns > quint64(std::numeric_limits<qint64>::max()))
                    return std::nullopt;
                item.birthNs = qint64(*ns);
            }
        }
        const QJsonValue folder = entry.value(key("folder"));
        const QJsonValue failure = entry.value(key("failure"));
        const QJsonValue restore = entry.value(key("restore"));
        const QJsonValue restoreMessage = entry.value(key("restoreMessage"));
        // Each optional field may be absent, reading as false or empty below, but one present with
        // the wrong type refuses the record.
        if ((!folder.isUndefined() && !folder.isBool()) || (!failure.isUndefined() && !failure.isString())
            || (!restore.isUndefined() && !restore.isString())
            || (!restoreMessage.isUndefined() && !restoreMessage.isString()))
            return std::nullopt;
        item.isFolder = folder.toBool();
        item.failure = failure.toString();
        item.restoreMessage = restoreMessage.toString();
        // The name must match an entry of kStateNames; "notTried" is accepted as well, though
        // toJson never writes it.
        if (!restore.isUndefined()) {
            bool known = false;
            for (const auto &[state, name] : kStateNames)
                if (restore.toString() == QLatin1String(name)) {
                    item.restoreState = state;
                    known = true;
                }
            if (!known)
                return std::nullopt;
        }
        run.items.push_back(std::move(item));
    }
    return run;
}

} // namespace tarnwick
