/*
 * Replaces a label's English text with its translation, at construction when a text is given and
 * again on each localize() call.
 */
#include "controls/TranslatedLabel.h"

#include "support/Translations.h"

namespace tarnwick {

TranslatedLabel::TranslatedLabel(QWidget *parent)
    : QLabel(parent)
{
}

TranslatedLabel::TranslatedLabel(const QString &englishText, QWidget *parent)
    : QLabel(englishText, parent)
{
    localize();
}

void TranslatedLabel::localize()
{
    // An empty label is left empty rather than looked up.
    if (!text().isEmpty())
        setText(Translations::localized(text()));
}

} // namespace tarnwick
