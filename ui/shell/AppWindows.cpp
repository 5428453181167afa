/*
 * Creates the application's secondary windows on demand and answers the main window's menu
 * signals. Each window is made once as a child of the main window and is held by a QPointer, so a
 * window that is destroyed reads as null and is made again on the next request. Opening a window
 * refreshes its contents first and then shows it with bringUp(). Feedback goes out through a
 * replaceable URL opener as a mail link.
 */
#include "shell/AppWindows.h"

#include "charts/TWSavedSpaceWindow.h"
#include "platform/TWUserDefaults.h"
#include "preferences/TWPrefrences.h"
#include "shell/TWHelpPopover.h"
#include "shell/TWHelper.h"
#include "shell/TWMainWindow.h"
#include "support/TWMailLink.h"
#include "support/TWMultilingualManager.h"
#include "support/TWProductInfo.h"

#include <QDesktopServices>
#include <QIcon>
#include <QMessageBox>
#include <QToolButton>
#include <QUrl>

// Restores a minimized window before raising and activating it, so the window is not left as an
// icon.
void AppWindows::bringUp(QWidget *window)
{
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

// By default links open through the desktop's handler; setUrlOpener() replaces this.
AppWindows::AppWindows(TWMainWindow *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_urlOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    connect(window, &TWMainWindow::preferencesRequested, this, &AppWindows::openPreferences);
    connect(window, &TWMainWindow::savedSpaceRequested, this, &AppWindows::showSavedSpace);
    // A lambda is used because the signal has no arguments, so showHelp runs with a null sender
    // and anchors to the menu button.
    connect(window, &TWMainWindow::helpRequested, this, [this] { showHelp(); });
    connect(window, &TWMainWindow::feedbackRequested, this, &AppWindows::openFeedback);
    connect(window, &TWMainWindow::aboutRequested, this, &AppWindows::showAbout);
    // Through the main window's close, so quitting runs the same path as
    // closing the window (settings stored, a running job stopped).
    connect(window, &TWMainWindow::quitRequested, window, &QWidget::close);
}

TWPrefrences *AppWindows::preferences() const { return m_preferences; }
TWSavedSpaceWindow *AppWindows::savedSpace() const { return m_savedSpace; }
TWHelper *AppWindows::feedback() const { return m_feedback; }
TWHelpPopover *AppWindows::helpPopover() const { return m_helpPopover; }
QMessageBox *AppWindows::aboutBox() const { return m_aboutBox; }

void AppWindows::openPreferences()
{
    // The connection is made only when the window is created, so repeated opens never connect it
    // twice.
    if (!m_preferences) {
        m_preferences = new TWPrefrences(m_window);
        connect(m_preferences, &TWPrefrences::savedSpaceRequested, this, &AppWindows::showSavedSpace);
    }
    bringUp(m_preferences);
}

void AppWindows::showSavedSpace()
{
    if (!m_savedSpace)
        m_savedSpace = new TWSavedSpaceWindow(m_window);
    // The window reloads on every show, so one opened earlier still shows the current tally.
    m_savedSpace->reload();
    bringUp(m_savedSpace);
}

void AppWindows::reloadSavedSpace()
{
    if (m_savedSpace)
        m_savedSpace->reload();
}

void AppWindows::openFeedback()
{
    if (!m_feedback) {
        m_feedback = new TWHelper(m_window);
        // The address is read again when Send is pressed, not taken from the one shown when the
        // window opened.
        connect(m_feedback, &TWHelper::sendRequested, this, [this](const QString &subject, const QString &body) {
            sendMail(TWMailLink::supportAddress(TWUserDefaults::standardUserDefaults()), subject, body);
        });
    }
    // The address shown is refreshed on every open, so it follows any change in the defaults.
    m_feedback->setAddress(TWMailLink::supportAddress(TWUserDefaults::standardUserDefaults()));
    bringUp(m_feedback);
}

void AppWindows::sendMail(const QString &address, const QString &subject, const QString &body)
{
    // The texts are cleared only when the opener reports success.
    if (m_urlOpener(TWMailLink::link(address, subject, body))) {
        if (m_feedback)
            m_feedback->clear();
        return;
    }
    // The texts stay in the feedback window, so nothing typed is lost.
    QMessageBox::warning(m_window, TWMultilingualManager::LocalizedString("Send Feedback"),
                         TWMultilingualManager::LocalizedString("No mail program could be opened. You can write to %1 from any mail program.")
                             .arg(address));
}

void AppWindows::showHelp(QWidget *sender)
{
    if (!m_helpPopover)
        m_helpPopover = new TWHelpPopover(TWUserDefaults::standardFilePath(), m_window);
    m_helpPopover->showRelativeTo(sender ? sender : m_window->menuButton());
}

void AppWindows::showAbout()
{
    // The box is built once, but its text is set on every call, so the current language shows.
    if (!m_aboutBox) {
        m_aboutBox = new QMessageBox(m_window);
        m_aboutBox->setObjectName(QStringLiteral("aboutBox"));
        m_aboutBox->setWindowTitle(TWMultilingualManager::LocalizedString("About Tarnwick"));
        m_aboutBox->setIconPixmap(QIcon(QStringLiteral(":/icons/tarnwick.svg")).pixmap(64, 64));
        m_aboutBox->setTextFormat(Qt::RichText);
        m_aboutBox->setStandardButtons(QMessageBox::Close);
        m_aboutBox->setModal(false);
        m_aboutBox->setTextInteractionFlags(Qt::TextBrowserInteraction);
    }
    const QString page = TWProductInfo::projectPage();
    m_aboutBox->setText(QStringLiteral("<p><b style='font-size:large'>Tarnwick</b></p><p>")
                        + TWMultilingualManager::LocalizedString("Version %1").arg(TWProductInfo::version()).toHtmlEscaped()
                        + QStringLiteral("</p><p>")
                        + TWMultilingualManager::LocalizedString("Frees disk space in your Downloads folder.").toHtmlEscaped()
                        + QStringLiteral("</p><p>")
                        + TWMultilingualManager::LocalizedString("Licence: %1").arg(TWProductInfo::licence()).toHtmlEscaped()
                        + QStringLiteral("</p><p><a href=\"") + page.toHtmlEscaped() + QStringLiteral("\">") + page.toHtmlEscaped()
                        + QStringLiteral("</a></p>"));
    bringUp(m_aboutBox);
}

void AppWindows::reportSettingsFileProblem()
{
    const TWUserDefaults &defaults = TWUserDefaults::standardUserDefaults();
    QString text;
    // A file that was moved aside is reported first; a block on writing is reported only when
    // nothing was moved. When both are empty, no message is shown.
    if (const QString movedTo = defaults.brokenFileMovedTo(); !movedTo.isEmpty())
        text = TWMultilingualManager::LocalizedString(
                   "Tarnwick's settings file was damaged. It has been moved to %1, and the default settings are used.")
                   .arg(movedTo);
    else if (const QString reason = defaults.writeBlockedReason(); !reason.isEmpty())
        text = TWMultilingualManager::LocalizedString(
                   "Tarnwick's settings file could not be read, so the default settings are used and no change will be saved. %1")
                   .arg(reason);
    if (text.isEmpty())
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, TWMultilingualManager::LocalizedString("Tarnwick"), text,
                                QMessageBox::Ok, m_window);
    box->setObjectName(QStringLiteral("settingsFileProblem"));
    // The box deletes itself when closed. Because it is window-modal and shown with open(), it
    // does not block the caller.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}
