/*
 * Replaces each item's text with its translation from Translations, in place, so item data and
 * indexes stay as they were.
 */
#include "controls/TranslatedComboBox.h"

#include "support/Translations.h"

namespace tarnwick {

TranslatedComboBox::TranslatedComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

TranslatedComboBox::TranslatedComboBox(const QStringList &englishItems, QWidget *parent)
    : QComboBox(parent)
{
    addItems(englishItems);
    localize();
}

void TranslatedComboBox::localize()
{
    for (int i = 0; i < count(); ++i) {
        const QString english = itemText(i);
        // An empty text is left as it is rather than looked up.
        if (!english.isEmpty())
            setItemText(i, Translations::localized(english));
    }
}

} // namespace tarnwick
