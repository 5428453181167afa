#pragma once

#include "settings/AutoCleanRule.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QUrl;
class QWidget;

namespace tarnwick {

class AboutBox;
class HelpPopover;
class FeedbackWindow;
class MainWindow;
class PreferencesWindow;
class RecentCleanupsWindow;
class SavedSpaceWindow;

// The application's secondary windows: preferences, saved space, recent
// clean-ups, feedback, help, About, and the one warning about the settings
// file. Each is made on first use as a child of the main window and brought
// back on later calls.
// Answers the main window's menu itself. Owned by the hub; UI thread.
class AppWindows : public QObject
{
    Q_OBJECT

public:
    explicit AppWindows(MainWindow *window, QObject *parent = nullptr);

    // The preferences window, its controls showing the settings as they now are.
    void openPreferences();
    // The saved-space window with the ring chart, reloaded.
    void showSavedSpace();
    // The saved-space window reloads when open (the tally changed).
    void reloadSavedSpace();
    // The Recent Clean-ups window; its runs are the hub's to give
    // (recentCleanupsOpened()).
    void openRecentCleanups();
    // The feedback window; its Send opens a mail through the URL opener.
    void openFeedback();
    // The help popover, below sender (the menu button when there is none).
    void showHelp(QWidget *sender = nullptr);
    // About Tarnwick: version, licence and the project's page.
    void showAbout();
    // Tells the user, once at launch, that the settings file was moved aside
    // or cannot be read, so the defaults they now see are no surprise.
    void reportSettingsFileProblem();

    // The windows above; null before first use.
    PreferencesWindow *preferences() const;
    SavedSpaceWindow *savedSpace() const;
    RecentCleanupsWindow *recentCleanups() const;
    FeedbackWindow *feedback() const;
    HelpPopover *helpPopover() const;
    AboutBox *aboutBox() const;
    // Shows window above the others, restored when it was minimized.
    static void bringUp(QWidget *window);
    // What applying the automatic clean-up's schedule came to, for the
    // preferences window now or when it is made.
    void setAutoCleanState(bool available, const QString &message);
    // Opens links (mail, web pages); the desktop's handler unless replaced (tests).
    void setUrlOpener(std::function<bool(const QUrl &)> opener) { m_urlOpener = std::move(opener); }

signals:
    // From the windows made on first use, so the hub connects once.
    void autoCleanChanged(const AutoCleanRule &rule);
    void restoreRequested(const QString &runId);
    void cleanupItemsRequested(const QString &runId);
    // The Recent Clean-ups window came up: its runs are wanted.
    void recentCleanupsOpened();

private:
    // Opens a new message in the user's mail client through a mailto: link
    // with every field percent-encoded; no shell is involved.
    void sendMail(const QString &address, const QString &subject, const QString &body);

    MainWindow *m_window;
    QPointer<PreferencesWindow> m_preferences;
    QPointer<SavedSpaceWindow> m_savedSpace;
    QPointer<RecentCleanupsWindow> m_recentCleanups;
    QPointer<FeedbackWindow> m_feedback;
    QPointer<HelpPopover> m_helpPopover;
    QPointer<AboutBox> m_aboutBox;
    std::function<bool(const QUrl &)> m_urlOpener;
    // The last state given to setAutoCleanState(), if any.
    bool m_autoCleanStateKnown = false;
    bool m_autoCleanAvailable = true;
    QString m_autoCleanMessage;
};

} // namespace tarnwick
