#include "grant/TWFolderAccessPanel.h"

#include "access/AppSandboxFileAccessOpenSavePanelDelegate.h"
#include "access/AppSandboxFileURL.h"
#include "grant/TWFolderChooser.h"
#include "support/TWMultilingualManager.h"


TWFolderAccessPanel::TWFolderAccessPanel(QWidget *parentWindow)
    : m_parentWindow(parentWindow)
{
}

QUrl TWFolderAccessPanel::runModal(const Request &request)
{
    TWFolderChooser chooser(m_parentWindow);
    chooser.setWindowModality(Qt::ApplicationModal);
    chooser.setWindowTitle(request.title);
    chooser.setMessage(request.message);
    chooser.setLabelText(QFileDialog::Accept, request.prompt);
    chooser.setDirectory(QFile::decodeName(request.startFolder));
    if (const AppSandboxFileAccessOpenSavePanelDelegate *delegate = request.delegate) {
        chooser.setAcceptFilter([delegate](const QByteArray &path) { return delegate->panel(path); });
        chooser.setRefusalText(
            TWMultilingualManager::LocalizedString("This folder cannot be chosen. Please choose \"%1\" or a folder "
                                                   "that contains it.")
                .arg(QFile::decodeName(AppSandboxFileURL::pathOf(delegate->url()))));
    }
    if (chooser.exec() != QDialog::Accepted)
        return {};
    return AppSandboxFileURL::fromPath(chooser.chosenPath(), true);
}
