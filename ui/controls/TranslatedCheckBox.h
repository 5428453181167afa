#pragma once

#include <QCheckBox>

namespace tarnwick {

// A check box whose English title is replaced by its translation once, when it
// is built; localize() does the same for a title set afterwards. Its box
// stands out from the window in any style and palette (CheckIndicator). Owned
// by its parent widget; UI thread only.
class TranslatedCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit TranslatedCheckBox(QWidget *parent = nullptr);
    explicit TranslatedCheckBox(const QString &englishTitle, QWidget *parent = nullptr);

    void localize();

private:
    void useReadableBox();
};

} // namespace tarnwick
