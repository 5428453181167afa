#pragma once

#include <QLabel>

namespace tarnwick {

// A one-line label whose text is filled in the window's text colour and
// outlined in dark grey, as the saved-space headline is drawn: an outline a
// fiftieth of the font's size wide, centred on the glyphs' edges, so the
// glyphs are both filled and outlined. The fill follows the palette, so the
// text stays legible light and dark. Owned by the window that lays it out;
// UI thread.
class OutlinedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit OutlinedLabel(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Room for the half of the outline that lies outside the glyphs.
    int outlineMargin() const;
};

} // namespace tarnwick
