#include "controls/TranslatedCheckBox.h"

#include "support/Translations.h"
#include "theme/CheckIndicator.h"

#include <QApplication>
#include <QProxyStyle>

namespace tarnwick {

namespace {

// Follows the application's style in everything but a box too faint to see.
class ReadableCheckStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element == PE_IndicatorCheckBox)
            CheckIndicator::draw(baseStyle(), option, painter, widget);
        else
            QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

} // namespace

TranslatedCheckBox::TranslatedCheckBox(QWidget *parent)
    : QCheckBox(parent)
{
    useReadableBox();
}

TranslatedCheckBox::TranslatedCheckBox(const QString &englishTitle, QWidget *parent)
    : QCheckBox(englishTitle, parent)
{
    useReadableBox();
    localize();
}

void TranslatedCheckBox::localize()
{
    if (!text().isEmpty())
        setText(Translations::localized(text()));
}

void TranslatedCheckBox::useReadableBox()
{
    // A style of the application's kind of its own: a proxy given the
    // application's style object would take it over.
    auto *style = new ReadableCheckStyle(QApplication::style()->name());
    style->setParent(this);
    setStyle(style);
}

} // namespace tarnwick
