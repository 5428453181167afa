#pragma once

#include <QTextOption>
#include <QWidget>

namespace tarnwick {

// A plain-text label that wraps anywhere it must: long paths and file names
// without spaces still show whole. Text is never read as markup. Its context
// menu copies the exact text. Owned by its parent widget; UI thread.
class WrappedLabel : public QWidget
{
    Q_OBJECT

public:
    explicit WrappedLabel(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // Word boundaries first, anywhere when a word is wider than the line.
    void setWrapMode(QTextOption::WrapMode mode);
    void setAlignment(Qt::Alignment alignment);
    // The text's colour; the palette's window text when invalid.
    void setColor(const QColor &color);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QTextOption option() const;

    QString m_text;
    QTextOption::WrapMode m_wrapMode = QTextOption::WrapAtWordBoundaryOrAnywhere;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QColor m_color;
};

} // namespace tarnwick
