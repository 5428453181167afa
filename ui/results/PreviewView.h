#pragma once

#include "results/PreviewContent.h"
#include "results/PreviewItem.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QTimer;
class QTreeWidget;

namespace tarnwick {

class PreviewCanvas;
class PreviewLoader;
class WrappedLabel;

// The preview beside the file list: the selected item's picture, first PDF
// page, start of text, archive or folder listing, or its large icon, above
// its name, facts and full path. Made once with the results view and kept
// for the life of the window; showing another item cancels the one before,
// and no selection leaves what is shown. Owned by the results view; UI
// thread (the preview itself is made on its loader's pool).
class PreviewView : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewView(QWidget *parent = nullptr);

    // Shows item; what was shown stays until its preview is ready, or
    // briefly, then the item's name and a loading note take its place.
    void setPreviewItem(const PreviewItem &item);
    // Back to the empty state, for an item that no longer exists.
    void clearPreview();

    // What is on screen; kind Nothing while empty or loading.
    const PreviewContent &shownContent() const { return m_shown; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The preview of path is on screen.
    void previewShown(const QByteArray &path);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum Page { PlaceholderPage, CanvasPage, TextPage, ListPage, InfoPage };

    void showContent(const PreviewContent &content);
    void showPending();
    void showDetails(const PreviewContent &content);
    void showBigIcon();
    void fillList(const PreviewContent &content);
    void applyColours();
    QSize stagePixels() const;
    void refitIfSharper();

    PreviewLoader *m_loader = nullptr;
    PreviewItem m_item;
    PreviewContent m_shown;
    quint64 m_ticket = 0;
    QTimer *m_pendingTimer = nullptr;
    QTimer *m_refitTimer = nullptr;

    QWidget *m_stageFrame = nullptr;
    QStackedWidget *m_stage = nullptr;
    QLabel *m_placeholder = nullptr;
    PreviewCanvas *m_canvas = nullptr;
    QWidget *m_textPage = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QLabel *m_textNote = nullptr;
    QTreeWidget *m_list = nullptr;
    QWidget *m_infoPage = nullptr;
    QLabel *m_bigIcon = nullptr;
    QLabel *m_reason = nullptr;

    QWidget *m_details = nullptr;
    WrappedLabel *m_title = nullptr;
    WrappedLabel *m_summary = nullptr;
    QLabel *m_contentKey = nullptr;
    WrappedLabel *m_contentValue = nullptr;
    QLabel *m_modifiedKey = nullptr;
    WrappedLabel *m_modifiedValue = nullptr;
    QLabel *m_addedKey = nullptr;
    WrappedLabel *m_addedValue = nullptr;
    QLabel *m_openedKey = nullptr;
    WrappedLabel *m_openedValue = nullptr;
    QLabel *m_whereKey = nullptr;
    WrappedLabel *m_whereValue = nullptr;
    bool m_applyingColours = false;
};

} // namespace tarnwick
