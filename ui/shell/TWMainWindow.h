#pragma once

#include <QMainWindow>

class QVBoxLayout;

// The one main window. It holds exactly one view at a time, which AppDelegate
// puts in with showView(). Owned by AppDelegate; UI thread.
class TWMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit TWMainWindow(QWidget *parent = nullptr);

    // Puts view into the content area, taking out the one shown before. The
    // caller keeps ownership of both.
    void showView(QWidget *view);
    QWidget *shownView() const { return m_shown; }

    // Hidden while the results view fills the window, as its own header names it.
    void setTitleVisible(bool visible);
    bool isTitleVisible() const { return m_titleVisible; }
    void setBaseTitle(const QString &title);

signals:
    void windowWillClose();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_shown = nullptr;
    QString m_baseTitle;
    bool m_titleVisible = true;
};
