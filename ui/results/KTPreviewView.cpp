/*
 * Shows one item's preview in a stack of pages (placeholder, canvas, text, list, info) above a
 * details block of name, summary and fact rows. setPreviewItem asks the loader for a preview sized
 * to the stage and keeps the ticket it returns; a previewReady reply is shown only while its
 * ticket still matches, so a late reply for an earlier item is dropped. A single-shot pending
 * timer switches to a loading state if no reply arrives within 150 ms, and showContent stops that
 * timer. Growing the stage while a picture or PDF is shown arms a refit timer that asks again at
 * the larger size. Colours follow the palette through applyColours.
 */
#include "results/KTPreviewView.h"

#include "controls/TWUIScroller.h"
#include "platform/FileTypes.h"
#include "platform/PathNames.h"
#include "results/TWFileIcons.h"
#include "results/TWPreviewCanvas.h"
#include "results/TWPreviewLoader.h"
#include "results/TWPreviewText.h"
#include "results/TWWrappedLabel.h"
#include "support/TWMultilingualManager.h"
#include "support/TWTextFormat.h"
#include "theme/TWPalette.h"
#include "theme/Tarnwick.h"

#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using Kind = TWPreviewContent::Kind;
using Reason = TWPreviewContent::Reason;

// Long enough that stepping through quick previews shows no loading flash.
constexpr int kPendingDelayMs = 150;
// Each resize restarts this single-shot timer, so a run of resize events ends in a single refit
// request made 200 ms after the last one.
constexpr int kRefitDelayMs = 200;
// Edge of the info page's icon in logical pixels; showBigIcon scales it by the device pixel ratio.
constexpr int kBigIconPixels = 128;
// Corner radius of the rounded well that paintEvent draws behind the stage frame.
constexpr qreal kWellRadius = 10;

using L = TWMultilingualManager;

// A null string for None (and for any value not listed) lets showContent hide the reason label
// entirely.
QString reasonText(Reason reason)
{
    switch (reason) {
    case Reason::None:
        return QString();
    case Reason::Missing:
        return L::LocalizedString("This item is no longer there.");
    case Reason::NoPermission:
        return L::LocalizedString("You are not allowed to read this item.");
    case Reason::Unreadable:
        return L::LocalizedString("This item could not be read.");
    case Reason::Empty:
        return L::LocalizedString("This file is empty.");
    case Reason::DamagedImage:
        return L::LocalizedString("This image is damaged or incomplete.");
    case Reason::ImageTooLarge:
        return L::LocalizedString("This image is too large to preview.");
    case Reason::DamagedPdf:
        return L::LocalizedString("This PDF is damaged or incomplete.");
    case Reason::LockedPdf:
        return L::LocalizedString("This PDF is protected by a password.");
    case Reason::UnlistedArchive:
        return L::LocalizedString("The contents of this archive cannot be listed.");
    }
    return QString();
}

// No timestamp gives an empty string, which makes setRow hide that fact row. Otherwise: the info
// date, two spaces, then the short local time.
QString dateText(const std::optional<qint64> &ms)
{
    if (!ms)
        return QString();
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(*ms).toLocalTime();
    return TWTextFormat::infoDateString(when) + QStringLiteral("  ")
        + QLocale().toString(when.time(), QLocale::ShortFormat);
}

// A negative byte count is clamped to 0. A count that is not known to be complete reads as "At
// least …".
QString sizeText(qint64 bytes, bool complete)
{
    const QString size = TWTextFormat::compactSizeString(quint64(std::max<qint64>(bytes, 0)));
    return complete ? size : L::LocalizedString("At least %1").arg(size);
}

// The base name's bytes are decoded with the local 8-bit encoding before being made fit for
// display.
QString displayNameOf(const QByteArray &path)
{
    return TWPreviewText::forDisplay(QFile::decodeName(PathNames::baseNameOf(path)));
}

// Plain text, so a name that looks like markup is shown literally. Top alignment keeps a key level
// with the first line of a value that wraps.
QLabel *keyLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

