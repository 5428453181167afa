/*
 * Builds the secondary windows lazily and answers the main window's menu for them. Each window is
 * created on the first call as a child of the main window. Its own signals are connected once at
 * creation and re-emitted as AppWindows signals, so the hub connects only to this object. QPointer
 * members go null if a window is destroyed, and the next call then makes a fresh one. State that
 * arrives before a window exists, such as the auto-clean state, is kept and applied when the
 * window is made.
 */
#include "AppWindows.h"

#include "charts/SavedSpaceWindow.h"
#include "cleanups/RecentCleanupsWindow.h"
#include "preferences/PreferencesWindow.h"
#include "settings/SettingsFile.h"
#include "shell/AboutBox.h"
#include "shell/FeedbackWindow.h"
#include "shell/HelpPopover.h"
#include "shell/MainWindow.h"
#include "shell/SettingsProblemBox.h"
#include "support/MailLink.h"
#include "support/Translations.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QToolButton>
#include <QUrl>

namespace tarnwick {

void AppWindows::bringUp(QWidget *window)
{
    // A minimized window is restored first, since raising it alone would leave it hidden in the
    // dock or taskbar.
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

// Links go to the desktop's handler unless setUrlOpener() replaces the opener.
AppWindows::AppWindows(MainWindow *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_urlOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    // Each menu entry maps onto the same method that the views and the hub call.
    connect(window, &MainWindow::preferencesRequested, this, &AppWindows::openPreferences);
    connect(window, &MainWindow::savedSpaceRequested, this, &AppWindows::showSavedSpace);
    connect(window, &MainWindow::recentCleanupsRequested, this, &AppWindows::openRecentCleanups);
    connect(window, &MainWindow::helpRequested, this, [this] { showHelp(); });
    connect(window, &MainWindow::feedbackRequested, this, &AppWindows::openFeedback);
    connect(window, &MainWindow::aboutRequested, this, &AppWindows::showAbout);
    // Through the main window's close, so quitting runs the same path as
    // closing the window (settings stored, a running job stopped).
    connect(window, &MainWindow::quitRequested, window, &QWidget::close);
}

PreferencesWindow *AppWindows::preferences() const { return m_preferences; }
SavedSpaceWindow *AppWindows::savedSpace() const { return m_savedSpace; }
RecentCleanupsWindow *AppWindows::recentCleanups() const { return m_recentCleanups; }
FeedbackWindow *AppWindows::feedback() const { return m_feedback; }
HelpPopover *AppWindows::helpPopover() const { return m_helpPopover; }
AboutBox *AppWindows::aboutBox() const { return m_aboutBox; }

void AppWindows::openPreferences()
{
    // The connections are made only when the window is created, so opening it again does not
    // duplicate them.
    if (!m_preferences) {
        m_preferences = new PreferencesWindow(m_window);
        connect(m_preferences, &PreferencesWindow::savedSpaceRequested, this, &AppWindows::showSavedSpace);
        connect(m_preferences, &PreferencesWindow::recentCleanupsRequested, this, &AppWindows::openRecentCleanups);
        connect(m_preferences, &PreferencesWindow::autoCleanChanged, this, &AppWindows::autoCleanChanged);
        // Applies an auto-clean state reported before this window existed.
        if (m_autoCleanStateKnown)
            m_preferences->setAutoCleanState(m_autoCleanAvailable, m_autoCleanMessage);
    }
    bringUp(m_preferences);
}

void AppWindows::showSavedSpace()
{
    if (!m_savedSpace)
        m_savedSpace = new SavedSpaceWindow(m_window);
    // The tally may have changed since the last showing, so the chart reloads on every call.
    m_savedSpace->reload();
    bringUp(m_savedSpace);
}

void AppWindows::openRecentCleanups()
{
    if (!m_recentCleanups) {
        // Its requests are re-emitted as AppWindows signals for the hub to answer.
        m_recentCleanups = new RecentCleanupsWindow(m_window);
        connect(m_recentCleanups, &RecentCleanupsWindow::restoreRequested, this, &AppWindows::restoreRequested);
        connect(m_recentCleanups, &RecentCleanupsWindow::itemsRequested, this, &AppWindows::cleanupItemsRequested);
    }
    bringUp(m_recentCleanups);
    // The hub reads the run log afresh each time the window comes up.
    emit recentCleanupsOpened();
}

void AppWindows::setAutoCleanState(bool available, const QString &message)
{
    // Remembered so that a preferences window made later starts with the same state.
    m_autoCleanStateKnown = true;
    m_autoCleanAvailable = available;
    m_autoCleanMessage = message;
    // An open preferences window is updated at once.
    if (m_preferences)
        m_preferences->setAutoCleanState(available, message);
}

void AppWindows::reloadSavedSpace()
{
    // It does nothing while the window has never been made, since it will reload when first shown.
    if (m_savedSpace)
        m_savedSpace->reload();
}

void AppWindows::openFeedback()
{
    if (!m_feedback) {
        m_feedback = new FeedbackWindow(m_window);
        connect(m_feedback, &FeedbackWindow::sendRequested, this, [this](const QString &subject, const QString &body) {
            // The address is read when Send is pressed, not when the window was made.
            sendMail(SettingsFile::standardUserDefaults().supportAddress(), subject, body);
        });
    }
    // It is set on every open, so a changed support address shows.
    m_feedback->setAddress(SettingsFile::standardUserDefaults().supportAddress());
    bringUp(m_feedback);
}

void AppWindows::sendMail(const QString &address, const QString &subject, const QString &body)
{
    // The typed texts are cleared only when the opener reports that the link was handed over.
    if (m_urlOpener(MailLink::link(address, subject, body))) {
        if (m_feedback)
            m_feedback->clear();
        return;
    }
    // The texts stay in the feedback window, so nothing typed is lost.
    QMessageBox::warning(m_window, Translations::localized("Send Feedback"),
                         Translations::localized("No mail program could be opened. You can write to %1 from any mail program.")
                             .arg(address));
}

void AppWindows::showHelp(QWidget *sender)
{
    if (!m_helpPopover)
        m_helpPopover = new HelpPopover(SettingsFile::standardFilePath(), m_window);
    // Without a sender, the popover anchors to the main window's menu button.
    m_helpPopover->showRelativeTo(sender ? sender : m_window->menuButton());
}

void AppWindows::showAbout()
{
    if (!m_aboutBox)
        m_aboutBox = new AboutBox(m_window);
    // The content is refreshed on every showing, not only when the box is made.
    m_aboutBox->refresh();
    bringUp(m_aboutBox);
}

void AppWindows::reportSettingsFileProblem()
{
    // Whether anything opens is decided by SettingsProblemBox from the settings file's state.
    SettingsProblemBox::openIfNeeded(SettingsFile::standardUserDefaults(), m_window);
}

} // namespace tarnwick
