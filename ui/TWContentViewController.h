#pragma once

#include <QWidget>

class AppDelegate;
class QLabel;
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

    // The mask blocks the view while a deletion runs.
    void renderMask(bool render);
    bool isMaskShown() const;

signals:
    void backRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    AppDelegate *m_appDelegate = nullptr;
    QToolButton *m_backButton = nullptr;
    QLabel *m_header = nullptr;
    QWidget *m_mask = nullptr;
};
