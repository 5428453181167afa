#pragma once

#include <QAbstractListModel>

#include <vector>

namespace tarnwick {

class ResultList;

// The category list as a model: the thirteen categories of the result list's
// table, each with its title, icon name, item count and size. Follows the
// result list's signals. Owned by the results view; UI thread.
class CategoryListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        IconNameRole = Qt::UserRole + 1, // bundled icon name
        CountRole,                       // listed records (qint64)
        SizeRole,                        // bytes of the listed records (qint64)
        CountTextRole,                   // "3 items"
        SizeTextRole,                    // "1.2 MB"
        InfoTextRole,                    // the line under the title: "3 items · 1.2 MB", or "Checking… 42%"
    };

    explicit CategoryListModel(QObject *parent = nullptr);

    // Not owned; outlives the model or is cleared first.
    void setResultList(ResultList *list);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    void refreshAll();
    // A category's size adds up its records; asked several times per row on
    // every paint, it is worked out once per change of the lists.
    qint64 sizeOf(int row) const;
    // The line under a row's title: its count and size, or while the
    // content search runs, how far it is for Duplicates.
    QString infoOf(int row) const;

    ResultList *m_list = nullptr;
    mutable std::vector<qint64> m_sizes; // -1: not known since the last change
    QMetaObject::Connection m_connections[2];
};

} // namespace tarnwick
