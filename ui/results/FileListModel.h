#pragma once

#include <QAbstractListModel>
#include <QByteArray>

#include <QByteArrayView>

#include <functional>
#include <vector>

namespace tarnwick {

class FileRecord;
class ResultList;

// The file list of the selected category as a model: one row per listed
// record of the result list's current category, read in place (no copy per
// row). Follows the result list's signals: a reset for a new order, search or
// category, data changes for check states. Owned by the results view; UI
// thread.
class FileListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        InfoRole = Qt::UserRole + 1, // the info line under the name
        PathRole,                    // raw path bytes (QByteArray)
        TypeRole,                    // MIME type name (QByteArray)
        SizeRole,                    // bytes (qint64)
        RecordRole,                  // the record (FileRecord *), valid until the next reset
        FolderRole,                  // the folder it is in, from its scanned folder ("Summer/out"); empty at the top
        GroupRole,                   // in Duplicates, the index of the row's group (qint64); else -1
        GroupHeaderRole,             // on the first row of a group in Duplicates: "3 copies, 2 MB each, 4 MB reclaimable"
        GroupStartRole,              // whether the row has that header (bool): cheap, for layout
    };

    explicit FileListModel(QObject *parent = nullptr);

    // Not owned; outlives the model or is cleared first.
    void setResultList(ResultList *list);
    ResultList *resultList() const { return m_list; }

    // Between the result list's contentsAboutToBeReset and contentsReset: the
    // rows are not settled yet.
    bool isResetting() const { return m_resetting; }

    // The record shown in row, or null.
    FileRecord *recordAt(int row) const;
    // The row showing record, looked for at hint first; -1 when no row does.
    int rowOf(const FileRecord *record, int hint = -1) const;
    // The folder holding record, relative to the scanned folder it was found
    // in, for display; empty for an item directly in a scanned folder.
    QString folderOf(const FileRecord &record) const;
    // Checks or unchecks the records of rows, each list that shows them
    // following, and repaints those rows at once.
    void setChecked(const QModelIndexList &rows, bool on);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The list's layout asks for every row's index: answered from the rows
    // counted at the last reset, without asking the result list each time.
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    int countRows() const;
    static QByteArray joined(const std::vector<QByteArrayView> &reversed);
    // The index of the group row's record is a copy in while Duplicates is
    // shown, else -1.
    qint64 groupIndexAt(int row) const;
    // The first listed copy of its group: the header goes above it (a
    // search may hide the group's first copies).
    bool startsGroupAt(int row) const;
    QString groupHeaderAt(int row) const;
    static QString linkInfo(const FileRecord &record);

    ResultList *m_list = nullptr;
    bool m_resetting = false;
    // The rows since the last reset (the result list's contents may change
    // in between, the rows do not until the reset ends).
    int m_rows = 0;
    QMetaObject::Connection m_connections[3];
};

} // namespace tarnwick
