#pragma once

#include <QPushButton>

// A push button whose English title is replaced by its translation once, when
// it is built; localize() does the same for a title set afterwards. Owned by its
// parent widget; UI thread only.
class TWLocalizedButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TWLocalizedButton(QWidget *parent = nullptr);
    explicit TWLocalizedButton(const QString &englishTitle, QWidget *parent = nullptr);

    void localize();
};
