#pragma once

#include <QColor>
#include <QFont>
#include <QPushButton>

// A capsule button that lights up in the accent colour while the pointer is
// over it. Owned by its parent view; UI thread.
class PVCustomButton : public QPushButton
{
    Q_OBJECT

public:
    explicit PVCustomButton(QWidget *parent = nullptr);
    explicit PVCustomButton(const QString &text, QWidget *parent = nullptr);

    bool isMouseHover() const { return m_isMouseHover; }
    void setMouseHover(bool hover);

    struct Look
    {
        QColor fill;
        QColor text;
        QColor outline;
        QFont font;
    };
    static Look lookFor(bool hover, const QPalette &palette);
    // The capsule: the bounds inset by 2.
    static QRectF capsuleRect(const QSizeF &size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool m_isMouseHover = false;
};
