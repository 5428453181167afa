#pragma once

#include <QListView>

// The category list: a list view that, while it has no rows, shows the
// "additional_tools" picture with "No Items" below it. Owned by the results
// view; UI thread.
class KTTableView : public QListView
{
    Q_OBJECT

public:
    explicit KTTableView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
