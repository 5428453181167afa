/*
 * Builds the Downloads consent question as a message box. The constructor picks the wording, icon
 * and accepting button from whether the folder exists. answer() later maps the pressed button back
 * to Cancel, Allow or OtherFolders using that same flag. displayPath() shortens the folder name
 * placed in the text. Both buttons get object names, Enter presses the accepting one and Escape
 * presses Cancel.
 */
#include "grant/DownloadsConsentDialog.h"

#include "desktop/UserFolders.h"
#include "support/Translations.h"

#include <QFile>
#include <QPushButton>

namespace tarnwick {

DownloadsConsentDialog::DownloadsConsentDialog(const QByteArray &downloadsPath, bool exists, QWidget *parent)
    : QMessageBox(parent)
    , m_exists(exists)
{
    setObjectName(QStringLiteral("downloadsConsent"));
    setWindowTitle(Translations::localized("Tarnwick"));
    // The path is shown relative to the real home folder, decoded from the file system's byte
    // encoding.
    const QString folder = displayPath(downloadsPath, UserFolders::realHome());
    // Rich text would let a folder name act as markup.
    setTextFormat(Qt::PlainText);
    if (exists) {
        setIcon(QMessageBox::Question);
        setText(Translations::localized(
                    "Tarnwick needs to read your Downloads folder, %1, to find what can be cleaned.")
                    .arg(folder));
        setInformativeText(Translations::localized(
            "Nothing is deleted or moved until you check items and confirm."));
        m_acceptButton = addButton(Translations::localized("Allow"), QMessageBox::AcceptRole);
    } else {
        setIcon(QMessageBox::Information);
        setText(Translations::localized("Your Downloads folder, %1, does not exist.").arg(folder));
        setInformativeText(Translations::localized("You can choose other folders to scan instead."));
        m_acceptButton =
            addButton(Translations::localized("Scan Other Folders..."), QMessageBox::AcceptRole);
    }
    m_acceptButton->setObjectName(QStringLiteral("consentAccept"));
    m_cancelButton = addButton(Translations::localized("Cancel"), QMessageBox::RejectRole);
    m_cancelButton->setObjectName(QStringLiteral("consentCancel"));
    setDefaultButton(m_acceptButton);
    setEscapeButton(m_cancelButton);
}

QString DownloadsConsentDialog::displayPath(const QByteArray &path, const QByteArray &home)
{
    const QString shown = QFile::decodeName(path);
    // With no home, or a home at the root, the path is shown in full.
    if (home.isEmpty() || home == "/")
        return shown;
    const QString homeText = QFile::decodeName(home);
    if (shown == homeText)
        return QStringLiteral("~");
    // Requiring the slash keeps a sibling such as /home/u2 from matching home /home/u, while
    // /home/u/Downloads becomes ~/Downloads.
    if (shown.startsWith(homeText + QLatin1Char('/')))
        return QLatin1Char('~') + shown.mid(homeText.size());
    return shown;
}

DownloadsConsentDialog::Answer DownloadsConsentDialog::answer() const
{
    // Cancel, the close box, Escape, or no press yet all count as Cancel.
    if (clickedButton() != m_acceptButton || !m_acceptButton)
        return Answer::Cancel;
    // The same accepting button means Allow only when the folder existed when the question was
    // built.
    return m_exists ? Answer::Allow : Answer::OtherFolders;
}

} // namespace tarnwick
