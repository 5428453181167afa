/*
 * Picks at most one settings-file warning and shows it without blocking: a damaged file that was
 * moved aside takes precedence over a blocked write, and with neither the function returns before
 * any box is built.
 */
#include "shell/SettingsProblemBox.h"

#include "settings/SettingsFile.h"
#include "support/Translations.h"

#include <QMessageBox>

namespace tarnwick {

void SettingsProblemBox::openIfNeeded(const SettingsFile &settings, QWidget *parent)
{
    QString text;
    // The else-if shows only one message, so when the file was moved aside a blocked write is not
    // reported as well.
    if (const QString movedTo = settings.brokenFileMovedTo(); !movedTo.isEmpty())
        text = Translations::localized(
                   "Tarnwick's settings file was damaged. It has been moved to %1, and the default settings are used.")
                   .arg(movedTo);
    else if (const QString reason = settings.writeBlockedReason(); !reason.isEmpty())
        text = Translations::localized(
                   "Tarnwick's settings file could not be read, so the default settings are used and no change will be saved. %1")
                   .arg(reason);
    if (text.isEmpty())
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, Translations::localized("Tarnwick"), text, QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("settingsFileProblem"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // open() returns at once, and WA_DeleteOnClose frees the box after the user dismisses it.
    box->open();
}

} // namespace tarnwick
