/*
 * Translates English texts in the application's single context; the QString overload passes its
 * text on as UTF-8 bytes.
 */
#include "TWMultilingualManager.h"

#include <QCoreApplication>

QString TWMultilingualManager::LocalizedString(const char *englishText)
{
    return QCoreApplication::translate(kContext, englishText);
}

QString TWMultilingualManager::LocalizedString(const QString &englishText)
{
    return QCoreApplication::translate(kContext, englishText.toUtf8().constData());
}
