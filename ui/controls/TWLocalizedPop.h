#pragma once

#include <QComboBox>
#include <QStringList>

// A pop-up list whose English item texts are replaced by their translations, in
// item order, once when it is built; localize() does the same for items added
// afterwards. Item data and the current index are left alone, so a binding by
// index keeps its meaning. Owned by its parent widget; UI thread only.
class TWLocalizedPop : public QComboBox
{
    Q_OBJECT

public:
    explicit TWLocalizedPop(QWidget *parent = nullptr);
    explicit TWLocalizedPop(const QStringList &englishItems, QWidget *parent = nullptr);

    void localize();
};
