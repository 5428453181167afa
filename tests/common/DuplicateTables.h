#pragma once

#include "duplicates/DuplicateGroups.h"
#include "results/ListOrder.h"
#include "scan/CategoryTable.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLocale>

#include <memory>
#include <vector>

namespace tarnwick {

// Three groups of copies in a table of one list (Other), for the tests of
// the Duplicates list. Groups, most reclaimable first:
//   B, 300 bytes each: b2.bin, B10.bin
//   A, 100 bytes each: a-copy.txt, Z report.md, m.txt
//   C, 100 bytes each: c.png, d.png (d.png has no dates)
// Dates and types differ inside each group, so every sort key orders a
// group's copies its own way; A and C are of one size, so only the groups
// keep their copies apart in a sort by size. Header only; any test thread.
class DuplicateTables
{
public:
    DuplicateTables()
        : table(std::make_shared<CategoryTable>())
    {
        const QDateTime base(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
        struct Copy
        {
            char group;
            const char *name;
            int addedDaysAgo; // -1: no dates
            int usedDaysAgo;
            const char *type;
        };
        const Copy copies[] = {
            {'B', "b2.bin", 2, 2, "application/octet-stream"},
            {'B', "B10.bin", 8, 1, "application/gzip"},
            {'A', "a-copy.txt", 5, 1, "text/plain"},
            {'A', "Z report.md", 1, 9, "text/markdown"},
            {'A', "m.txt", 9, 3, "text/plain"},
            {'C', "c.png", 3, 3, "image/png"},
            {'C', "d.png", -1, -1, "image/png"},
        };
        std::vector<DuplicateGroup> groups(3);
        for (const Copy &copy : copies) {
            DuplicateGroup &group = groups[std::size_t(copy.group - 'A')];
            group.size = copy.group == 'B' ? 300 : 100;
            group.digest = QByteArray(32, copy.group);
            FileRecordPtr record = FileRecord::create();
            record->setFilePath(QByteArray("/d/") + copy.name);
            record->setFileSize(group.size);
            record->setFileType(copy.type);
            if (copy.addedDaysAgo >= 0) {
                record->setCreateTime(base.addDays(-copy.addedDaysAgo));
                record->setLastAccessTime(base.addDays(-copy.usedDaysAgo));
            }
            table->at(CategoryTable::Other).contents().push_back(record);
            group.copies.push_back({record, 0, 0});
        }
        ListOrder::arrangeTable(*table, SortKey::PerCategory{}, QLocale(QLocale::English));
        this->groups = std::make_shared<DuplicateGroups>(std::move(groups));
    }

    FileRecordPtr named(const QByteArray &name) const
    {
        for (const FileRecordPtr &record : table->at(CategoryTable::Other).contents())
            if (record->fileName() == name)
                return record;
        return nullptr;
    }

    static QList<QByteArray> namesOf(const std::vector<FileRecordPtr> &list)
    {
        QList<QByteArray> names;
        for (const FileRecordPtr &record : list)
            names.append(record->fileName().toByteArray());
        return names;
    }

    std::shared_ptr<CategoryTable> table;
    std::shared_ptr<DuplicateGroups> groups;
};

} // namespace tarnwick
