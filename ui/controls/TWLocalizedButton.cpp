/*
 * A push button whose title goes through TWMultilingualManager when it is built with one and on
 * each localize() call.
 */
#include "controls/TWLocalizedButton.h"

#include "support/TWMultilingualManager.h"

TWLocalizedButton::TWLocalizedButton(QWidget *parent)
    : QPushButton(parent)
{
}

TWLocalizedButton::TWLocalizedButton(const QString &englishTitle, QWidget *parent)
    : QPushButton(parent)
{
    setText(englishTitle);
    localize();
}

void TWLocalizedButton::localize()
{
    // An empty title is left as it is.
    if (!text().isEmpty())
        setText(TWMultilingualManager::LocalizedString(text()));
}
