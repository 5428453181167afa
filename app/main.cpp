#include "AppDelegate.h"
#include "TWSingleInstance.h"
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

    // A second window would keep settings of its own and write them over the
    // first one's at quit: the running one comes forward instead.
    TWSingleInstance instance;
    if (instance.notifyRunning())
        return 0;
    instance.listen();

    AppDelegate delegate;
    QObject::connect(&instance, &TWSingleInstance::activated, &delegate, &AppDelegate::bringToFront);
    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching();
    return app.exec();
}
