#pragma once

#include <QColor>
#include <QFont>
#include <QPushButton>

// A small capsule-shaped text button for actions inside a row or a sheet; its
// title turns white on the grey capsule while pressed. Owned by its parent
// view; UI thread.
class TWInlineButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TWInlineButton(QWidget *parent = nullptr);
    explicit TWInlineButton(const QString &text, QWidget *parent = nullptr);

    struct Look
    {
        QColor fill;
        QColor text;
        QFont font;
    };
    // What the button paints with, pressed or not, under palette.
    static Look lookFor(bool highlighted, bool dark, const QPalette &palette);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
};
