#pragma once

#include "model/Exclusions.h"
#include "model/FileTypeTable.h"
#include "model/ScanThresholds.h"
#include "model/SortKey.h"
#include "settings/AutoCleanRule.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace tarnwick {

class SettingsFile;

// The one persistent record: the user's settings (automatic scan, the
// thresholds of the smart groups, the suppressed delete confirmation) and the
// bytes deleted so far per file type. One shared instance, reached through
// store(); Application restores it at launch and archives it at termination.
// In the application every field is read and written on the UI thread: the
// counters are credited as it polls a cleanup, and a scan takes a copy of the
// thresholds (scanThresholds()) when it starts. Every field is atomic all the
// same, so a read or credit from another thread is safe.
class SettingsRecord
{
public:
    // Number of file-type counters; content types 0..6.
    static constexpr int kCounterCount = int(FileTypeTable::kFileTypeCount);
    // The user-defaults key of the archived record.
    static constexpr const char *kDefaultsKey = "DeleteData";
    // The highest index of the size thresholds (smallerSize(), miniSize())
    // and of the day thresholds (inDays(), outDays()).
    static constexpr qint64 kLargestIndex = 3;
    static constexpr qint64 kLargestDaysIndex = 2;

    SettingsRecord() { setSortKeys(SortKey::defaults()); }
    SettingsRecord(const SettingsRecord &) = delete;
    SettingsRecord &operator=(const SettingsRecord &) = delete;

    // The tally of deleted bytes of a file type (0..6), by its type number; 0
    // for any other number.
    qint64 deletedBytes(qint64 contentType) const;
    void setDeletedBytes(qint64 contentType, qint64 bytes);

    qint64 pictures() const { return deletedBytes(0); }
    void setPictures(qint64 bytes) { setDeletedBytes(0, bytes); }
    qint64 movie() const { return deletedBytes(1); }
    void setMovie(qint64 bytes) { setDeletedBytes(1, bytes); }
    qint64 audio() const { return deletedBytes(2); }
    void setAudio(qint64 bytes) { setDeletedBytes(2, bytes); }
    qint64 archives() const { return deletedBytes(3); }
    void setArchives(qint64 bytes) { setDeletedBytes(3, bytes); }
    qint64 folder() const { return deletedBytes(4); }
    void setFolder(qint64 bytes) { setDeletedBytes(4, bytes); }
    qint64 pdf() const { return deletedBytes(5); }
    void setPdf(qint64 bytes) { setDeletedBytes(5, bytes); }
    qint64 others() const { return deletedBytes(6); }
    void setOthers(qint64 bytes) { setDeletedBytes(6, bytes); }

    bool autoScan() const { return m_autoScan.load(); }
    void setAutoScan(bool on) { m_autoScan.store(on); }
    qint64 largeMinSizeIndex() const { return m_largeMinSizeIndex.load(); }
    void setLargeMinSizeIndex(qint64 index) { m_largeMinSizeIndex.store(index); }
    qint64 lastAccessedIndex() const { return m_lastAccessedIndex.load(); }
    void setLastAccessedIndex(qint64 index) { m_lastAccessedIndex.store(index); }
    qint64 oldFlagIndex() const { return m_oldFlagIndex.load(); }
    void setOldFlagIndex(qint64 index) { m_oldFlagIndex.store(index); }
    bool hideDeletePrompt() const { return m_hideDeletePrompt.load(); }
    void setHideDeletePrompt(bool hidden) { m_hideDeletePrompt.store(hidden); }
    qint64 smallerMaxIndex() const { return m_smallerMaxIndex.load(); }
    void setSmallerMaxIndex(qint64 index) { m_smallerMaxIndex.store(index); }
    // The folder the user last chose to move items into; empty before the first.
    QString moveDestination() const;
    void setMoveDestination(const QString &folder);
    // The order of each category's list in the results, in table order.
    SortKey::PerCategory sortKeys() const;
    void setSortKeys(const SortKey::PerCategory &keys);
    // What the timer's clean-up does ("autoClean").
    AutoCleanRule autoCleanRule() const;
    void setAutoCleanRule(const AutoCleanRule &rule);
    // Folders and name patterns never scanned nor touched
    // ("excludedFolders", "excludedPatterns").
    Exclusions exclusions() const;
    void setExclusions(const Exclusions &exclusions);

