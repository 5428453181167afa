/*
 * A combo box whose item texts are replaced in place by TWMultilingualManager translations, so
 * item data and the current index stay as they were.
 */
#include "controls/TWLocalizedPop.h"

#include "support/TWMultilingualManager.h"

TWLocalizedPop::TWLocalizedPop(QWidget *parent)
    : QComboBox(parent)
{
}

TWLocalizedPop::TWLocalizedPop(const QStringList &englishItems, QWidget *parent)
    : QComboBox(parent)
{
    addItems(englishItems);
    localize();
}

void TWLocalizedPop::localize()
{
    for (int i = 0; i < count(); ++i) {
        const QString english = itemText(i);
        // Empty item texts are skipped.
        if (!english.isEmpty())
            setItemText(i, TWMultilingualManager::LocalizedString(english));
    }
}
