#pragma once

#include <QLabel>

// A text label whose English text is replaced by its translation once, when it
// is built; localize() does the same for a text set afterwards. Owned by its
// parent widget; UI thread only.
class TWLocalizedText : public QLabel
{
    Q_OBJECT

public:
    explicit TWLocalizedText(QWidget *parent = nullptr);
    explicit TWLocalizedText(const QString &englishText, QWidget *parent = nullptr);

    void localize();
};
