#pragma once

#include <QByteArray>
#include <QMessageBox>

class QPushButton;

namespace tarnwick {

// The question asked before the first scan of the Downloads folder: on Linux
// the grant is the user's consent, so it names the folder and asks "Allow" or
// "Cancel". When the folder does not exist there is nothing to allow; it says
// so and offers "Scan Other Folders..." instead. Owned by whoever opens it
// (DownloadsGrantRequest); UI thread.
class DownloadsConsentDialog : public QMessageBox
{
    Q_OBJECT

public:
    enum class Answer { Cancel, Allow, OtherFolders };

    DownloadsConsentDialog(const QByteArray &downloadsPath, bool exists, QWidget *parent = nullptr);

    // How the folder is named to the user: "~/Downloads" inside the home folder.
    static QString displayPath(const QByteArray &path, const QByteArray &home);

    bool folderExists() const { return m_exists; }
    // "Allow" when the folder exists, else "Scan Other Folders...".
    QPushButton *acceptButton() const { return m_acceptButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    // What the user answered; Cancel until a button was pressed.
    Answer answer() const;

private:
    bool m_exists = false;
    QPushButton *m_acceptButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

} // namespace tarnwick
