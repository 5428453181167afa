/*
 * Builds the sheet a move shows and keeps its bar, percentage label and two properties in step.
 * setProgress is the one place that updates all of them. The Stop button, Escape and the window's
 * close button all become stopHandleOf instead of closing the sheet, so whoever runs the move
 * decides when the sheet goes.
 */
#include "results/MoveProgressDialog.h"

#include "support/Translations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnwick {

MoveProgressDialog::MoveProgressDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("progressSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(Translations::localized("Tarnwick"));
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("heading"));
    m_heading->setWordWrap(true);
    m_heading->setTextFormat(Qt::PlainText);
    m_rate = new QLabel(this);
    m_rate->setObjectName(QStringLiteral("rateValue"));
    m_bar = new QProgressBar(this);
    // The bar counts hundredths of a percent, so the range 0.0 to 100.0 maps onto 0 to 10000 and
    // keeps the two decimals that rateValue shows.
    m_bar->setRange(0, 10000);
    m_bar->setTextVisible(false);
    m_stop = new QPushButton(Translations::localized("Stop"), this);
    m_stop->setObjectName(QStringLiteral("stop"));
    // Keeps Stop from becoming the dialog's default button, so pressing Return in the sheet does
    // not stop the move.
    m_stop->setAutoDefault(false);
    connect(m_stop, &QPushButton::clicked, this, [this] { emit stopHandleOf(this); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_stop);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(m_heading);
    layout->addWidget(m_bar);
    layout->addWidget(m_rate);
    layout->addLayout(buttons);
    setMinimumWidth(420);
    // Starting at zero gives the label and both properties a value before the first real update.
    setProgress(0.0);
}

void MoveProgressDialog::setHeading(const QString &text)
{
    m_heading->setText(text);
}

QString MoveProgressDialog::heading() const
{
    return m_heading->text();
}

void MoveProgressDialog::setProgress(double p)
{
    m_progress = p;
    m_rateValue = Translations::localized("Scanning progress: %1%").arg(p, 0, 'f', 2);
    // The value is clamped and then rounded. For example, p = 37.256 gives 3725.6 + 0.5, which
    // truncates to 3726. A p of 101 fills the bar, while rateValue still reads 101.00%.
    m_bar->setValue(int(qBound(0.0, p, 100.0) * 100.0 + 0.5));
    m_rate->setText(m_rateValue);
    // Both signals fire on every call, even when p has not changed.
    emit progressChanged(m_progress);
    emit rateValueChanged(m_rateValue);
}

void MoveProgressDialog::reject()
{
    // Escape or the window's close button ask the move to stop; the sheet
    // goes when the move has ended.
    emit stopHandleOf(this);
}

} // namespace tarnwick
