#pragma once

#include "AppWindows.h"
#include "Application.h"
#include "model/FileRecord.h"
#include "shell/MainWindow.h"

#include <QMessageBox>
#include <QSignalSpy>
#include <QStringList>

#include <vector>

using namespace tarnwick;

// Helpers of the tests that drive the real hub (Application): launching it as
// main() does, scanning a folder to the end, and reading what it shows.
namespace AppFlowSupport {

inline void launch(Application &app)
{
    app.startLaunch();
    app.finishLaunch();
}

// Scans one folder through the hub; false when the scan did not end in time.
inline bool scanInto(Application &app, const QByteArray &root)
{
    QSignalSpy finished(&app, &Application::scanFinished);
    app.scan({root}, nullptr);
    return finished.wait(20000);
}

// The shown names of the records, sorted.
inline QStringList namesIn(const std::vector<FileRecordPtr> &list)
{
    QStringList names;
    for (const FileRecordPtr &f : list)
        names << f->displayName();
    names.sort();
    return names;
}

// A message box the hub opened on its window, by object name.
inline QMessageBox *boxNamed(Application &app, const char *name)
{
    return app.window()->findChild<QMessageBox *>(QLatin1String(name));
}

} // namespace AppFlowSupport
