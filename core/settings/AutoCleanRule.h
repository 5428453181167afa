#pragma once

#include "desktop/AutoCleanUnits.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace tarnwick {

// What the automatic clean-up does when its timer fires: which lists it
// takes, what it does with them, how often and in which folders. Kept in the
// settings record under "autoClean"; the application edits it, the systemd
// timer's `tarnwick-clean --auto` reads it. Off until the user turns it on,
// and then it moves Old Files of the Downloads folder to the Trash weekly.
// A plain value; any thread.
struct AutoCleanRule
{
    enum class Action { Trash, Archive, Delete };
    // The timer's own: its name is the calendar word the settings store.
    using Frequency = AutoCleanUnits::Frequency;

    // The settings key the rule is stored under.
    static constexpr const char *kKey = "autoClean";
    // Large Files count only when older than this many days: the bounds of
    // what the preferences offer.
    static constexpr qint64 kMinDays = 1;
    static constexpr qint64 kMaxDays = 3650;

    bool enabled = false;
    bool oldFiles = true;
    bool largeFiles = false;
    qint64 largeFilesDays = 30;
    bool emptyFolders = false;
    Action action = Action::Trash;
    // Where Archive moves items, sorted into year/month folders.
    QString archiveFolder;
    Frequency frequency = Frequency::Weekly;
    // The folders cleaned; none means the Downloads folder. Only the
    // Downloads folder and folders the user granted are ever cleaned.
    QStringList folders;

    // Whether the rule takes anything at all.
    bool takesAnything() const { return oldFiles || largeFiles || emptyFolders; }

    QJsonObject toJson() const;
    // Anything missing or of the wrong type reads as the default; the strict
    // reading is problem().
    static AutoCleanRule fromJson(const QJsonValue &value);
    // Empty when value is missing or every key present is of its type and in
    // range; otherwise what is wrong, key by key, for a program that must not
    // clean by a rule it cannot trust.
    static QString problem(const QJsonValue &value);

    friend bool operator==(const AutoCleanRule &, const AutoCleanRule &) = default;
};

} // namespace tarnwick
