#pragma once

#include "controls/TWLocalizedButton.h"

#include <QPalette>

// A borderless button drawn as an underlined, centred link: its title (already
// translated by TWLocalizedButton) is painted in the palette's link colour, and
// in the label colour while pressed. Colours come from the palette, so light and
// dark themes both work. Owned by its parent widget; UI thread only.
class TWLocalizedLinkButton : public TWLocalizedButton
{
    Q_OBJECT

public:
    explicit TWLocalizedLinkButton(QWidget *parent = nullptr);
    explicit TWLocalizedLinkButton(const QString &englishTitle, QWidget *parent = nullptr);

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
