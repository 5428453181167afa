#pragma once

#include <QPushButton>

namespace tarnwick {

// A push button whose English title is replaced by its translation once, when
// it is built; localize() does the same for a title set afterwards. Owned by its
// parent widget; UI thread only.
class TranslatedButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TranslatedButton(QWidget *parent = nullptr);
    explicit TranslatedButton(const QString &englishTitle, QWidget *parent = nullptr);

    void localize();
};

} // namespace tarnwick
