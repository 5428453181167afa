// AppDelegate's secondary windows: what the views and tests reach through
// the hub, answered by AppWindows.
#include "AppDelegate.h"

#include "shell/AppWindows.h"

// Each accessor forwards to AppWindows. A window not yet opened comes back null.
TWPrefrences *AppDelegate::prefrencesPanel() const { return m_windows->preferences(); }
TWSavedSpaceWindow *AppDelegate::savedSpaceWindow() const { return m_windows->savedSpace(); }
TWHelper *AppDelegate::helper() const { return m_windows->feedback(); }
TWHelpPopover *AppDelegate::help_popOver() const { return m_windows->helpPopover(); }
QMessageBox *AppDelegate::aboutBox() const { return m_windows->aboutBox(); }
void AppDelegate::setUrlOpener(std::function<bool(const QUrl &)> opener) { m_windows->setUrlOpener(std::move(opener)); }
// The actions make the window on first use and bring it to the front, exactly as the main window's
// menu does.
void AppDelegate::openPrefrences() { m_windows->openPreferences(); }
void AppDelegate::showSavedSpace() { m_windows->showSavedSpace(); }
void AppDelegate::provide_feedback() { m_windows->openFeedback(); }
void AppDelegate::help(QWidget *sender) { m_windows->showHelp(sender); }
