/*
 * Shows the preview of one item in a stack of pages (placeholder, canvas, text, list, info) above
 * a details block. setPreviewItem asks PreviewLoader for a preview and remembers the ticket; only
 * a previewReady carrying that ticket reaches showContent. A short timer shows the loading page
 * only if the result is slow. A second timer, started by resizes while a picture shows, asks again
 * for a sharper picture once the stage has grown clearly. m_item is what was last asked for and
 * m_shown is what is on screen. Colours are derived from the palette in applyColours and reapplied
 * on every palette change.
 */
#include "results/PreviewView.h"

#include "controls/SteadyScrollBar.h"
#include "desktop/FileTypes.h"
#include "fileops/PathNames.h"
#include "results/FileIcons.h"
#include "results/PreviewCanvas.h"
#include "results/PreviewLoader.h"
#include "results/PreviewText.h"
#include "results/WrappedLabel.h"
#include "support/TextFormat.h"
#include "support/Translations.h"
#include "theme/Appearance.h"
#include "theme/Palette.h"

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

namespace tarnwick {

namespace {

using Kind = PreviewContent::Kind;
using Reason = PreviewContent::Reason;

// Long enough that stepping through quick previews shows no loading flash.
constexpr int kPendingDelayMs = 150;
// Each resize restarts this timer, so a new decode is asked for only once resizing has paused this
// long.
constexpr int kRefitDelayMs = 200;
constexpr int kBigIconPixels = 128;
constexpr qreal kWellRadius = 10;

using L = Translations;

// Reason::None gives an empty string, and showContent then hides the reason label.
QString reasonText(Reason reason)
{
    switch (reason) {
    case Reason::None:
        return QString();
    case Reason::Missing:
        return L::localized("This item is no longer there.");
    case Reason::NoPermission:
        return L::localized("You are not allowed to read this item.");
    case Reason::Unreadable:
        return L::localized("This item could not be read.");
    case Reason::Empty:
        return L::localized("This file is empty.");
    case Reason::DamagedImage:
        return L::localized("This image is damaged or incomplete.");
    case Reason::ImageTooLarge:
        return L::localized("This image is too large to preview.");
    case Reason::DamagedPdf:
        return L::localized("This PDF is damaged or incomplete.");
    case Reason::LockedPdf:
        return L::localized("This PDF is protected by a password.");
    case Reason::UnlistedArchive:
        return L::localized("The contents of this archive cannot be listed.");
    }
    return QString();
}

QString dateText(const std::optional<qint64> &ms)
{
    if (!ms)
        return QString();
    // Turns epoch milliseconds into local time. The date comes from TextFormat, followed by two
    // spaces and the locale's short time.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(*ms).toLocalTime();
    return TextFormat::infoDateString(when) + QStringLiteral("  ")
        + QLocale().toString(when.time(), QLocale::ShortFormat);
}

QString sizeText(qint64 bytes, bool complete)
{
    // A negative size is shown as 0. A size measured only in part reads "At least …".
    const QString size = TextFormat::compactSizeString(quint64(std::max<qint64>(bytes, 0)));
    return complete ? size : L::localized("At least %1").arg(size);
}

QString displayNameOf(const QByteArray &path)
{
    // Decodes the last path part from raw bytes, then replaces control characters so a strange
    // name cannot break the layout.
    return PreviewText::forDisplay(QFile::decodeName(PathNames::baseNameOf(path)));
}

QLabel *keyLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

PreviewView::PreviewView(QWidget *parent)
    : QWidget(parent)
    , m_loader(new PreviewLoader(this))
    , m_pendingTimer(new QTimer(this))
    , m_refitTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("previewView"));
    setAccessibleName(L::localized("Preview"));
    m_pendingTimer->setSingleShot(true);
    m_pendingTimer->setInterval(kPendingDelayMs);
    connect(m_pendingTimer, &QTimer::timeout, this, &PreviewView::showPending);
    m_refitTimer->setSingleShot(true);
    m_refitTimer->setInterval(kRefitDelayMs);
    connect(m_refitTimer, &QTimer::timeout, this, &PreviewView::refitIfSharper);
    // Drops results for any other ticket, including everything that arrives after clearPreview has
    // set m_ticket to 0.
    connect(m_loader, &PreviewLoader::previewReady, this, [this](quint64 ticket, const PreviewContent &content) {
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
    m_stage = new QStackedWidget(m_stageFrame);
    frameLayout->addWidget(m_stage);
    layout->addWidget(m_stageFrame, 1);

    m_placeholder = new QLabel(m_stage);
    m_placeholder->setTextFormat(Qt::PlainText);
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setWordWrap(true);
    m_stage->addWidget(m_placeholder);

    m_canvas = new PreviewCanvas(m_stage);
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
    m_text->setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, m_text));
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setAccessibleName(L::localized("Text"));
    // This note is shown only for truncated text (see showContent).
    m_textNote = new QLabel(L::localized("Only the start of this file is shown."), m_textPage);
    m_textNote->setTextFormat(Qt::PlainText);
    m_textNote->setAlignment(Qt::AlignCenter);
    textLayout->addWidget(m_text, 1);
    textLayout->addWidget(m_textNote);
    m_stage->addWidget(m_textPage);

