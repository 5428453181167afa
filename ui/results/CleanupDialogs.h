#pragma once

#include "results/DesktopActions.h"

#include <QByteArray>
#include <QString>

#include <vector>

class QMessageBox;
class QWidget;

namespace tarnwick {

// The message boxes of a clean-up: the delete confirmation, the answer to an
// empty selection, and the one summary of what could not be done; and those
// saying that a file could not be opened or shown in its folder. Each is
// window-modal on parent, deletes itself when closed, and is opened by the
// caller (open(), so the window keeps running); the caller connects to
// finished(). UI thread.
namespace CleanupDialogs {

// "Delete 6,110 items, freeing 43.0 MB?": count items freeing bytes, with
// Delete as the default button, Cancel, and a "Do not ask again" box.
// groupsKeepingACopy: the groups of duplicates some of the items are copies
// in, each of which keeps a copy; the question says so.
QMessageBox *deleteConfirmation(QWidget *parent, qint64 count, qint64 bytes, qint64 groupsKeepingACopy = 0);
// Whether the confirmation's answer was Delete, and whether its box is on.
bool confirmedDelete(const QMessageBox *box);
bool suppressionChecked(const QMessageBox *box);

// "Move the selected items to the Trash?", with count items of bytes, saying
// they can be put back and that their space is not counted as saved until the
// Trash is emptied; Move to Trash as the default button, and Cancel.
QMessageBox *trashConfirmation(QWidget *parent, qint64 count, qint64 bytes, qint64 groupsKeepingACopy = 0);
bool confirmedTrash(const QMessageBox *box);

// Nothing checked: for a deletion the application's name with "No selected
// files to delete.", for a move the no-selection error.
QMessageBox *noSelection(QWidget *parent, bool forMove);

struct Failure
{
    QByteArray path;
    QString reason;
};
// How many items could not be deleted (or moved), that they stay listed and
// checked, and every path with its reason in the details.
QMessageBox *failureSummary(QWidget *parent, bool forMove, const std::vector<Failure> &failures);
// The same for items that could not be moved to the Trash.
QMessageBox *trashFailureSummary(QWidget *parent, const std::vector<Failure> &failures);

// The space a deletion freed could not be written to the settings file: why,
// and that the count is kept and written again later.
QMessageBox *tallyNotSaved(QWidget *parent, const QString &reason);

// The file at path could not be opened: why, naming the file.
QMessageBox *openFailed(QWidget *parent, const QByteArray &path, DesktopActions::OpenFailure failure);
// No file manager showed the file at path, and its folder could not be opened.
QMessageBox *revealFailed(QWidget *parent, const QByteArray &path);

} // namespace CleanupDialogs

} // namespace tarnwick
