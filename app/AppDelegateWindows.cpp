// AppDelegate's secondary windows: preferences, saved space, feedback, help
// and About, and the application menu that reaches them.
#include "AppDelegate.h"

#include "charts/TWSavedSpaceWindow.h"
#include "controls/TWLocalizedButton.h"
#include "home/TWlaunchViewController.h"
#include "platform/TWUserDefaults.h"
#include "preferences/TWPrefrences.h"
#include "shell/TWHelpPopover.h"
#include "shell/TWHelper.h"
#include "shell/TWMainWindow.h"
#include "support/TWMailLink.h"
#include "support/TWMultilingualManager.h"
#include "support/TWProductInfo.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QToolButton>
#include <QUrl>

namespace {

void bringUp(QWidget *window)
{
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

TWPrefrences *AppDelegate::prefrencesPanel() const { return m_prefrencesPanel; }
TWSavedSpaceWindow *AppDelegate::savedSpaceWindow() const { return m_savedSpaceWindow; }
TWHelper *AppDelegate::helper() const { return _helper; }
TWHelpPopover *AppDelegate::help_popOver() const { return m_help_popOver; }
QMessageBox *AppDelegate::aboutBox() const { return m_aboutBox; }

void AppDelegate::connectAppMenu()
{
    if (!m_urlOpener)
        m_urlOpener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    TWMainWindow *window = m_window.get();
    connect(window, &TWMainWindow::preferencesRequested, this, &AppDelegate::openPrefrences);
    connect(window, &TWMainWindow::savedSpaceRequested, this, &AppDelegate::showSavedSpace);
    connect(window, &TWMainWindow::helpRequested, this, [this] { help(); });
    connect(window, &TWMainWindow::feedbackRequested, this, &AppDelegate::provide_feedback);
    connect(window, &TWMainWindow::aboutRequested, this, &AppDelegate::showAbout);
    // Through the main window's close, so quitting runs the same path as
    // closing the window (settings stored, a running job stopped).
    connect(window, &TWMainWindow::quitRequested, window, &QWidget::close);
    connect(this, &AppDelegate::cleanupFinished, this, [this] {
        if (m_savedSpaceWindow)
            m_savedSpaceWindow->reload();
    });
}

void AppDelegate::openPrefrences()
{
    if (!m_prefrencesPanel) {
        m_prefrencesPanel = new TWPrefrences(m_window.get());
        connect(m_prefrencesPanel, &TWPrefrences::savedSpaceRequested, this, &AppDelegate::showSavedSpace);
    }
    bringUp(m_prefrencesPanel);
}

void AppDelegate::showSavedSpace()
{
    if (!m_savedSpaceWindow)
        m_savedSpaceWindow = new TWSavedSpaceWindow(m_window.get());
    m_savedSpaceWindow->reload();
    bringUp(m_savedSpaceWindow);
}

void AppDelegate::provide_feedback()
{
    if (!_helper) {
        _helper = new TWHelper(m_window.get());
        connect(_helper, &TWHelper::sendRequested, this, [this](const QString &subject, const QString &body) {
            sendEmailWithMail(QString(), TWMailLink::supportAddress(TWUserDefaults::standardUserDefaults()), subject, body);
        });
    }
    _helper->setAddress(TWMailLink::supportAddress(TWUserDefaults::standardUserDefaults()));
    bringUp(_helper);
}

void AppDelegate::sendEmailWithMail(const QString &, const QString &address, const QString &subject, const QString &body)
{
    if (m_urlOpener(TWMailLink::link(address, subject, body))) {
        if (_helper)
            _helper->clear();
        return;
    }
    // The texts stay in the feedback window, so nothing typed is lost.
    QMessageBox::warning(m_window.get(), TWMultilingualManager::LocalizedString("Send Feedback"),
                         TWMultilingualManager::LocalizedString("No mail program could be opened. You can write to %1 from any mail program.")
                             .arg(address));
}

void AppDelegate::help(QWidget *sender)
{
    if (!m_help_popOver)
        m_help_popOver = new TWHelpPopover(TWUserDefaults::standardFilePath(), m_window.get());
    m_help_popOver->showRelativeTo(sender ? sender : m_window->menuButton());
}

void AppDelegate::showAbout()
{
    if (!m_aboutBox) {
        m_aboutBox = new QMessageBox(m_window.get());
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
