#pragma once

#include <QImage>
#include <QWidget>

namespace tarnwick {

// Shows one picture of the preview, an image or a PDF page, centred in its
// bounds, made smaller to fit and never larger than its pixels allow. A page
// is drawn as paper with a soft shadow; an image with a hairline edge. Owned
// by the preview view; UI thread.
class PreviewCanvas : public QWidget
{
    Q_OBJECT

public:
    enum class Style { Picture, Paper };

    explicit PreviewCanvas(QWidget *parent = nullptr);

    // image's device pixel ratio says how large it is on screen.
    void setImage(const QImage &image, Style style);
    const QImage &image() const { return m_image; }

    // Where a picture of logical size picture goes in bounds: centred,
    // margin clear on every side, scaled down only.
    static QRectF pictureRect(const QSizeF &picture, const QRectF &bounds, qreal margin);
    static constexpr qreal kMargin = 16;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    Style m_style = Style::Picture;
};

} // namespace tarnwick
