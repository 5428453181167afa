#pragma once

#include <QListView>

namespace tarnwick {

// The category list: a list view that, while it has no rows, shows the
// "additional_tools" picture with "No Items" below it. Owned by the results
// view; UI thread.
class CategoryListView : public QListView
{
    Q_OBJECT

public:
    explicit CategoryListView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tarnwick
