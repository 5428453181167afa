#pragma once

#include <QComboBox>
#include <QStringList>

namespace tarnwick {

// A pop-up list whose English item texts are replaced by their translations, in
// item order, once when it is built; localize() does the same for items added
// afterwards. Item data and the current index are left alone, so a binding by
// index keeps its meaning. Owned by its parent widget; UI thread only.
class TranslatedComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TranslatedComboBox(QWidget *parent = nullptr);
    explicit TranslatedComboBox(const QStringList &englishItems, QWidget *parent = nullptr);

    void localize();
};

} // namespace tarnwick
