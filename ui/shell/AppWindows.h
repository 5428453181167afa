#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QMessageBox;
class QUrl;
class QWidget;
class TWHelpPopover;
class TWHelper;
class TWMainWindow;
class TWPrefrences;
class TWSavedSpaceWindow;

// The application's secondary windows: preferences, saved space, feedback,
// help, About, and the one warning about the settings file. Each is made on
// first use as a child of the main window and brought back on later calls.
// Answers the main window's menu itself. Owned by the hub; UI thread.
class AppWindows : public QObject
{
    Q_OBJECT

public:
    explicit AppWindows(TWMainWindow *window, QObject *parent = nullptr);

    // The preferences window, its controls showing the settings as they now are.
    void openPreferences();
    // The saved-space window with the ring chart, reloaded.
    void showSavedSpace();
    // The saved-space window reloads when open (the tally changed).
    void reloadSavedSpace();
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
    TWPrefrences *preferences() const;
    TWSavedSpaceWindow *savedSpace() const;
    TWHelper *feedback() const;
    TWHelpPopover *helpPopover() const;
    QMessageBox *aboutBox() const;
    // Shows window above the others, restored when it was minimized.
    static void bringUp(QWidget *window);
    // Opens links (mail, web pages); the desktop's handler unless replaced (tests).
    void setUrlOpener(std::function<bool(const QUrl &)> opener) { m_urlOpener = std::move(opener); }

private:
    // Opens a new message in the user's mail client through a mailto: link
    // with every field percent-encoded; no shell is involved.
    void sendMail(const QString &address, const QString &subject, const QString &body);

    TWMainWindow *m_window;
    QPointer<TWPrefrences> m_preferences;
    QPointer<TWSavedSpaceWindow> m_savedSpace;
    QPointer<TWHelper> m_feedback;
    QPointer<TWHelpPopover> m_helpPopover;
    QPointer<QMessageBox> m_aboutBox;
    std::function<bool(const QUrl &)> m_urlOpener;
};