    m_list = new QTreeWidget(m_stage);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({L::localized("Name"), L::localized("Size")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // The list is display only: it never takes focus or a selection.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, m_list));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->setAccessibleName(L::localized("Contents"));
    m_stage->addWidget(m_list);

    m_infoPage = new QWidget(m_stage);
    auto *infoLayout = new QVBoxLayout(m_infoPage);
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
    m_title = new WrappedLabel(m_details);
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    m_title->setFont(titleFont);
    details->addWidget(m_title);
    m_summary = new WrappedLabel(m_details);
    m_summary->setObjectName(QStringLiteral("previewSummary"));
    details->addWidget(m_summary);
    details->addSpacing(8);

    auto *facts = new QGridLayout;
    facts->setHorizontalSpacing(12);
    facts->setVerticalSpacing(4);
    facts->setColumnStretch(1, 1);
    // Each call appends a key and value pair at rowCount, so the rows stack in call order.
    const auto addRow = [this, facts](QLabel *&key, WrappedLabel *&value, const QString &english) {
        const int row = facts->rowCount();
        key = keyLabel(m_details);
        key->setText(english);
        value = new WrappedLabel(m_details);
        facts->addWidget(key, row, 0);
        facts->addWidget(value, row, 1);
    };
    // The content row's key depends on the kind and is set later in showDetails.
    addRow(m_contentKey, m_contentValue, QString());
    addRow(m_modifiedKey, m_modifiedValue, L::localized("Modified"));
    addRow(m_addedKey, m_addedValue, L::localized("Added"));
    addRow(m_openedKey, m_openedValue, L::localized("Last opened"));
    addRow(m_whereKey, m_whereValue, L::localized("Path"));
    // A path can have long runs without spaces, so it may wrap at any character.
    m_whereValue->setWrapMode(QTextOption::WrapAnywhere);
    details->addLayout(facts);
    layout->addWidget(m_details);

    applyColours();
    // Starts in the empty state, with the details block hidden.
    clearPreview();
}

QSize PreviewView::sizeHint() const
{
    return QSize(340, 520);
}

QSize PreviewView::minimumSizeHint() const
{
    return QSize(220, 280);
}

void PreviewView::setPreviewItem(const PreviewItem &item)
{
    // An invalid item is ignored and the current preview stays; only clearPreview empties the
    // view.
    if (!item.isValid())
        return;
    m_item = item;
    // Stops a refit pending for the previous item from firing against the new one.
    m_refitTimer->stop();
    m_ticket = m_loader->request(item, stagePixels());
    // If the result arrives within kPendingDelayMs, showContent stops this timer. The old preview
    // then gives way directly, with no loading page in between.
    m_pendingTimer->start();
}

void PreviewView::clearPreview()
{
    m_loader->cancel();
    m_pendingTimer->stop();
    m_refitTimer->stop();
    // Loader tickets start at 1, so a ticket of 0 matches no late result.
    m_ticket = 0;
    m_item = PreviewItem();
    m_shown = PreviewContent();
    m_canvas->setImage(QImage(), PreviewCanvas::Style::Picture);
    m_placeholder->setText(L::localized("Select a file to preview it."));
    m_stage->setCurrentIndex(PlaceholderPage);
    m_details->hide();
}

QSize PreviewView::stagePixels() const
{
    // The canvas margin is taken off both sides. For example, a 400×500 stage gives 368×468
    // logical pixels, which is 736×936 device pixels at a ratio of 2.
    const QSize logical = m_stage->size() - QSize(2 * int(PreviewCanvas::kMargin), 2 * int(PreviewCanvas::kMargin));
    // Before the first layout the stage has no size yet; a typical one stands in.
    const QSize area = logical.isEmpty() || !m_stage->isVisible() ? QSize(300, 300) : logical;
    return area * devicePixelRatioF();
}

void PreviewView::showPending()
{
    // Clearing m_shown keeps a refit or resize from acting on the old picture while the new one
    // loads.
    m_shown = PreviewContent();
    m_placeholder->setText(L::localized("Loading preview…"));
    m_stage->setCurrentIndex(PlaceholderPage);
    m_title->setText(displayNameOf(m_item.path));
    m_summary->setText(QString());
    // Until the facts are read, only the name and the path are known.
    const QList<QWidget *> facts{m_contentKey, m_contentValue, m_modifiedKey, m_modifiedValue,
                                 m_addedKey,   m_addedValue,   m_openedKey,   m_openedValue};
    for (QWidget *fact : facts)
        fact->hide();
    // The path is already known from m_item, so it is shown before any facts arrive.
    m_whereValue->setText(PreviewText::forDisplay(QFile::decodeName(m_item.path)));
    m_details->show();
}

void PreviewView::showContent(const PreviewContent &content)
{
    m_pendingTimer->stop();
    // m_shown is set first because showBigIcon and refitIfSharper read it.
    m_shown = content;
    switch (content.kind) {
    case Kind::Image:
    case Kind::Pdf: {
        QImage image = content.image;
        // The image was made in device pixels. Giving it the screen's ratio makes the canvas size
        // it logically; for example, 736×552 at a ratio of 2 draws as 368×276.
        image.setDevicePixelRatio(devicePixelRatioF());
        m_canvas->setImage(image, content.kind == Kind::Pdf ? PreviewCanvas::Style::Paper
                                                            : PreviewCanvas::Style::Picture);
        m_stage->setCurrentIndex(CanvasPage);
        break;
    }
    case Kind::Text:
        m_text->setPlainText(content.text);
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
        showBigIcon();
        const QString reason = reasonText(content.reason);
        m_reason->setText(reason);
        m_reason->setVisible(!reason.isEmpty());
        m_stage->setCurrentIndex(InfoPage);
        break;
    }
    }
    // Leaves the canvas holding no earlier picture while another page shows.
    if (content.kind != Kind::Image && content.kind != Kind::Pdf)
        m_canvas->setImage(QImage(), PreviewCanvas::Style::Picture);
    showDetails(content);
    // Emitted for every result shown, including results that carry facts only.
    emit previewShown(content.path);
}

void PreviewView::showBigIcon()
{
    QPixmap icon = FileIcons::iconFor(m_shown.mimeType, -1)
                       .pixmap(QSize(kBigIconPixels, kBigIconPixels), devicePixelRatioF());
    // The bundled line drawing is quieter in the secondary text colour; a
    // theme's icon keeps its own colours.
    if (!FileIcons::themeHasIcon(m_shown.mimeType)) {
        QImage quiet = Appearance::tintedWith(icon.toImage(), m_reason->palette().color(QPalette::WindowText));
        quiet.setDevicePixelRatio(icon.devicePixelRatio());
        icon = QPixmap::fromImage(quiet);
    }
    m_bigIcon->setPixmap(icon);
}

void PreviewView::showDetails(const PreviewContent &content)
{
    m_title->setText(displayNameOf(content.path));
    QStringList summary;
    if (!content.typeName.isEmpty())
        summary << content.typeName;
    // With a size of -1 (unknown), the summary shows no size and no on-disk figure.
    if (content.size >= 0) {
        const QString size = sizeText(content.size, content.sizeComplete);
        summary << size;
        // A file's length and the blocks it holds differ (a small file takes
        // a whole block, a sparse one less): the row shows the blocks, so the
        // preview names both rather than seem to contradict it.
        const QString onDisk = TextFormat::compactSizeString(quint64(std::max<qint64>(content.diskSize, 0)));
        // The two figures are compared as formatted text, so sizes that round to the same string
        // are shown once. A folder's diskSize is the scan's total, so it is never added for a
        // folder.
        if (content.kind != Kind::Folder && content.diskSize >= 0 && onDisk != size)
            summary << L::localized("%1 on disk").arg(onDisk);
    }
    m_summary->setText(summary.join(QStringLiteral(" · ")));

    QString key;
    QString value;
    // Kinds without a case here leave key and value empty, which hides the content row.
    switch (content.kind) {
    case Kind::Image:
        key = L::localized("Dimensions");
        value = L::localized("%1 × %2 pixels").arg(content.sourceSize.width()).arg(content.sourceSize.height());
        break;
    case Kind::Pdf:
        key = L::localized("Pages");
        value = QLocale().toString(content.pageCount);
        break;
    case Kind::Archive: {
        key = L::localized("Contents");
        const QString count = TextFormat::itemCountString(content.entryCount);
        const QString unpacked = TextFormat::compactSizeString(quint64(content.unpackedBytes));
        value = content.listComplete ? L::localized("%1, %2 unpacked").arg(count, unpacked)
                                     : L::localized("At least %1, %2 unpacked").arg(count, unpacked);
        break;
    }
    case Kind::Folder:
        key = L::localized("Contents");
        value = content.listComplete
            ? TextFormat::itemCountString(content.entryCount)
            : L::localized("At least %1").arg(TextFormat::itemCountString(content.entryCount));
        break;
    default:
        break;
    }
    // A link always arrives as Info, so this row replaces nothing else.
    if (content.isLink) {
        key = L::localized("Links to");
        value = PreviewText::forDisplay(QFile::decodeName(content.linkTarget));
    }
    // A null key leaves the label's text as it was. An empty value hides both the key and the
    // value.
    const auto setRow = [](QLabel *keyLabel, WrappedLabel *valueLabel, const QString &keyText, const QString &text) {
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
    setRow(m_whereKey, m_whereValue, QString(), PreviewText::forDisplay(QFile::decodeName(content.path)));
    m_details->show();
}

void PreviewView::fillList(const PreviewContent &content)
{
    m_list->clear();
    const QIcon folderIcon = FileIcons::iconFor(FileTypes::kFolderType, -1);
    QList<QTreeWidgetItem *> rows;
    // The extra slot is for the trailing "more" row.
    rows.reserve(content.entries.size() + 1);
    for (const PreviewContent::Entry &entry : content.entries) {
        auto *row = new QTreeWidgetItem;
        row->setText(0, entry.name);
        row->setToolTip(0, entry.name);
        if (entry.isFolder) {
            row->setIcon(0, folderIcon);
        } else {
            // Archive entry names may include folders, so the icon comes from the type of the last
            // part of the name.
            const QString leaf = entry.name.section(QLatin1Char('/'), -1);
            row->setIcon(0, FileIcons::iconFor(FileTypes::typeForFileName(leaf.toUtf8()), -1));
        }
        if (entry.size >= 0)
            row->setText(1, TextFormat::compactSizeString(quint64(entry.size)));
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        rows << row;
    }
    // For example, 350 entries with 200 listed gives "and 150 more". When the listing is
    // incomplete the count is only a lower bound, so no number is shown.
    const qint64 more = content.entryCount - content.entries.size();
    if (more > 0 || !content.listComplete) {
        auto *row = new QTreeWidgetItem;
        row->setText(0, content.listComplete ? L::localized("and %1 more").arg(QLocale().toString(more))
                                             : L::localized("and more"));
        QFont italic = m_list->font();
        italic.setItalic(true);
        row->setFont(0, italic);
        // With no flags the row can be neither selected nor enabled, so it reads as a note.
        row->setFlags(Qt::NoItemFlags);
        rows << row;
    }
    m_list->addTopLevelItems(rows);
    m_list->scrollToTop();
}

void PreviewView::refitIfSharper()
{
    // Only a PDF page, which is rendered to fit, or an image decoded smaller than its source can
    // gain detail from a larger area.
    const bool picture = m_shown.kind == Kind::Pdf || (m_shown.kind == Kind::Image && !m_shown.imageIsWholeSource);
    // A shown result whose path differs from m_item belongs to an older request and is never
    // refitted.
    if (!picture || !m_item.isValid() || m_shown.path != m_item.path)
        return;
    const QSize area = stagePixels();
    const QSize have = m_shown.image.size();
    // Only a clearly larger area is worth decoding again.
    if (area.width() > have.width() * 1.15 && area.height() > have.height() * 1.15) {
        // The pending timer is not started, so the current picture stays on screen until the
        // sharper one arrives.
        m_ticket = m_loader->request(m_item, area);
    }
}

void PreviewView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only pictures are refitted; text and lists reflow on their own.
    if (m_shown.kind == Kind::Image || m_shown.kind == Kind::Pdf)
        m_refitTimer->start();
}

void PreviewView::paintEvent(QPaintEvent *)
{
    const bool dark = Appearance::isDarkUI(this);
    const QColor background = Palette::colourFor(Palette::Surface::ContentArea, dark, palette());
    QPainter painter(this);
    painter.fillRect(rect(), background);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::mixed(background, palette().color(QPalette::WindowText), dark ? 0.06 : 0.04));
    // The well uses the same mix as the stage palette in applyColours, so the text and list pages
    // blend into it.
    painter.drawRoundedRect(QRectF(m_stageFrame->geometry()), kWellRadius, kWellRadius);
}

