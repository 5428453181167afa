/*
 * Keeps a template image and builds the button's icon from it with Tarnwick::maskWith in the
 * active button-text colour, again whenever the image is set or the palette changes.
 */
#include "controls/TWUIButton.h"

#include "controls/TWSurfacePainting.h"
#include "theme/Tarnwick.h"

#include <QEvent>
#include <QPixmap>

TWUIButton::TWUIButton(QWidget *parent)
    : QPushButton(parent)
{
}

TWUIButton::TWUIButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
}

void TWUIButton::setTemplateImage(const QImage &image)
{
    m_templateImage = image;
    retint();
}

void TWUIButton::changeEvent(QEvent *event)
{
    if (TWSurfacePainting::isPaletteChange(event))
        retint();
    QPushButton::changeEvent(event);
}

void TWUIButton::retint()
{
    // A null template clears the icon.
    if (m_templateImage.isNull()) {
        setIcon(QIcon());
        return;
    }
    // The active group is always used, so the tint does not change when the window loses focus.
    const QColor ink = palette().color(QPalette::Active, QPalette::ButtonText);
    setIcon(QIcon(QPixmap::fromImage(Tarnwick::maskWith(m_templateImage, ink))));
}
