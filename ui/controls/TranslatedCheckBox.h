#pragma once

#include <QCheckBox>

namespace tarnwick {

// A check box whose English title is replaced by its translation once, when it
// is built; localize() does the same for a title set afterwards. Owned by its
// parent widget; UI thread only.
class TranslatedCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit TranslatedCheckBox(QWidget *parent = nullptr);
    explicit TranslatedCheckBox(const QString &englishTitle, QWidget *parent = nullptr);

    void localize();
};

} // namespace tarnwick
