#include "controls/TranslatedCheckBox.h"

#include "support/Translations.h"

namespace tarnwick {

TranslatedCheckBox::TranslatedCheckBox(QWidget *parent)
    : QCheckBox(parent)
{
}

TranslatedCheckBox::TranslatedCheckBox(const QString &englishTitle, QWidget *parent)
    : QCheckBox(englishTitle, parent)
{
    localize();
}

void TranslatedCheckBox::localize()
{
    if (!text().isEmpty())
        setText(Translations::localized(text()));
}

} // namespace tarnwick
