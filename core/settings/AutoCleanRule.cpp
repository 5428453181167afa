/*
 * Converts the automatic clean-up rule to and from its JSON settings object. toJson() writes every
 * field. fromJson() reads leniently: it keeps each default when a key is missing or has the wrong
 * type, and it clamps the day count. problem() reads the same keys strictly and lists every
 * mismatch under its full settings path. The action is stored as a word, using one enum-to-word
 * table for both directions.
 */
#include "settings/AutoCleanRule.h"

#include "settings/SettingsFile.h"

#include <QJsonArray>

#include <algorithm>
#include <array>
#include <utility>

namespace tarnwick {

namespace {

// These words are the stored form, with "move" standing for Archive. Changing one would make
// values already stored read as the default.
constexpr std::array<std::pair<AutoCleanRule::Action, const char *>, 3> kActions{{
    {AutoCleanRule::Action::Trash, "trash"},
    {AutoCleanRule::Action::Archive, "move"},
    {AutoCleanRule::Action::Delete, "delete"},
}};

template <typename Enum, std::size_t N>
const char *wordOf(const std::array<std::pair<Enum, const char *>, N> &words, Enum value)
{
    for (const auto &[e, word] : words)
        if (e == value)
            return word;
    // A value missing from the table is written as the first word, "trash".
    return words.front().second;
}

template <typename Enum, std::size_t N>
bool enumOf(const std::array<std::pair<Enum, const char *>, N> &words, const QJsonValue &v, Enum *out)
{
    // Only an exact, case-sensitive string match counts. Otherwise *out is left untouched, so the
    // caller's default survives.
    for (const auto &[e, word] : words)
        if (v.isString() && v.toString() == QLatin1String(word)) {
            *out = e;
            return true;
        }
    return false;
}

QString where(const char *key)
{
    // For example, where("action") gives "DeleteData.autoClean.action", the path shown in problem
    // messages.
    return QStringLiteral("DeleteData.%1.%2").arg(QLatin1String(AutoCleanRule::kKey), QLatin1String(key));
}

} // namespace

QJsonObject AutoCleanRule::toJson() const
{
    return QJsonObject{
        {QStringLiteral("enabled"), enabled},
        {QStringLiteral("oldFiles"), oldFiles},
        {QStringLiteral("largeFiles"), largeFiles},
        {QStringLiteral("largeFilesDays"), largeFilesDays},
        {QStringLiteral("emptyFolders"), emptyFolders},
        {QStringLiteral("action"), QLatin1String(wordOf(kActions, action))},
        {QStringLiteral("archiveFolder"), archiveFolder},
        {QStringLiteral("frequency"), AutoCleanUnits::frequencyName(frequency)},
        {QStringLiteral("folders"), QJsonArray::fromStringList(folders)},
    };
}

AutoCleanRule AutoCleanRule::fromJson(const QJsonValue &value)
{
    AutoCleanRule rule;
    const QJsonObject o = value.toObject();
    // The field is assigned only when the key holds a bool, so a missing key or the string "true"
    // keeps the default.
    const auto flag = [&](const char *key, bool &field) {
        if (const QJsonValue v = o.value(QLatin1String(key)); v.isBool())
            field = v.toBool();
    };
    flag("enabled", rule.enabled);
    flag("oldFiles", rule.oldFiles);
    flag("largeFiles", rule.largeFiles);
    flag("emptyFolders", rule.emptyFolders);
    if (const QJsonValue v = o.value(QLatin1String("largeFilesDays")); v.isDouble())
        rule.largeFilesDays = std::clamp(v.toInteger(rule.largeFilesDays), kMinDays, kMaxDays);
    enumOf(kActions, o.value(QLatin1String("action")), &rule.action);
    // The default stays unless frequencyFromName recognizes the text. For a value that is not a
    // string, toString() gives empty text.
    if (const std::optional<Frequency> frequency = AutoCleanUnits::frequencyFromName(o.value(QLatin1String("frequency")).toString()))
        rule.frequency = *frequency;
    // A missing archiveFolder, or one that is not text, reads as empty.
    rule.archiveFolder = o.value(QLatin1String("archiveFolder")).toString();
    // Items that are not strings, and empty strings, are dropped, so a bad list shrinks rather
    // than failing.
    rule.folders = SettingsFile::textsFromJson(o.value(QLatin1String("folders")));
    return rule;
}

QString AutoCleanRule::problem(const QJsonValue &value)
{
    // A missing rule is not a problem, because the defaults then apply.
    if (value.isUndefined())
        return {};
    if (!value.isObject())
        return QStringLiteral("DeleteData.%1 is not an object").arg(QLatin1String(kKey));
    const QJsonObject o = value.toObject();
    QStringList problems;
    for (const char *key : {"enabled", "oldFiles", "largeFiles", "emptyFolders"})
        if (const QJsonValue v = o.value(QLatin1String(key)); !v.isUndefined() && !v.isBool())
            problems << QStringLiteral("%1 is not true or false").arg(where(key));
    if (const QJsonValue v = o.value(QLatin1String("largeFilesDays")); !v.isUndefined()) {
        // A value that is not a number, or not a whole number, maps to -1 and fails the range
        // test. Both 2.5 and "30" are rejected, while 30 passes.
        const qint64 days = v.isDouble() ? v.toInteger(-1) : -1;
        if (days < kMinDays || days > kMaxDays)
            problems << QStringLiteral("%1 is not a whole number from %2 to %3")
                            .arg(where("largeFilesDays"))
                            .arg(kMinDays)
                            .arg(kMaxDays);
    }
    // Serves only as enumOf's output; the parsed action is discarded.
    Action action;
    if (const QJsonValue v = o.value(QLatin1String("action")); !v.isUndefined() && !enumOf(kActions, v, &action))
        problems << QStringLiteral("%1 is not \"trash\", \"move\" or \"delete\"").arg(where("action"));
    if (const QJsonValue v = o.value(QLatin1String("frequency"));
        !v.isUndefined() && !(v.isString() && AutoCleanUnits::frequencyFromName(v.toString())))
        problems << QStringLiteral("%1 is not \"daily\", \"weekly\" or \"monthly\"").arg(where("frequency"));
    if (const QJsonValue v = o.value(QLatin1String("archiveFolder")); !v.isUndefined() && !v.isString())
        problems << QStringLiteral("%1 is not a text").arg(where("archiveFolder"));
    if (const QJsonValue v = o.value(QLatin1String("folders")); !v.isUndefined() && !SettingsFile::isTextList(v))
        problems << QStringLiteral("%1 is not a list of texts").arg(where("folders"));
    // Each wrong key adds one message, so a rule with no problems gives an empty string.
    return problems.join(QStringLiteral("; "));
}

} // namespace tarnwick
