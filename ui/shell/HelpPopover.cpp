/*
 * Builds the help popover's rich text from localized sections and shows it as a popup next to an
 * anchor widget. helpText() is static, so the same text can be built without a window.
 * showRelativeTo() sizes the popup first and then places it below the anchor, aligned on the right
 * edge. It then moves the popup inside the anchor's screen, above the anchor if there is no room
 * below.
 */
#include "shell/HelpPopover.h"

#include "support/Translations.h"

#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace tarnwick {

namespace {

// Writes a bold heading and then one paragraph per line, with all text HTML-escaped.
QString section(const QString &heading, const QStringList &lines)
{
    QString html = QStringLiteral("<p style='margin-top:10px; margin-bottom:2px'><b>") + heading.toHtmlEscaped() + QStringLiteral("</b></p>");
    for (const QString &line : lines)
        html += QStringLiteral("<p style='margin-top:2px; margin-bottom:2px'>") + line.toHtmlEscaped() + QStringLiteral("</p>");
    return html;
}

} // namespace

HelpPopover::HelpPopover(const QString &settingsPath, QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("helpPopover"));
    setFrameShape(QFrame::StyledPanel);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("helpText"));
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The fixed width makes word wrap decide the height, so adjustSize() has a definite size to
    // place.
    m_text->setFixedWidth(440);
    m_text->setText(helpText(settingsPath));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 10, 18, 14);
    layout->addWidget(m_text);
}

QString HelpPopover::helpText(const QString &settingsPath)
{
    QString html = QStringLiteral("<p style='margin-bottom:4px'><b style='font-size:large'>")
        + Translations::localized("Tarnwick Help").toHtmlEscaped() + QStringLiteral("</b></p>");
    html += section(Translations::localized("Categories"),
                    {Translations::localized(
                         "Images, Movies, Music, Archives, Folders, PDF Documents and Other: every item found, sorted by its file type. Each item is in exactly one of them."),
                     Translations::localized("Recent: items added within the chosen number of days."),
                     Translations::localized("Old Files: items added longer ago than the chosen number of days."),
                     Translations::localized("Large Files: files larger than the chosen size."),
                     Translations::localized("Empty Folders: folders with nothing in them."),
                     Translations::localized("Small Files: files smaller than the chosen size."),
                     Translations::localized(
                         "An item can also be in these five groups; checking it in one checks it everywhere. Hidden items are never Recent or Old.")});
    html += section(Translations::localized("Thresholds"),
                    {Translations::localized(
                        "Preferences set the size and age limits of Large Files, Small Files, Recent and Old Files. A change applies from the next scan.")});
    html += section(Translations::localized("Settings"),
                    {Translations::localized("Settings, the saved-space tally and folder access are kept in %1.").arg(settingsPath)});
    return html;
}

void HelpPopover::showRelativeTo(QWidget *anchor)
{
    // Sizing comes first, so width() and height() hold the final size used for placement.
    adjustSize();
    QPoint topLeft;
    // With no anchor, topLeft stays at (0, 0).
    if (anchor) {
        const QRect bounds(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        // Right edges aligned: the menu button sits at the window's right.
        topLeft = QPoint(bounds.right() - width() + 1, bounds.bottom() + 4);
        if (const QScreen *screen = anchor->screen()) {
            const QRect avail = screen->availableGeometry();
            // With no room below, the popover moves above the anchor, but it never goes above the
            // top of the available area.
            if (topLeft.y() + height() > avail.bottom())
                topLeft.setY(std::max(avail.top(), bounds.top() - height() - 4));
            // The inner max keeps the upper bound at or above the lower one. A popover wider than
            // the screen is then pinned to the left edge instead of being given a reversed range.
            topLeft.setX(std::clamp(topLeft.x(), avail.left(), std::max(avail.left(), avail.right() - width())));
        }
    }
    move(topLeft);
    show();
}

} // namespace tarnwick
