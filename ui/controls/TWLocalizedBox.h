#pragma once

#include <QCheckBox>

// A check box whose English title is replaced by its translation once, when it
// is built; localize() does the same for a title set afterwards. Owned by its
// parent widget; UI thread only.
class TWLocalizedBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit TWLocalizedBox(QWidget *parent = nullptr);
    explicit TWLocalizedBox(const QString &englishTitle, QWidget *parent = nullptr);

    void localize();
};
