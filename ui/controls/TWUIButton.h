#pragma once

#include <QImage>
#include <QPushButton>

// A push button whose image is a template: drawn in the palette's button-text
// colour, so it follows light and dark. Owned by its parent view; UI thread.
class TWUIButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TWUIButton(QWidget *parent = nullptr);
    explicit TWUIButton(const QString &text, QWidget *parent = nullptr);

    QImage templateImage() const { return m_templateImage; }
    // The image's shape becomes the icon, tinted anew on every palette change.
    void setTemplateImage(const QImage &image);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retint();

    QImage m_templateImage;
};
