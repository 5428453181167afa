/*
 * A push button whose title goes through Translations::localized when it is built with one and on
 * each localize() call.
 */
#include "controls/TranslatedButton.h"

#include "support/Translations.h"

namespace tarnwick {

TranslatedButton::TranslatedButton(QWidget *parent)
    : QPushButton(parent)
{
}

TranslatedButton::TranslatedButton(const QString &englishTitle, QWidget *parent)
    : QPushButton(parent)
{
    setText(englishTitle);
    localize();
}

void TranslatedButton::localize()
{
    // An empty title is left as it is.
    if (!text().isEmpty())
        setText(Translations::localized(text()));
}

} // namespace tarnwick
