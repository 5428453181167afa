#pragma once

#include "access/AppSandboxFileAccessPanel.h"

#include <QPointer>
#include <QWidget>

class TWFolderChooser;

// The Qt open panel of the grant service: a TWFolderChooser that lets only
// the folders the request accepts be chosen. Made by whoever registers it
// with AppSandboxFileAccess::setPanel(); it must outlive that registration.
// Its chooser setup is the one every grant request uses, the Downloads
// request's too. UI thread.
class TWFolderAccessPanel : public AppSandboxFileAccessPanel
{
public:
    explicit TWFolderAccessPanel(QWidget *parentWindow = nullptr);

    void setParentWindow(QWidget *parentWindow) { m_parentWindow = parentWindow; }
    QUrl runModal(const Request &request) override;

    // A chooser for request, not shown yet: its title, message, accept label,
    // start folder, filter and refusal text. Owned by parent, if any.
    static TWFolderChooser *createChooser(const Request &request, QWidget *parent);
    // What a chooser that closed with result answers: the chosen folder's
    // URL, or an empty URL when it was cancelled.
    static QUrl answerOf(const TWFolderChooser &chooser, int result);

private:
    QPointer<QWidget> m_parentWindow;
};
