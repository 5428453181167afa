#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TWLocalizedButton;

// The feedback window: a subject and a message, and Send, which hands them to
// AppWindows (sendRequested) to open a new message in the user's mail
// client; nothing is sent from here. Made once by AppWindows on first use
// and brought back on every later request; UI thread.
class TWHelper : public QWidget
{
    Q_OBJECT

public:
    explicit TWHelper(QWidget *parent = nullptr);

    // Who the mail goes to, shown so the user knows before the mail client opens.
    void setAddress(const QString &address);

    QLineEdit *subjectField() const { return m_subject; }
    QPlainTextEdit *bodyField() const { return m_body; }
    TWLocalizedButton *sendButton() const { return m_send; }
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
    TWLocalizedButton *m_send = nullptr;
};
