#include "AppWindows.h"
#include "Application.h"
#include "SingleInstance.h"
#include "fileops/ProcessLimits.h"
#include "support/Translations.h"
#include "theme/Icons.h"

#include <QApplication>

using namespace tarnwick;

int main(int argc, char *argv[])
{
    ProcessLimits::raiseOpenFileLimit();
    QApplication app(argc, argv);
    Translations::installTranslators(app);
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarnwick"));
    QApplication::setDesktopFileName(QStringLiteral("tarnwick"));
    QApplication::setWindowIcon(Icons::appIcon());

    // A second window would keep settings of its own and write them over the
    // first one's at quit: the running one comes forward instead.
    // --recent-cleanups: what a notification's "Show" starts.
    const bool showCleanups = QCoreApplication::arguments().contains(QStringLiteral("--recent-cleanups"));
    SingleInstance instance;
    if (instance.notifyRunning(showCleanups ? SingleInstance::Request::ShowRecentCleanups
                                            : SingleInstance::Request::Activate))
        return 0;
    instance.listen();

    Application application;
    QObject::connect(&instance, &SingleInstance::activated, &application, &Application::bringToFront);
    QObject::connect(&instance, &SingleInstance::recentCleanupsRequested, application.windows(),
                     &AppWindows::openRecentCleanups);
    application.startLaunch();
    application.finishLaunch();
    if (showCleanups)
        application.windows()->openRecentCleanups();
    return app.exec();
}
