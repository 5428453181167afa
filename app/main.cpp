#include "AppDelegate.h"
#include "platform/ProcessLimits.h"
#include "support/TWMultilingualManager.h"
#include "theme/TWIcons.h"

#include <QApplication>


int main(int argc, char *argv[])
{
    ProcessLimits::raiseOpenFileLimit();
    QApplication app(argc, argv);
    TWMultilingualManager::installTranslators(app);
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarnwick"));
    QApplication::setDesktopFileName(QStringLiteral("tarnwick"));
    QApplication::setWindowIcon(TWIcons::appIcon());

    AppDelegate delegate;
    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching();
    return app.exec();
}
