#pragma once

#include <QLabel>

namespace tarnwick {

// A text label whose English text is replaced by its translation once, when it
// is built; localize() does the same for a text set afterwards. Owned by its
// parent widget; UI thread only.
class TranslatedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TranslatedLabel(QWidget *parent = nullptr);
    explicit TranslatedLabel(const QString &englishText, QWidget *parent = nullptr);

    void localize();
};

} // namespace tarnwick
