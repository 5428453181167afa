#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace tarnwick {

class TranslatedButton;

// The feedback window: a subject and a message, and Send, which hands them to
// AppWindows (sendRequested) to open a new message in the user's mail
// client; nothing is sent from here. Made once by AppWindows on first use
// and brought back on every later request; UI thread.
class FeedbackWindow : public QWidget
{
    Q_OBJECT

public:
    explicit FeedbackWindow(QWidget *parent = nullptr);

    // Who the mail goes to, shown so the user knows before the mail client opens.
    void setAddress(const QString &address);

    QLineEdit *subjectField() const { return m_subject; }
    QPlainTextEdit *bodyField() const { return m_body; }
    TranslatedButton *sendButton() const { return m_send; }
    QLabel *addressLabel() const { return m_address; }

    // Send: the window closes and its texts are kept for next time until the
    // mail client has them (AppWindows clears them after opening it).
    void send();
    void clear();

signals:
    void sendRequested(const QString &subject, const QString &body);

private:
    QLineEdit *m_subject = nullptr;
    QPlainTextEdit *m_body = nullptr;
    QLabel *m_address = nullptr;
    TranslatedButton *m_send = nullptr;
};

} // namespace tarnwick
