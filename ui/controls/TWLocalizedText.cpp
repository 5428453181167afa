/*
 * A label whose text goes through TWMultilingualManager when it is built with one and on each
 * localize() call.
 */
#include "controls/TWLocalizedText.h"

#include "support/TWMultilingualManager.h"

TWLocalizedText::TWLocalizedText(QWidget *parent)
    : QLabel(parent)
{
}

TWLocalizedText::TWLocalizedText(const QString &englishText, QWidget *parent)
    : QLabel(englishText, parent)
{
    localize();
}

void TWLocalizedText::localize()
{
    // An empty text is never looked up.
    if (!text().isEmpty())
        setText(TWMultilingualManager::LocalizedString(text()));
}
