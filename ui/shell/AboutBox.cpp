/*
 * Builds a modeless About box as a rich-text message box, with the application icon and a Close
 * button. refresh() rebuilds the title and the text from localized strings, so it can be called
 * again after the language changes. Every translated text and the page address is HTML-escaped
 * before it goes into the markup. The address is used both as the link target and as the visible
 * link text.
 */
#include "shell/AboutBox.h"

#include "support/ProductInfo.h"
#include "support/Translations.h"

#include <QIcon>

namespace tarnwick {

AboutBox::AboutBox(QWidget *parent)
    : QMessageBox(parent)
{
    setObjectName(QStringLiteral("aboutBox"));
    setIconPixmap(QIcon(QStringLiteral(":/icons/tarnwick.svg")).pixmap(64, 64));
    setTextFormat(Qt::RichText);
    setStandardButtons(QMessageBox::Close);
    setModal(false);
    // Lets the link in the text be clicked and opened.
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    refresh();
}

void AboutBox::refresh()
{
    setWindowTitle(Translations::localized("About Tarnwick"));
    const QString page = ProductInfo::projectPage();
    setText(QStringLiteral("<p><b style='font-size:large'>Tarnwick</b></p><p>")
            + Translations::localized("Version %1").arg(ProductInfo::version()).toHtmlEscaped()
            + QStringLiteral("</p><p>")
            + Translations::localized("Frees disk space in your Downloads folder.").toHtmlEscaped()
            + QStringLiteral("</p><p>")
            + Translations::localized("Licence: %1").arg(ProductInfo::licence()).toHtmlEscaped()
            + QStringLiteral("</p><p><a href=\"") + page.toHtmlEscaped() + QStringLiteral("\">") + page.toHtmlEscaped()
            + QStringLiteral("</a></p>"));
}

} // namespace tarnwick
