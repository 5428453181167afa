#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tarnwick {

// The sheet a move shows over the main window: what is being moved where,
// the progress as a bar and as rateValue, and a Stop button. Window-modal, so
// the window behind cannot start anything else while the move runs; one
// instance, kept for later moves. UI thread.
class MoveProgressDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString rateValue READ rateValue NOTIFY rateValueChanged)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)

public:
    explicit MoveProgressDialog(QWidget *parent = nullptr);

    // The line above the bar: what is being done.
    void setHeading(const QString &text);
    QString heading() const;

    // p from 0.0 to 100.0; rateValue follows as "Scanning progress: p%"
    // with two decimals.
    void setProgress(double p);
    double progress() const { return m_progress; }
    QString rateValue() const { return m_rateValue; }
    QPushButton *stopButton() const { return m_stop; }

signals:
    // The Stop button, or Escape, or closing the sheet.
    void stopHandleOf(MoveProgressDialog *controller);
    void rateValueChanged(const QString &rateValue);
    void progressChanged(double progress);

protected:
    void reject() override;

private:
    QLabel *m_heading = nullptr;
    QLabel *m_rate = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_stop = nullptr;
    double m_progress = 0.0;
    QString m_rateValue;
};

} // namespace tarnwick
