#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

class AppSandboxFileAccessOpenSavePanelDelegate;

// What the grant service needs of an open panel: show a folder chooser and
// answer the folder the user chose. The UI implements it and hands one to the
// shared AppSandboxFileAccess at launch; the UI keeps ownership. Called on the
// application's main thread only.
class AppSandboxFileAccessPanel
{
public:
    struct Request
    {
        QString title;
        QString message;
        QString prompt;
        QByteArray startFolder;
        // Decides which folders may be chosen; outlives the call.
        const AppSandboxFileAccessOpenSavePanelDelegate *delegate = nullptr;
    };

    virtual ~AppSandboxFileAccessPanel() = default;

    // Runs modally; the chosen folder's URL, or an empty URL when cancelled.
    virtual QUrl runModal(const Request &request) = 0;
};
