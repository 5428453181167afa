#include "cleanup/CleanupPlan.h"

#include "cleanup/ScanRoots.h"

#include "desktop/FileTypes.h"
#include "fileops/ComponentWalk.h"
#include "scan/CategoryTable.h"
#include "support/JsonBytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <optional>

namespace tarnwick {

namespace {

// Device and inode come as JSON numbers; one too large for the parser to
// keep exactly would name another item, so only exact whole numbers count.
std::optional<quint64> exactNumber(const QJsonValue &value)
{
    constexpr qint64 kNone = -1;
    const qint64 number = value.toInteger(kNone);
    if (!value.isDouble() || number < 0)
        return std::nullopt;
    return quint64(number);
}

// An absolute path with its repeated slashes, "." names and trailing slash
// left out: "/d//a/./b/" is "/d/a/b". Empty for a relative path, and a path
// with ".." is not taken at all: what it names depends on links on the way.
std::optional<QByteArray> normalised(const QByteArray &path, bool &absolute)
{
    absolute = path.startsWith('/');
    if (!absolute)
        return std::nullopt;
    QByteArray out;
    out.reserve(path.size());
    for (const QByteArray &name : path.split('/')) {
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..")
            return std::nullopt;
        out += '/';
        out += name;
    }
    return out.isEmpty() ? QByteArray("/") : out;
}

enum class TimeField { Missing, Bad, Good };

// A time in ns as the report writes it: a string of decimal digits (a JSON
// number would lose the last digits to a double), a '-' allowed before a
// date ahead of the epoch.
TimeField timeIn(const QJsonObject &object, QLatin1String key, qint64 &ns)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return TimeField::Missing;
    if (!value.isString())
        return TimeField::Bad;
    const QString text = value.toString();
    const qsizetype digitsFrom = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.size() == digitsFrom)
        return TimeField::Bad;
    for (qsizetype i = digitsFrom; i < text.size(); ++i)
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return TimeField::Bad;
    bool ok = false;
    ns = text.toLongLong(&ok);
    return ok ? TimeField::Good : TimeField::Bad;
}

} // namespace

