#pragma once

#include <QWidget>

#include "KTCategoryObj.h"

#include <vector>

class AppDelegate;
class QLabel;
class QTreeWidget;
class QToolButton;

// The results view: the category list, the file list and the preview, with a
// back button to the home view. Owned by AppDelegate; UI thread.
class TWContentViewController : public QWidget
{
    Q_OBJECT

public:
    explicit TWContentViewController(QWidget *parent = nullptr);

    AppDelegate *app_delegete() const { return m_appDelegate; }
    void setApp_delegete(AppDelegate *delegate) { m_appDelegate = delegate; }

    QToolButton *backButton() const { return m_backButton; }
    QTreeWidget *featureTable() const { return m_featureTable; }

    // Shows each category with its icon, item count and size. UI thread, and
    // only once the scan that filled the lists has ended.
    void reloadCategories(const std::vector<KTCategoryObjPtr> &categories);

    // The mask blocks the view while a deletion runs.
    void renderMask(bool render);
    bool isMaskShown() const;

signals:
    void backRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    AppDelegate *m_appDelegate = nullptr;
    std::vector<KTCategoryObjPtr> m_categories;
    QToolButton *m_backButton = nullptr;
    QLabel *m_header = nullptr;
    QTreeWidget *m_featureTable = nullptr;
    QWidget *m_mask = nullptr;
};
