#pragma once

#include "results/TWPreviewContent.h"
#include "results/TWPreviewItem.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QTimer;
class QTreeWidget;
class TWPreviewCanvas;
class TWPreviewLoader;
class TWWrappedLabel;

// The preview beside the file list: the selected item's picture, first PDF
// page, start of text, archive or folder listing, or its large icon, above
// its name, facts and full path. Made once with the results view and kept
// for the life of the window; showing another item cancels the one before,
// and no selection leaves what is shown. Owned by the results view; UI
// thread (the preview itself is made on its loader's pool).
class KTPreviewView : public QWidget
{
    Q_OBJECT

public:
    explicit KTPreviewView(QWidget *parent = nullptr);

    // Shows item; what was shown stays until its preview is ready, or
    // briefly, then the item's name and a loading note take its place.
    void setPreviewItem(const TWPreviewItem &item);
    // Back to the empty state, for an item that no longer exists.
    void clearPreview();

    // What is on screen; kind Nothing while empty or loading.
    const TWPreviewContent &shownContent() const { return m_shown; }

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

    void showContent(const TWPreviewContent &content);
    void showPending();
    void showDetails(const TWPreviewContent &content);
    void showBigIcon();
    void fillList(const TWPreviewContent &content);
    void applyColours();
    QSize stagePixels() const;
    void refitIfSharper();

    TWPreviewLoader *m_loader = nullptr;
    TWPreviewItem m_item;
    TWPreviewContent m_shown;
    quint64 m_ticket = 0;
    QTimer *m_pendingTimer = nullptr;
    QTimer *m_refitTimer = nullptr;

    QWidget *m_stageFrame = nullptr;
    QStackedWidget *m_stage = nullptr;
    QLabel *m_placeholder = nullptr;
    TWPreviewCanvas *m_canvas = nullptr;
    QWidget *m_textPage = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QLabel *m_textNote = nullptr;
    QTreeWidget *m_list = nullptr;
    QWidget *m_infoPage = nullptr;
    QLabel *m_bigIcon = nullptr;
    QLabel *m_reason = nullptr;

    QWidget *m_details = nullptr;
    TWWrappedLabel *m_title = nullptr;
    TWWrappedLabel *m_summary = nullptr;
    QLabel *m_contentKey = nullptr;
    TWWrappedLabel *m_contentValue = nullptr;
    QLabel *m_modifiedKey = nullptr;
    TWWrappedLabel *m_modifiedValue = nullptr;
    QLabel *m_addedKey = nullptr;
    TWWrappedLabel *m_addedValue = nullptr;
    QLabel *m_openedKey = nullptr;
    TWWrappedLabel *m_openedValue = nullptr;
    QLabel *m_whereKey = nullptr;
    TWWrappedLabel *m_whereValue = nullptr;
    bool m_applyingColours = false;
};