KTPreviewView::KTPreviewView(QWidget *parent)
    : QWidget(parent)
    , m_loader(new TWPreviewLoader(this))
    , m_pendingTimer(new QTimer(this))
    , m_refitTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("previewView"));
    setAccessibleName(L::LocalizedString("Preview"));
    m_pendingTimer->setSingleShot(true);
    m_pendingTimer->setInterval(kPendingDelayMs);
    connect(m_pendingTimer, &QTimer::timeout, this, &KTPreviewView::showPending);
    m_refitTimer->setSingleShot(true);
    m_refitTimer->setInterval(kRefitDelayMs);
    connect(m_refitTimer, &QTimer::timeout, this, &KTPreviewView::refitIfSharper);
    // The ticket comparison drops replies for any request other than the newest one: an earlier
    // item, or a superseded refit.
    connect(m_loader, &TWPreviewLoader::previewReady, this, [this](quint64 ticket, const TWPreviewContent &content) {
        if (ticket == m_ticket)
            showContent(content);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);

    m_stageFrame = new QWidget(this);
    m_stageFrame->setObjectName(QStringLiteral("previewStage"));
    m_stageFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *frameLayout = new QVBoxLayout(m_stageFrame);
    frameLayout->setContentsMargins(6, 6, 6, 6);
    // Pages are added to the stack in the order of the Page enum (placeholder 0, canvas 1, text 2,
    // list 3, info 4). setCurrentIndex relies on that order, so a new page must be added at its
    // enum position.
    m_stage = new QStackedWidget(m_stageFrame);
    frameLayout->addWidget(m_stage);
    // Stretch 1 gives the stage all spare height, so the details block keeps its natural height
    // below it.
    layout->addWidget(m_stageFrame, 1);

    m_placeholder = new QLabel(m_stage);
    m_placeholder->setTextFormat(Qt::PlainText);
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setWordWrap(true);
    m_stage->addWidget(m_placeholder);

    m_canvas = new TWPreviewCanvas(m_stage);
    m_stage->addWidget(m_canvas);

    m_textPage = new QWidget(m_stage);
    auto *textLayout = new QVBoxLayout(m_textPage);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->setSpacing(4);
    m_text = new QPlainTextEdit(m_textPage);
    m_text->setReadOnly(true);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setFocusPolicy(Qt::ClickFocus);
    m_text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_text->setVerticalScrollBar(new TWUIScroller(Qt::Vertical, m_text));
    // The text wraps anywhere, so no line is wider than the view and no horizontal scroll bar is
    // needed.
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setAccessibleName(L::LocalizedString("Text"));
    m_textNote = new QLabel(L::LocalizedString("Only the start of this file is shown."), m_textPage);
    m_textNote->setTextFormat(Qt::PlainText);
    m_textNote->setAlignment(Qt::AlignCenter);
    textLayout->addWidget(m_text, 1);
    textLayout->addWidget(m_textNote);
    m_stage->addWidget(m_textPage);

    m_list = new QTreeWidget(m_stage);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({L::LocalizedString("Name"), L::LocalizedString("Size")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // The listing is read-only: it takes no focus and no selection, and long names are elided in
    // the middle instead.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setVerticalScrollBar(new TWUIScroller(Qt::Vertical, m_list));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->header()->setStretchLastSection(false);
    // The name column takes the remaining width and the size column fits its widest value. With
    // stretchLastSection off, the size column stays narrow.
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->setAccessibleName(L::LocalizedString("Contents"));
    m_stage->addWidget(m_list);

    m_infoPage = new QWidget(m_stage);
    auto *infoLayout = new QVBoxLayout(m_infoPage);
    // Stretches above and below centre the icon and the reason vertically in the page.
    infoLayout->addStretch(1);
    m_bigIcon = new QLabel(m_infoPage);
    m_bigIcon->setAlignment(Qt::AlignCenter);
    infoLayout->addWidget(m_bigIcon);
    m_reason = new QLabel(m_infoPage);
    m_reason->setTextFormat(Qt::PlainText);
    m_reason->setAlignment(Qt::AlignCenter);
    m_reason->setWordWrap(true);
    infoLayout->addWidget(m_reason);
    infoLayout->addStretch(1);
    m_stage->addWidget(m_infoPage);

    m_details = new QWidget(this);
    m_details->setObjectName(QStringLiteral("previewDetails"));
    auto *details = new QVBoxLayout(m_details);
    details->setContentsMargins(4, 0, 4, 0);
    details->setSpacing(2);
    m_title = new TWWrappedLabel(m_details);
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    m_title->setFont(titleFont);
    details->addWidget(m_title);
    m_summary = new TWWrappedLabel(m_details);
    m_summary->setObjectName(QStringLiteral("previewSummary"));
    details->addWidget(m_summary);
    details->addSpacing(8);

    auto *facts = new QGridLayout;
    facts->setHorizontalSpacing(12);
    facts->setVerticalSpacing(4);
    facts->setColumnStretch(1, 1);
    // Each call appends a key/value pair at the grid's next row and stores the new labels through
    // the reference parameters.
    const auto addRow = [this, facts](QLabel *&key, TWWrappedLabel *&value, const QString &english) {
        const int row = facts->rowCount();
        key = keyLabel(m_details);
        key->setText(english);
        value = new TWWrappedLabel(m_details);
        facts->addWidget(key, row, 0);
        facts->addWidget(value, row, 1);
    };
    // The content row starts with no key. Its key depends on the kind ("Dimensions", "Pages",
    // "Contents") and is set in showDetails.
    addRow(m_contentKey, m_contentValue, QString());
    addRow(m_modifiedKey, m_modifiedValue, L::LocalizedString("Modified"));
    addRow(m_addedKey, m_addedValue, L::LocalizedString("Added"));
    addRow(m_openedKey, m_openedValue, L::LocalizedString("Last opened"));
    addRow(m_whereKey, m_whereValue, L::LocalizedString("Path"));
    // A long path without spaces can still break, at any character.
    m_whereValue->setWrapMode(QTextOption::WrapAnywhere);
    details->addLayout(facts);
    layout->addWidget(m_details);

    // clearPreview comes last, so the view opens in the empty state with the details hidden.
    applyColours();
    clearPreview();
}

QSize KTPreviewView::sizeHint() const
{
    return QSize(340, 520);
}

QSize KTPreviewView::minimumSizeHint() const
{
    return QSize(220, 280);
}

void KTPreviewView::setPreviewItem(const TWPreviewItem &item)
{
    // An invalid item is ignored and whatever is on screen stays.
    if (!item.isValid())
        return;
    m_item = item;
    // A refit queued for the previous item must not fire for this one.
    m_refitTimer->stop();
    // The new ticket replaces the old one, so any reply still on its way for the earlier item is
    // ignored.
    m_ticket = m_loader->request(item, stagePixels());
    // start() restarts a running timer, so the 150 ms count runs from the newest request.
    m_pendingTimer->start();
}

void KTPreviewView::clearPreview()
{
    // The request in flight is cancelled and both timers are stopped, so neither timer can fire
    // for the item being cleared.
    m_loader->cancel();
    m_pendingTimer->stop();
    m_refitTimer->stop();
    m_ticket = 0;
    m_item = TWPreviewItem();
    m_shown = TWPreviewContent();
    // An empty image drops the canvas's last picture.
    m_canvas->setImage(QImage(), TWPreviewCanvas::Style::Picture);
    m_placeholder->setText(L::LocalizedString("Select a file to preview it."));
    m_stage->setCurrentIndex(PlaceholderPage);
    m_details->hide();
}

QSize KTPreviewView::stagePixels() const
{
    // The canvas margin is taken off both sides in each direction to get the drawable area.
    const QSize logical = m_stage->size() - QSize(2 * int(TWPreviewCanvas::kMargin), 2 * int(TWPreviewCanvas::kMargin));
    // Before the first layout the stage has no size yet; a typical one stands in.
    const QSize area = logical.isEmpty() || !m_stage->isVisible() ? QSize(300, 300) : logical;
    return area * devicePixelRatioF();
}

void KTPreviewView::showPending()
{
    // While loading, shownContent() reports kind Nothing, and resizeEvent will not arm a refit.
    m_shown = TWPreviewContent();
    m_placeholder->setText(L::LocalizedString("Loading preview…"));
    m_stage->setCurrentIndex(PlaceholderPage);
    m_title->setText(displayNameOf(m_item.path));
    m_summary->setText(QString());
    // Until the facts are read, only the name and the path are known.
    const QList<QWidget *> facts{m_contentKey, m_contentValue, m_modifiedKey, m_modifiedValue,
                                 m_addedKey,   m_addedValue,   m_openedKey,   m_openedValue};
    for (QWidget *fact : facts)
        fact->hide();
    m_whereValue->setText(TWPreviewText::forDisplay(QFile::decodeName(m_item.path)));
    m_details->show();
}

void KTPreviewView::showContent(const TWPreviewContent &content)
{
    // A reply that arrives within 150 ms cancels the loading state before it is ever shown.
    m_pendingTimer->stop();
    m_shown = content;
    switch (content.kind) {
    case Kind::Image:
    case Kind::Pdf: {
        QImage image = content.image;
        // Tagging the image with the screen's ratio makes the canvas draw its device pixels at
        // logical size.
        image.setDevicePixelRatio(devicePixelRatioF());
        // A PDF page is drawn in the Paper style and an image in the Picture style.
        m_canvas->setImage(image, content.kind == Kind::Pdf ? TWPreviewCanvas::Style::Paper
                                                            : TWPreviewCanvas::Style::Picture);
        m_stage->setCurrentIndex(CanvasPage);
        break;
    }
    case Kind::Text:
        m_text->setPlainText(content.text);
        // The truncation note appears only when the loader cut the text short.
        m_textNote->setVisible(content.textTruncated);
        m_stage->setCurrentIndex(TextPage);
        break;
    case Kind::Archive:
    case Kind::Folder:
        fillList(content);
        m_stage->setCurrentIndex(ListPage);
        break;
    case Kind::Info:
    case Kind::Nothing: {
        // showBigIcon reads m_shown.mimeType, so m_shown must already hold this content (it is
        // assigned above).
        showBigIcon();
        const QString reason = reasonText(content.reason);
        m_reason->setText(reason);
        m_reason->setVisible(!reason.isEmpty());
        m_stage->setCurrentIndex(InfoPage);
        break;
    }
    }
    // Any other page frees the canvas image, so a picture is not kept in memory behind a text or
    // list page.
    if (content.kind != Kind::Image && content.kind != Kind::Pdf)
        m_canvas->setImage(QImage(), TWPreviewCanvas::Style::Picture);
    showDetails(content);
    // Emitted after the details are filled, so listeners see a complete view.
    emit previewShown(content.path);
}

void KTPreviewView::showBigIcon()
{
    QPixmap icon = TWFileIcons::iconFor(m_shown.mimeType, -1)
                       .pixmap(QSize(kBigIconPixels, kBigIconPixels), devicePixelRatioF());
    // The bundled line drawing is quieter in the secondary text colour; a
    // theme's icon keeps its own colours.
    if (!TWFileIcons::themeHasIcon(m_shown.mimeType)) {
        QImage quiet = Tarnwick::maskWith(icon.toImage(), m_reason->palette().color(QPalette::WindowText));
        quiet.setDevicePixelRatio(icon.devicePixelRatio());
        icon = QPixmap::fromImage(quiet);
    }
    m_bigIcon->setPixmap(icon);
}

void KTPreviewView::showDetails(const TWPreviewContent &content)
{
    m_title->setText(displayNameOf(content.path));
    QStringList summary;
    if (!content.typeName.isEmpty())
        summary << content.typeName;
    // A negative size leaves both the size and the on-disk parts out of the summary.
    if (content.size >= 0) {
        const QString size = sizeText(content.size, content.sizeComplete);
        summary << size;
        // A file's length and the blocks it holds differ (a small file takes
        // a whole block, a sparse one less): the row shows the blocks, so the
        // preview names both rather than seem to contradict it.
        const QString onDisk = TWTextFormat::compactSizeString(quint64(std::max<qint64>(content.diskSize, 0)));
        // The on-disk size is added only for non-folders with a known disk size, and only when its
        // formatted text differs from the length's. Two values that round to the same text are
        // shown once.
        if (content.kind != Kind::Folder && content.diskSize >= 0 && onDisk != size)
            summary << L::LocalizedString("%1 on disk").arg(onDisk);
    }
    m_summary->setText(summary.join(QStringLiteral(" · ")));

    QString key;
    QString value;
    switch (content.kind) {
    case Kind::Image:
        key = L::LocalizedString("Dimensions");
        value = L::LocalizedString("%1 × %2 pixels").arg(content.sourceSize.width()).arg(content.sourceSize.height());
        break;
    case Kind::Pdf:
        key = L::LocalizedString("Pages");
        value = QLocale().toString(content.pageCount);
        break;
    case Kind::Archive: {
        key = L::LocalizedString("Contents");
        const QString count = TWTextFormat::itemCountString(content.entryCount);
        const QString unpacked = TWTextFormat::compactSizeString(quint64(content.unpackedBytes));
        // An incomplete listing qualifies the count with "At least". The unpacked size is shown
        // either way.
        value = content.listComplete ? L::LocalizedString("%1, %2 unpacked").arg(count, unpacked)
                                     : L::LocalizedString("At least %1, %2 unpacked").arg(count, unpacked);
        break;
    }
    case Kind::Folder:
        key = L::LocalizedString("Contents");
        value = content.listComplete
            ? TWTextFormat::itemCountString(content.entryCount)
            : L::LocalizedString("At least %1").arg(TWTextFormat::itemCountString(content.entryCount));
        break;
    default:
        break;
    }
    // A null key leaves the key label's text as it was. An empty value hides both labels. Example:
    // kinds without a content fact leave key null and value empty, so that row disappears.
    const auto setRow = [](QLabel *keyLabel, TWWrappedLabel *valueLabel, const QString &keyText, const QString &text) {
        if (!keyText.isNull())
            keyLabel->setText(keyText);
        valueLabel->setText(text);
        keyLabel->setVisible(!text.isEmpty());
        valueLabel->setVisible(!text.isEmpty());
    };
    setRow(m_contentKey, m_contentValue, key, value);
    setRow(m_modifiedKey, m_modifiedValue, QString(), dateText(content.modifiedMs));
    setRow(m_addedKey, m_addedValue, QString(), dateText(content.addedMs));
    setRow(m_openedKey, m_openedValue, QString(), dateText(content.lastOpenedMs));
    setRow(m_whereKey, m_whereValue, QString(), TWPreviewText::forDisplay(QFile::decodeName(content.path)));
    m_details->show();
}

void KTPreviewView::fillList(const TWPreviewContent &content)
{
    // The previous listing is removed before the new rows are built.
    m_list->clear();
    const QIcon folderIcon = TWFileIcons::iconFor(FileTypes::kFolderType, -1);
    QList<QTreeWidgetItem *> rows;
    // Room for one extra row: the "and … more" note.
    rows.reserve(content.entries.size() + 1);
    for (const TWPreviewContent::Entry &entry : content.entries) {
        auto *row = new QTreeWidgetItem;
        row->setText(0, entry.name);
        row->setToolTip(0, entry.name);
        if (entry.isFolder) {
            row->setIcon(0, folderIcon);
        } else {
            // Entry names can contain folders; only the last segment is used to pick the file
            // type's icon.
            const QString leaf = entry.name.section(QLatin1Char('/'), -1);
            row->setIcon(0, TWFileIcons::iconFor(FileTypes::typeForFileName(leaf.toUtf8()), -1));
        }
        // A negative entry size leaves the size column blank for that row.
        if (entry.size >= 0)
            row->setText(1, TWTextFormat::compactSizeString(quint64(entry.size)));
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        rows << row;
    }
    // Example: entryCount 250 with 200 entries listed gives "and 250 more"… rather, more = 50,
    // giving "and 50 more". When the list is incomplete the total is unknown, so the row just says
    // "and more".
    const qint64 more = content.entryCount - content.entries.size();
    if (more > 0 || !content.listComplete) {
        auto *row = new QTreeWidgetItem;
        row->setText(0, content.listComplete ? L::LocalizedString("and %1 more").arg(QLocale().toString(more))
                                             : L::LocalizedString("and more"));
        QFont italic = m_list->font();
        italic.setItalic(true);
        row->setFont(0, italic);
        // No flags make the note row disabled and unselectable.
        row->setFlags(Qt::NoItemFlags);
        rows << row;
    }
    // All rows are added in one call instead of one at a time.
    m_list->addTopLevelItems(rows);
    m_list->scrollToTop();
}

void KTPreviewView::refitIfSharper()
{
    // A PDF can always be rendered sharper. An image only can when the shown picture is a scaled
    // copy, not the whole source.
    const bool picture = m_shown.kind == Kind::Pdf || (m_shown.kind == Kind::Image && !m_shown.imageIsWholeSource);
    // The refit is skipped when the item changed after the shown content was loaded.
    if (!picture || !m_item.isValid() || m_shown.path != m_item.path)
        return;
    const QSize area = stagePixels();
    const QSize have = m_shown.image.size();
    // Only a clearly larger area is worth decoding again.
    if (area.width() > have.width() * 1.15 && area.height() > have.height() * 1.15) {
        // No pending timer is started, so the current picture stays until the sharper one replaces
        // it through the ticket check.
        m_ticket = m_loader->request(m_item, area);
    }
}

void KTPreviewView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only picture kinds arm the refit; each resize restarts the timer.
    if (m_shown.kind == Kind::Image || m_shown.kind == Kind::Pdf)
        m_refitTimer->start();
}

void KTPreviewView::paintEvent(QPaintEvent *)
{
    const bool dark = Tarnwick::isDarkUI(this);
    const QColor background = TWPalette::colourFor(TWPalette::Surface::ContentArea, dark, palette());
    QPainter painter(this);
    painter.fillRect(rect(), background);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(TWPalette::mixed(background, palette().color(QPalette::WindowText), dark ? 0.06 : 0.04));
    // The well sits behind the stage frame's geometry in this widget's coordinates: the content
    // background mixed 6% (dark) or 4% (light) toward the text colour, the same well colour
    // applyColours gives the text and list pages.
    painter.drawRoundedRect(QRectF(m_stageFrame->geometry()), kWellRadius, kWellRadius);
}

void KTPreviewView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The flag keeps a palette change that arrives while applyColours runs from starting it again.
    if (event->type() == QEvent::PaletteChange && !m_applyingColours)
        applyColours();
}

