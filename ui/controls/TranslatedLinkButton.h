#pragma once

#include "controls/TranslatedButton.h"

#include <QPalette>

namespace tarnwick {

// A borderless button drawn as an underlined, centred link: its title (already
// translated by TranslatedButton) is painted in the palette's link colour, and
// in the label colour while pressed. Colours come from the palette, so light and
// dark themes both work. Owned by its parent widget; UI thread only.
class TranslatedLinkButton : public TranslatedButton
{
    Q_OBJECT

public:
    explicit TranslatedLinkButton(QWidget *parent = nullptr);
    explicit TranslatedLinkButton(const QString &englishTitle, QWidget *parent = nullptr);

    // The palette role the title is drawn in: the link colour normally, the
    // label colour while the button is held down.
    static QPalette::ColorRole titleRole(bool down);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();
};

} // namespace tarnwick
