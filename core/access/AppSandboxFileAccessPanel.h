#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

// What the grant service needs of an open panel: show a folder chooser and
// answer the folder the user chose. The UI implements it and hands one to the
// shared AppSandboxFileAccess; the UI keeps ownership. Called on the
// application's main thread only.
class AppSandboxFileAccessPanel
{
public:
    // One question to the user, a plain value: every way of asking for a
    // grant describes it so (AppSandboxFileAccess::requestForURL()), and the
    // answer is checked against accepts once more when it comes back.
    struct Request
    {
        QString title;
        QString message;
        QString prompt;
        // Shown when accepts turns a folder down.
        QString refusal;
        // Where the chooser opens: an existing folder.
        QByteArray startFolder;
        // Decides on the raw path of a chosen folder; none accepts every one.
        std::function<bool(const QByteArray &)> accepts;
    };

    virtual ~AppSandboxFileAccessPanel() = default;

    // Runs modally; the chosen folder's URL, or an empty URL when cancelled.
    virtual QUrl runModal(const Request &request) = 0;
};
