/*
 * A check box whose title goes through TWMultilingualManager when it is built with one and on each
 * localize() call.
 */
#include "controls/TWLocalizedBox.h"

#include "support/TWMultilingualManager.h"

TWLocalizedBox::TWLocalizedBox(QWidget *parent)
    : QCheckBox(parent)
{
}

TWLocalizedBox::TWLocalizedBox(const QString &englishTitle, QWidget *parent)
    : QCheckBox(englishTitle, parent)
{
    localize();
}

void TWLocalizedBox::localize()
{
    // An empty title is never looked up.
    if (!text().isEmpty())
        setText(TWMultilingualManager::LocalizedString(text()));
}
