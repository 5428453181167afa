/*
 * Runs a folder grant request as a blocking chooser. createChooser() copies the request's texts,
 * start folder, filter and refusal text onto a new TWFolderChooser. runModal() executes it
 * application-modally, and answerOf() turns its close result into a folder URL or an empty one.
 */
#include "grant/TWFolderAccessPanel.h"

#include "access/AppSandboxFileURL.h"
#include "grant/TWFolderChooser.h"

TWFolderAccessPanel::TWFolderAccessPanel(QWidget *parentWindow)
    : m_parentWindow(parentWindow)
{
}

TWFolderChooser *TWFolderAccessPanel::createChooser(const Request &request, QWidget *parent)
{
    auto *chooser = new TWFolderChooser(parent);
    chooser->setWindowTitle(request.title);
    chooser->setMessage(request.message);
    chooser->setLabelText(QFileDialog::Accept, request.prompt);
    chooser->setDirectory(QFile::decodeName(request.startFolder));
    chooser->setAcceptFilter(request.accepts);
    chooser->setRefusalText(request.refusal);
    return chooser;
}

QUrl TWFolderAccessPanel::answerOf(const TWFolderChooser &chooser, int result)
{
    // A rejected dialog, or one accepted with no chosen path, answers empty.
    if (result != QDialog::Accepted || chooser.chosenPath().isEmpty())
        return {};
    return AppSandboxFileURL::fromPath(chooser.chosenPath(), true);
}

QUrl TWFolderAccessPanel::runModal(const Request &request)
{
    // The QPointer becomes null if the chooser is destroyed during exec().
    const QPointer<TWFolderChooser> chooser = createChooser(request, m_parentWindow);
    chooser->setWindowModality(Qt::ApplicationModal);
    const int result = chooser->exec();
    // Its parent window may have gone, and the chooser with it, while it ran.
    if (!chooser)
        return {};
    const QUrl answer = answerOf(*chooser, result);
    // Deleted at once, not left with its parent window until that closes.
    delete chooser.data();
    return answer;
}
