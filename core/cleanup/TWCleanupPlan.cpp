/*
 * Turns a tarnwick-scan JSON report into a clean-up plan: the report's roots, the items to act on,
 * and the items refused with a reason. A break in the report's shape ends parsing with plan.error
 * set, and whatever was gathered so far stays in the plan; a single unusable item is only refused.
 * Each item is placed under its longest root by TWCleanupJob::rootOf and split into that root and
 * a relative path. It must also carry an exact device and a nonzero inode before it is acted on.
 */
#include "cleanup/TWCleanupPlan.h"

#include "platform/FileTypes.h"
#include "platform/PathNames.h"
#include "platform/TWComponentWalk.h"
#include "scan/TWCategoryTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

// A path as the report writes it: "pathBase64" holds the exact bytes of a
// name that is not UTF-8, where "path" only has U+FFFD in their place.
std::optional<QByteArray> pathIn(const QJsonObject &object)
{
    // When pathBase64 is present it decides alone: a bad or empty value gives no path, even if
    // "path" is there.
    const QJsonValue base64 = object.value(QLatin1String("pathBase64"));
    if (!base64.isUndefined()) {
        if (!base64.isString())
            return std::nullopt;
        auto decoded = QByteArray::fromBase64Encoding(base64.toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty())
            return std::nullopt;
        return decoded.decoded;
    }
    const QJsonValue path = object.value(QLatin1String("path"));
    // An empty or non-string path counts as none.
    if (!path.isString() || path.toString().isEmpty())
        return std::nullopt;
    return path.toString().toUtf8();
}

// Device and inode come as JSON numbers; one too large for the parser to
// keep exactly would name another item, so only exact whole numbers count.
std::optional<quint64> exactNumber(const QJsonValue &value)
{
    constexpr qint64 kNone = -1;
    // toInteger gives the default -1 for a non-number, a fraction or a value past qint64, so this
    // and the sign check reject those and negatives alike.
    const qint64 number = value.toInteger(kNone);
    if (!value.isDouble() || number < 0)
        return std::nullopt;
    return quint64(number);
}

} // namespace

TWCleanupPlan TWCleanupPlan::fromJson(const QByteArray &json)
{
    TWCleanupPlan plan;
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
            path = pathIn(root.toObject());
        // A root holding a NUL byte cannot be a file system path, so it ends the whole parse.
        if (!path || path->contains('\0')) {
            plan.error = QStringLiteral("a root of the report is not a path");
            return plan;
        }
        plan.roots.push_back(*path);
    }

    // Paths seen so far, with trailing slashes dropped: an item listed twice, or in two
    // categories, is planned once, from its first entry.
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
            const std::optional<QByteArray> rawPath = itemValue.isObject() ? pathIn(itemValue.toObject())
                                                                            : std::nullopt;
            if (!rawPath) {
                plan.error = QStringLiteral("an item of the report has no path");
                return plan;
            }
            const QJsonObject object = itemValue.toObject();
            const QByteArray path = PathNames::withoutTrailingSlashes(*rawPath);
            if (taken.contains(path))
                continue;
            taken.insert(path);

            // The longest root holding the path. An item outside every root, or one that is the
            // root itself, is refused, so a plan never acts on a root folder.
            const QByteArray root = TWCleanupJob::rootOf(path, plan.roots);
            if (root.isEmpty() || root == path) {
                plan.refused.push_back({path, Refusal::OutsideRoots});
                continue;
            }
            // Example: root "/home" and path "/home/a/b" give "a/b", from offset 6; root "/" ends
            // in '/', so "/x" gives "x", from offset 1.
            const QByteArray relativePath = path.mid(root.size() + (root.endsWith('/') ? 0 : 1));
            QByteArrayList names;
            // A NUL byte or names that TWComponentWalk rejects make the path unfit to walk, and
            // only this item is refused.
            if (path.contains('\0') || !TWComponentWalk::namesOf(relativePath, names)) {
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

            TWCleanupItem item;
            item.item.root = root;
            item.item.relativePath = relativePath;
            item.item.device = *device;
            item.item.inode = *inode;
            // A size edited away only means nothing is credited for the item.
            item.size = std::max<qint64>(0, object.value(QLatin1String("size")).toInteger(0));
            const QJsonValue typeValue = object.value(QLatin1String("type"));
            // A missing or non-string type falls back to the unknown type, which then picks the
            // category and the folder flag below.
            const QByteArray type = typeValue.isString() ? typeValue.toString().toLatin1()
                                                         : QByteArray(FileTypes::kUnknownType);
            item.fileType = TWCategoryTable::fileTypeCategoryOf(type);
            item.isFolder = FileTypes::isFolderType(type);
            plan.items.push_back(std::move(item));
        }
    }
    // plan.error stays empty when the whole report was read.
    return plan;
}