void KTPreviewView::applyColours()
{
    m_applyingColours = true;
    const bool dark = Tarnwick::isDarkUI(this);
    const QPalette base = palette();
    const QColor background = TWPalette::colourFor(TWPalette::Surface::ContentArea, dark, base);
    const QColor text = base.color(QPalette::WindowText);
    const QColor well = TWPalette::mixed(background, text, dark ? 0.06 : 0.04);
    // Secondary text stays well above 4.5:1 against both surfaces.
    const QColor secondary = TWPalette::mixed(text, background, 0.38);

    QPalette stage = base;
    // The text and list pages take the well colour as their background, so they blend into the
    // rounded well.
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::AlternateBase})
        stage.setColor(role, well);
    stage.setColor(QPalette::Text, text);
    m_text->setPalette(stage);
    m_list->setPalette(stage);
    // The list header keeps the unmodified palette.
    m_list->header()->setPalette(base);

    QPalette muted = base;
    muted.setColor(QPalette::WindowText, secondary);
    // Placeholder, notes, reason and fact keys all use the secondary text colour.
    for (QLabel *label : {m_placeholder, m_textNote, m_reason, m_contentKey, m_modifiedKey, m_addedKey, m_openedKey,
                          m_whereKey})
        label->setPalette(muted);
    m_summary->setColor(secondary);

    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The monospaced text is 95% of the widget's font size.
    mono.setPointSizeF(font().pointSizeF() * 0.95);
    m_text->setFont(mono);
    // The info icon's mask colour comes from the palette, so it is redrawn when the palette
    // changes.
    if (m_stage->currentIndex() == InfoPage)
        showBigIcon();
    m_applyingColours = false;
    // Repaints the background and the well in the new colours.
    update();
}