void PreviewView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The flag keeps a palette change raised while applyColours runs from starting it again.
    if (event->type() == QEvent::PaletteChange && !m_applyingColours)
        applyColours();
}

void PreviewView::applyColours()
{
    m_applyingColours = true;
    const bool dark = Appearance::isDarkUI(this);
    const QPalette base = palette();
    const QColor background = Palette::colourFor(Palette::Surface::ContentArea, dark, base);
    const QColor text = base.color(QPalette::WindowText);
    const QColor well = Palette::mixed(background, text, dark ? 0.06 : 0.04);
    // Secondary text stays well above 4.5:1 against both surfaces.
    const QColor secondary = Palette::mixed(text, background, 0.38);

    QPalette stage = base;
    // The text and list pages take the well's colour so they sit flush inside the rounded well
    // that paintEvent draws.
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::AlternateBase})
        stage.setColor(role, well);
    stage.setColor(QPalette::Text, text);
    m_text->setPalette(stage);
    m_list->setPalette(stage);
    // The list header keeps the window's own palette rather than the well's.
    m_list->header()->setPalette(base);

    QPalette muted = base;
    muted.setColor(QPalette::WindowText, secondary);
    for (QLabel *label : {m_placeholder, m_textNote, m_reason, m_contentKey, m_modifiedKey, m_addedKey, m_openedKey,
                          m_whereKey})
        label->setPalette(muted);
    m_summary->setColor(secondary);

    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF() * 0.95);
    m_text->setFont(mono);
    // The bundled icon's tint comes from m_reason's palette, so the icon is redrawn if the info
    // page is showing.
    if (m_stage->currentIndex() == InfoPage)
        showBigIcon();
    m_applyingColours = false;
    update();
}

} // namespace tarnwick
