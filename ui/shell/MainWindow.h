#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QSize>

#include <vector>

class QAction;
class QMenu;
class QMimeData;
class QToolButton;
class QVBoxLayout;

namespace tarnwick {

// The one main window. It holds exactly one view at a time, which Application
// puts in with showView(), under a slim strip with the application menu's
// button at its right, where GNOME and KDE applications keep it. The menu's
// actions and their shortcuts (Ctrl+, Ctrl+Q, F1) only emit signals.
// Owned by Application; UI thread.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The least room the views need, beside the menu strip. Twice this (scale
    // factor 2) with the strip and the desktop's bars fits a 1920x1080 screen.
    static constexpr QSize kMinimumViewSize{940, 420};
    // The room the views open with where the screen has it: enough for every
    // row of the results view's category list.
    static constexpr QSize kOpeningViewSize{1120, 820};

    // Where a window that wants the size wanted, with frame around it, opens
    // inside available (a screen's room for windows): as large as it wants
    // where that fits, smaller where not, but never below least; centred.
    static QRect fittedGeometry(const QSize &wanted, const QSize &least, const QRect &available,
                                const QMargins &frame);

    explicit MainWindow(QWidget *parent = nullptr);

    // The local folders among what is dragged in, as raw paths; files and
    // remote items are left out.
    static std::vector<QByteArray> droppedFolders(const QMimeData *data);

    // Puts view into the content area, taking out the one shown before. The
    // caller keeps ownership of both.
    void showView(QWidget *view);
    QWidget *shownView() const { return m_shown; }

    // Hidden while the results view fills the window, as its own header names it.
    void setTitleVisible(bool visible);
    bool isTitleVisible() const { return m_titleVisible; }
    void setBaseTitle(const QString &title);

    QToolButton *menuButton() const { return m_menuButton; }
    QMenu *appMenu() const { return m_appMenu; }
    QAction *preferencesAction() const { return m_preferencesAction; }
    QAction *savedSpaceAction() const { return m_savedSpaceAction; }
    QAction *recentCleanupsAction() const { return m_recentCleanupsAction; }
    QAction *helpAction() const { return m_helpAction; }
    QAction *feedbackAction() const { return m_feedbackAction; }
    QAction *aboutAction() const { return m_aboutAction; }
    QAction *quitAction() const { return m_quitAction; }

signals:
    void mainWindowClosing();
    // Folders from the file manager were dropped on the window.
    void foldersDropped(const std::vector<QByteArray> &folders);
    void preferencesRequested();
    void savedSpaceRequested();
    void recentCleanupsRequested();
    void helpRequested();
    void feedbackRequested();
    void aboutRequested();
    void quitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitIntoScreen();

    QVBoxLayout *m_layout = nullptr;
    QWidget *m_shown = nullptr;
    QString m_baseTitle;
    bool m_titleVisible = true;

    void buildAppMenu();
    void paintMenuIcon();

    QToolButton *m_menuButton = nullptr;
    QMenu *m_appMenu = nullptr;
    QAction *m_preferencesAction = nullptr;
    QAction *m_savedSpaceAction = nullptr;
    QAction *m_recentCleanupsAction = nullptr;
    QAction *m_helpAction = nullptr;
    QAction *m_feedbackAction = nullptr;
    QAction *m_aboutAction = nullptr;
    QAction *m_quitAction = nullptr;
    bool m_dragHasFolders = false;
    // The size the window chose for itself; one somebody else gave it is kept.
    QSize m_openingSize;
    bool m_fitted = false;
};

} // namespace tarnwick