CleanupPlan CleanupPlan::fromJson(const QByteArray &json)
{
    CleanupPlan plan;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        plan.error = QStringLiteral("not JSON (%1 at byte %2)").arg(parseError.errorString()).arg(parseError.offset);
        return plan;
    }
    if (!document.isObject()) {
        plan.error = QStringLiteral("not a tarnwick-scan --json report");
        return plan;
    }
    const QJsonObject report = document.object();
    const QJsonValue roots = report.value(QLatin1String("roots"));
    const QJsonValue categories = report.value(QLatin1String("categories"));
    if (!roots.isArray() || !categories.isArray()) {
        plan.error = QStringLiteral("not a tarnwick-scan --json report (no \"roots\" or \"categories\")");
        return plan;
    }
    for (const QJsonValue &root : roots.toArray()) {
        std::optional<QByteArray> path;
        if (root.isString() && !root.toString().isEmpty())
            path = root.toString().toUtf8();
        else if (root.isObject())
            path = JsonBytes::rawField(root.toObject(), QStringLiteral("path"));
        if (!path || path->contains('\0')) {
            plan.error = QStringLiteral("a root of the report is not a path");
            return plan;
        }
        bool absolute = false;
        const std::optional<QByteArray> rootPath = normalised(*path, absolute);
        if (!rootPath) {
            // Relative to whatever folder the tool runs in, it could name anything.
            plan.error = absolute ? QStringLiteral("a root of the report has \"..\" in it")
                                  : QStringLiteral("a root of the report is not an absolute path");
            return plan;
        }
        plan.roots.push_back(*rootPath);
    }
    const ScanRoots reportRoots(plan.roots);
    qint64 scannedAtNs = 0;
    const TimeField scannedAt = timeIn(report, QLatin1String("scannedAtNs"), scannedAtNs);
    if (scannedAt == TimeField::Bad) {
        plan.error = QStringLiteral("\"scannedAtNs\" of the report is not a string of decimal digits");
        return plan;
    }

    QSet<QByteArray> taken;
    for (const QJsonValue &categoryValue : categories.toArray()) {
        if (!categoryValue.isObject()) {
            plan.error = QStringLiteral("a category of the report is not an object");
            return plan;
        }
        const QJsonValue items = categoryValue.toObject().value(QLatin1String("items"));
        if (items.isUndefined())
            continue; // a category edited out, or a summary
        if (!items.isArray()) {
            plan.error = QStringLiteral("the items of a category are not a list");
            return plan;
        }
        for (const QJsonValue &itemValue : items.toArray()) {
            const std::optional<QByteArray> rawPath =
                itemValue.isObject() ? JsonBytes::rawField(itemValue.toObject(), QStringLiteral("path")) : std::nullopt;
            if (!rawPath) {
                plan.error = QStringLiteral("an item of the report has no path");
                return plan;
            }
            const QJsonObject object = itemValue.toObject();
            bool absolute = false;
            const std::optional<QByteArray> normalisedPath = normalised(*rawPath, absolute);
            if (!normalisedPath) {
                plan.refused.push_back({*rawPath, absolute ? Refusal::BadPath : Refusal::NotAbsolute});
                continue;
            }
            const QByteArray &path = *normalisedPath;
            if (taken.contains(path))
                continue;
            taken.insert(path);

            const QByteArray root = reportRoots.holderOf(path);
            if (root.isEmpty() || root == path) {
                plan.refused.push_back({path, Refusal::OutsideRoots});
                continue;
            }
            const QByteArray relativePath = path.mid(root.size() + (root.endsWith('/') ? 0 : 1));
            QByteArrayList names;
            if (path.contains('\0') || !ComponentWalk::namesOf(relativePath, names)) {
                plan.refused.push_back({path, Refusal::BadPath});
                continue;
            }
            const std::optional<quint64> device = exactNumber(object.value(QLatin1String("device")));
            const std::optional<quint64> inode = exactNumber(object.value(QLatin1String("inode")));
            // No item has inode 0: it is what a status of nothing gives.
            if (!device || !inode || *inode == 0) {
                plan.refused.push_back({path, Refusal::NoIdentity});
                continue;
            }
            // Without its change time an item cannot be told from a newer one
            // that got its inode number.
            qint64 changeNs = 0;
            qint64 birthNs = 0;
            const TimeField change = timeIn(object, QLatin1String("changeTimeNs"), changeNs);
            const TimeField birth = timeIn(object, QLatin1String("birthTimeNs"), birthNs);
            if (change == TimeField::Missing) {
                plan.refused.push_back({path, Refusal::OlderReport});
                continue;
            }
            if (change == TimeField::Bad || birth == TimeField::Bad) {
                plan.refused.push_back({path, Refusal::BadTime});
                continue;
            }

            const QJsonValue typeValue = object.value(QLatin1String("type"));
            const QByteArray type = typeValue.isString() ? typeValue.toString().toLatin1()
                                                         : QByteArray(FileTypes::kUnknownType);
            const bool isFolder = FileTypes::isFolderType(type);
            if (isFolder && scannedAt == TimeField::Missing) {
                plan.refused.push_back({path, Refusal::NoScanTime});
                continue;
            }

            CleanupItem item;
            item.item.root = root;
            item.item.relativePath = relativePath;
            item.item.device = *device;
            item.item.inode = *inode;
            item.item.changeNs = changeNs;
            if (birth == TimeField::Good)
                item.item.birthNs = birthNs;
            // An item typed other than a folder, in a report without the start
            // of its scan, that is a folder all the same keeps what is as new
            // as its own status at the scan: anything come in later is newer.
            item.item.scanStartNs = scannedAt == TimeField::Good ? scannedAtNs : changeNs;
            // Shown in the question only: what is credited is measured as it goes.
            item.size = std::max<qint64>(0, object.value(QLatin1String("size")).toInteger(0));
            item.fileType = CategoryTable::fileTypeCategoryOf(type);
            item.isFolder = isFolder;
            plan.items.push_back(std::move(item));
        }
    }
    return plan;
}

} // namespace tarnwick
