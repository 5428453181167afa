#pragma once

#include "AppDelegate.h"
#include "shell/AppWindows.h"
#include "model/KTFileobj.h"
#include "shell/TWMainWindow.h"

#include <QMessageBox>
#include <QSignalSpy>
#include <QStringList>

#include <vector>

// Helpers of the tests that drive the real hub (AppDelegate): launching it as
// main() does, scanning a folder to the end, and reading what it shows.
namespace AppFlowSupport {

inline void launch(AppDelegate &app)
{
    app.applicationWillFinishLaunching();
    app.applicationDidFinishLaunching();
}

// Scans one folder through the hub; false when the scan did not end in time.
inline bool scanInto(AppDelegate &app, const QByteArray &root)
{
    QSignalSpy finished(&app, &AppDelegate::scanFinished);
    app.scan({root}, nullptr);
    return finished.wait(20000);
}

// The shown names of the records, sorted.
inline QStringList namesIn(const std::vector<KTFileobjPtr> &list)
{
    QStringList names;
    for (const KTFileobjPtr &f : list)
        names << f->displayName();
    names.sort();
    return names;
}

// A message box the hub opened on its window, by object name.
inline QMessageBox *boxNamed(AppDelegate &app, const char *name)
{
    return app.window()->findChild<QMessageBox *>(QLatin1String(name));
}

} // namespace AppFlowSupport
