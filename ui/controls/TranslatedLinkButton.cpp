/*
 * Draws a TranslatedButton as a flat, underlined link. restyle() sets that look once in each
 * constructor. sizeHint() fits the title plus a little padding. paintEvent() paints the title
 * itself instead of a button frame, adding the style's focus frame while focused.
 */
#include "controls/TranslatedLinkButton.h"

#include "theme/Palette.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace tarnwick {

namespace {
// Room around the title for the focus frame.
constexpr int kHorizontalPadding = 4;
constexpr int kVerticalPadding = 2;
} // namespace

TranslatedLinkButton::TranslatedLinkButton(QWidget *parent)
    : TranslatedButton(parent)
{
    restyle();
}

TranslatedLinkButton::TranslatedLinkButton(const QString &englishTitle, QWidget *parent)
    : TranslatedButton(englishTitle, parent)
{
    restyle();
}

QPalette::ColorRole TranslatedLinkButton::titleRole(bool down)
{
    return down ? QPalette::WindowText : QPalette::Link;
}

void TranslatedLinkButton::restyle()
{
    setFlat(true);
    // Not auto-default, so focusing it in a dialog does not make it the button Enter presses.
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
}

QSize TranslatedLinkButton::sizeHint() const
{
    // TextShowMnemonic measures an ampersand as a mnemonic marker, not a character, matching how
    // it is drawn; a 60x16 title gives a 68x20 hint.
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
    return textSize + QSize(2 * kHorizontalPadding, 2 * kVerticalPadding);
}

QSize TranslatedLinkButton::minimumSizeHint() const
{
    // Layouts never shrink it below its hint, so the title is not clipped.
    return sizeHint();
}

void TranslatedLinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A disabled button takes its title colour from the palette's disabled group.
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    // A palette's link colour is often made for a light background; on a
    // dark one it is made readable rather than left to fade.
    const QColor title = palette().color(group, titleRole(isDown()));
    // Only the enabled colour is adjusted against the background; the disabled one is drawn as the
    // palette gives it.
    painter.setPen(isEnabled() ? Palette::readableOn(title, palette().color(backgroundRole())) : title);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // initFrom() takes the widget's whole rect, so the focus frame surrounds the padding as
        // well as the title.
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

} // namespace tarnwick
