/*
 * Builds the clean-up's message boxes on one helper that makes a plain-text, window-modal box
 * titled with the application's name and deleted when closed. The confirmations give their buttons
 * object names, and confirmedDelete and confirmedTrash recognise the answer by the clicked
 * button's name. The failure summaries share one builder that counts the failures in the text and
 * lists each path with its reason in the details.
 */
#include "results/CleanupDialogs.h"

#include "controls/TranslatedCheckBox.h"
#include "fileops/PathNames.h"
#include "support/SafeText.h"
#include "support/TextFormat.h"
#include "support/Translations.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace tarnwick {

namespace {

QString tr(const char *text)
{
    return Translations::localized(text);
}

QString applicationName()
{
    // When the translation lookup gives an empty name, the Qt application name is used.
    const QString name = tr("Tarnwick");
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

QMessageBox *windowModalBox(QWidget *parent, QMessageBox::Icon icon, const QString &text, const QString &informative)
{
    auto *box = new QMessageBox(icon, applicationName(), text, QMessageBox::NoButton, parent);
    box->setInformativeText(informative);
    // Plain text keeps file names containing tags or entities from being read as rich text.
    box->setTextFormat(Qt::PlainText);
    // Qt deletes the box once it is closed, so the caller never frees it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    return box;
}

using CleanupDialogs::Failure;

// "%1 could not be ...": text with the number of failures, and every path
// with its reason in the details.
QMessageBox *summaryOf(QWidget *parent, const QString &text, const std::vector<Failure> &failures)
{
    // count is failures.size() and fills %1 of text through the item-count string, so "%1 could
    // not be deleted." reads with the number of failures.
    const int count = int(failures.size());
    QMessageBox *box = windowModalBox(parent, QMessageBox::Warning, text.arg(TextFormat::itemCountString(count)),
                                      tr("They are still listed and checked. Their paths and the reasons are in the details."));
    box->setObjectName(QStringLiteral("failureSummary"));
    box->setStandardButtons(QMessageBox::Ok);
    QString details;
    // Each failure adds two lines, its escaped full path and then its reason indented four spaces;
    // two failures give four lines.
    for (const Failure &failure : failures) {
        // The whole path, so the user can find the item; control characters
        // in a name must not break the list.
        details += QString::fromUtf8(SafeText::escapedForTerminal(failure.path));
        details += QStringLiteral("\n    ") + failure.reason + QLatin1Char('\n');
    }
    box->setDetailedText(details);
    return box;
}

// The name of the file at path as a message shows it.
QString shownName(const QByteArray &path)
{
    // Only the base name, shortened in the middle and with control characters escaped, so a long
    // or odd name keeps the message readable.
    return QString::fromUtf8(SafeText::escapedForTerminal(SafeText::elidedInTheMiddle(PathNames::baseNameOf(path))));
}

QMessageBox *desktopFailure(QWidget *parent, const char *objectName, const QString &text)
{
    QMessageBox *box = windowModalBox(parent, QMessageBox::Warning, text, QString());
    box->setObjectName(QLatin1String(objectName));
    box->setStandardButtons(QMessageBox::Ok);
    return box;
}

// What a clean-up of copies leaves of their groups, as a paragraph after
// informative; none when it takes no copy.
QString withCopiesLeft(const QString &informative, qint64 groups)
{
    // With no groups (zero or below) informative comes back unchanged.
    if (groups <= 0)
        return informative;
    // Two or more groups name the count, and one group takes the singular sentence; either is
    // added after a blank line.
    const QString left = groups >= 2 ? tr("A copy stays in each of %1 groups of duplicates.").arg(TextFormat::countString(groups))
                                     : tr("A copy stays in its group of duplicates.");
    return informative + QStringLiteral("\n\n") + left;
}

} // namespace

namespace CleanupDialogs {

QMessageBox *deleteConfirmation(QWidget *parent, qint64 count, qint64 bytes, qint64 groupsKeepingACopy)
{
    // bytes fills both the question and the informative text; the copies paragraph comes last.
    QMessageBox *box = windowModalBox(
        parent, QMessageBox::Warning,
        tr("Delete %1, freeing %2?").arg(TextFormat::itemCountString(count), TextFormat::deleteSizeString(bytes)),
        withCopiesLeft(tr("The files will be deleted immediately, freeing %1 of storage. You can’t undo this action.")
                           .arg(TextFormat::deleteSizeString(bytes)),
                       groupsKeepingACopy));
    box->setObjectName(QStringLiteral("deleteConfirmation"));
    // confirmedDelete finds this button by its object name, not by its role.
    QPushButton *remove = box->addButton(tr("Delete"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("confirmDelete"));
    QPushButton *cancel = box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelDelete"));
    // Nothing can bring these files back: Enter, pressed out of habit,
    // cancels. Delete is a Tab away.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // Its box stays visible in a dark palette, as the application's others.
    auto *suppress = new TranslatedCheckBox(box);
    suppress->setText(tr("Do not ask again"));
    suppress->setObjectName(QStringLiteral("suppressDeletePrompt"));
    // setCheckBox places the box in the dialog; suppressionChecked reads it back after the answer.
    box->setCheckBox(suppress);
    return box;
}

QMessageBox *trashConfirmation(QWidget *parent, qint64 count, qint64 bytes, qint64 groupsKeepingACopy)
{
    QMessageBox *box = windowModalBox(
        parent, QMessageBox::Question, tr("Move the selected items to the Trash?"),
        withCopiesLeft(tr("%1 (%2) will go to the Trash, from where you can put them back. Their space is freed only when "
                          "the Trash is emptied, so it is not counted as saved space until then.")
                           .arg(TextFormat::itemCountString(count), TextFormat::deleteSizeString(bytes)),
                       groupsKeepingACopy));
    box->setObjectName(QStringLiteral("trashConfirmation"));
    QPushButton *trash = box->addButton(tr("Move to Trash"), QMessageBox::AcceptRole);
    trash->setObjectName(QStringLiteral("confirmTrash"));
    QPushButton *cancel = box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelTrash"));
    // Here Enter moves the items to the Trash and Escape cancels.
    box->setDefaultButton(trash);
    box->setEscapeButton(cancel);
    return box;
}

bool confirmedTrash(const QMessageBox *box)
{
    // No clicked button counts as not confirmed, as does any button other than the one named
    // confirmTrash.
    const QAbstractButton *clicked = box->clickedButton();
    return clicked && clicked->objectName() == QLatin1String("confirmTrash");
}

bool confirmedDelete(const QMessageBox *box)
{
    const QAbstractButton *clicked = box->clickedButton();
    return clicked && clicked->objectName() == QLatin1String("confirmDelete");
}

bool suppressionChecked(const QMessageBox *box)
{
    // False when the box has no check box, as the trash confirmation has none.
    return box->checkBox() && box->checkBox()->isChecked();
}

QMessageBox *noSelection(QWidget *parent, bool forMove)
{
    // A move gets a warning with the error as its text; a deletion gets an information box whose
    // text is the application's name and whose informative line says nothing is selected.
    QMessageBox *box = forMove
                           ? windowModalBox(parent, QMessageBox::Warning,
                                            tr("The operation failed because no item was selected."), QString())
                           : windowModalBox(parent, QMessageBox::Information, applicationName(),
                                            tr("No selected files to delete."));
    box->setObjectName(QStringLiteral("noSelection"));
    box->setStandardButtons(QMessageBox::Ok);
    return box;
}

QMessageBox *failureSummary(QWidget *parent, bool forMove, const std::vector<Failure> &failures)
{
    // forMove only picks the verb of the count sentence; the details are built the same way.
    return summaryOf(parent, forMove ? tr("%1 could not be moved.") : tr("%1 could not be deleted."), failures);
}

QMessageBox *trashFailureSummary(QWidget *parent, const std::vector<Failure> &failures)
{
    return summaryOf(parent, tr("%1 could not be moved to the Trash."), failures);
}

QMessageBox *tallyNotSaved(QWidget *parent, const QString &reason)
{
    QMessageBox *box = windowModalBox(
        parent, QMessageBox::Warning, tr("The space saved could not be recorded."),
        tr("Tarnwick keeps the count and writes it again after the next deletion and when it quits."));
    box->setObjectName(QStringLiteral("tallyNotSaved"));
    box->setStandardButtons(QMessageBox::Ok);
    box->setDetailedText(reason);
    return box;
}

QMessageBox *openFailed(QWidget *parent, const QByteArray &path, DesktopActions::OpenFailure failure)
{
    QString text;
    // Each failure kind has its own sentence; %1 is filled afterwards with the file's shown name.
    switch (failure) {
    case DesktopActions::OpenFailure::NoApplication:
        text = tr("Tarnwick could not open “%1”: no application is set up to open it.");
        break;
    case DesktopActions::OpenFailure::Gone:
        text = tr("Tarnwick could not open “%1”: it is no longer there.");
        break;
    case DesktopActions::OpenFailure::LaunchFailed:
        text = tr("Tarnwick could not open “%1”: no application is set up to open it, or the application failed.");
        break;
    }
    // The object name tells the two desktop failures apart while they share one builder.
    return desktopFailure(parent, "openFailed", text.arg(shownName(path)));
}

QMessageBox *revealFailed(QWidget *parent, const QByteArray &path)
{
    return desktopFailure(parent, "revealFailed",
                          tr("Tarnwick could not show “%1” in its folder: no file manager answered.").arg(shownName(path)));
}

} // namespace CleanupDialogs

} // namespace tarnwick
