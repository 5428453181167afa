#pragma once

#include "access/AppSandboxFileAccessPanel.h"

#include <QPointer>
#include <QWidget>

// The Qt open panel of the grant service: a TWFolderChooser that lets only
// the folders the request's filter enables be chosen. Made by the application
// at launch and handed to AppSandboxFileAccess::setPanel(); it must outlive
// that registration. UI thread.
class TWFolderAccessPanel : public AppSandboxFileAccessPanel
{
public:
    explicit TWFolderAccessPanel(QWidget *parentWindow = nullptr);

    void setParentWindow(QWidget *parentWindow) { m_parentWindow = parentWindow; }
    QUrl runModal(const Request &request) override;

private:
    QPointer<QWidget> m_parentWindow;
};
