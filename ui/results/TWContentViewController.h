#pragma once

#include <QWidget>

#include "model/KTCategoryObj.h"
#include "scan/TWScanResult.h"

#include <vector>

class QLabel;
class QTreeWidget;
class QToolButton;

// The results view: the category list, the file list and the preview, with a
// back button to the home view. It holds the result it was given, whose lists
// no other thread touches, and emits what the user asks for. Owned by
// AppDelegate; UI thread.
class TWContentViewController : public QWidget
{
    Q_OBJECT

public:
    explicit TWContentViewController(QWidget *parent = nullptr);

    QToolButton *backButton() const { return m_backButton; }
    QTreeWidget *featureTable() const { return m_featureTable; }
    // Says which folders the scan could not read; hidden when it read them all.
    QLabel *scanProblemsLabel() const { return m_scanProblems; }

    // Takes the result of a finished scan and shows its categories.
    void setResult(const TWScanResult &result);
    const TWScanResult &result() const { return m_result; }
    // Shows each category with its icon, item count and size.
    void reloadCategories();

    // The mask blocks the view while a deletion runs.
    void renderMask(bool render);
    bool isMaskShown() const;

signals:
    void backRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    TWScanResult m_result;
    QToolButton *m_backButton = nullptr;
    QLabel *m_header = nullptr;
    QLabel *m_scanProblems = nullptr;
    QTreeWidget *m_featureTable = nullptr;
    QWidget *m_mask = nullptr;
};