    // Small Files take items below this many bytes.
    qint64 smallerSize() const;
    // Large Files take items above this many bytes.
    qint64 miniSize() const;
    // Recent: added within this many days.
    qint64 inDays() const;
    // Old Files: created more than this many days ago.
    qint64 outDays() const;
    // The four limits above as one value, for a scan to copy when it starts.
    ScanThresholds scanThresholds() const;
    // The seven counters summed, saturating at the 64-bit limit.
    qint64 altogether() const;
    // The counters in chart order: pictrue, movie, audio, arhive, pdf, folder,
    // others (pdf before folder, unlike the storage order).
    QList<qint64> values() const;

    // Adds freed bytes to the counter of a file type (0..6); smart groups and
    // other types have no counter and are ignored, as are byte counts below 1.
    // Saturates instead of overflowing. Safe from any thread.
    void addDeletedBytes(qint64 contentType, qint64 bytes);
    // What a deletion freed, per file type in the order of the file-type
    // table: the one way a program credits the tally. Each counter takes its
    // bytes as addDeletedBytes() does; the next storeTo() adds them to what
    // the file holds by then. Any thread.
    using FreedBytes = std::array<qint64, kCounterCount>;
    void creditFreed(const FreedBytes &freed);

    // The archived keys, and the move destination once there is one;
    // autoScan is not archived.
    QJsonObject encode() const;
    // nullptr when the value is not a JSON object. A missing or mistyped key
    // reads as 0 or false, not as the field's default; a negative counter
    // reads as 0; a sort key that is missing or names no order reads as Name;
    // autoScan is always true.
    static std::shared_ptr<SettingsRecord> decode(const QJsonValue &archive);
    // The strict reading of an archive, for a program that must not act on
    // values it cannot trust: empty when archive is missing (a fresh install)
    // or every key present holds a value of its type within its range
    // (counters 0 to 2^63-1, the size indexes 0 to 3, the day indexes 0 to 2,
    // the prompt flag true or false, the excluded folders and patterns lists
    // of texts, the automatic clean-up's rule as AutoCleanRule::problem()
    // reads it); otherwise what is wrong, key by key.
    // The sort keys are never a problem: no tool acts on them, and a bad
    // one reads as Name.
    static QString archiveProblem(const QJsonValue &archive);

    // The shared record, made once with the defaults on first request.
    static std::shared_ptr<SettingsRecord> store();
    static std::shared_ptr<SettingsRecord> storeSlot();
    // Later store() calls answer record; nullptr makes the next store() create
    // a fresh default record.
    static void setStore(std::shared_ptr<SettingsRecord> record);

    // Puts the shared record under "DeleteData" and writes the defaults file.
    // Another process may have written the record since this one read it: the
    // bytes deleted here since then are added to what the file holds, and
    // only the settings changed here replace the file's; afterwards the shared
    // record holds the sum, the others' deletions included. Returns
    // synchronize()'s result.
    static bool storeTo(SettingsFile &defaults, QString *error = nullptr);
    // Replaces the shared record with the one under "DeleteData" when that
    // decodes; otherwise leaves the shared record alone and returns false.
    static bool readFrom(SettingsFile &defaults);

private:
    std::atomic<qint64> *counterFor(qint64 contentType);
    // Takes in what storeTo() wrote, given what it encoded: others' deletions
    // are added (this record's own, made meanwhile, stay), others' settings
    // taken where this record kept the one it read.
    void adoptStored(const QJsonObject &written, const QJsonObject &encoded);

    // The archive as this record last read or wrote it: what storeTo()
    // measures this process's own changes against.
    mutable std::mutex m_savedMutex;
    QJsonObject m_saved;

    // Indexed by file type, in the order of the file-type table.
    std::array<std::atomic<qint64>, kCounterCount> m_counters{};
    std::atomic<bool> m_autoScan{true};
    std::atomic<qint64> m_largeMinSizeIndex{1};
    std::atomic<qint64> m_lastAccessedIndex{1};
    std::atomic<qint64> m_oldFlagIndex{0};
    std::atomic<bool> m_hideDeletePrompt{false};
    std::atomic<qint64> m_smallerMaxIndex{0};
    mutable std::mutex m_moveDestinationMutex;
    QString m_moveDestination;
    std::array<std::atomic<qint32>, FileTypeTable::kRows.size()> m_sortKeys{};
    mutable std::mutex m_rulesMutex;
    AutoCleanRule m_autoCleanRule;
    Exclusions m_exclusions;
};

} // namespace tarnwick
