/*
 * Builds the feedback window: an introduction, a subject field, a message field, the recipient's
 * address, and Cancel and Send buttons. Send emits sendRequested with both texts and closes the
 * window, but it does not clear them. The fields empty only when clear() is called, so a failed
 * send leaves the texts in place for the next opening. Cancel and Escape just close the window.
 */
#include "shell/FeedbackWindow.h"

#include "controls/AccessibleClasses.h"
#include "controls/TranslatedButton.h"
#include "controls/TranslatedLabel.h"
#include "support/Translations.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QVBoxLayout>

namespace tarnwick {

// Qt::Window makes this a top-level window even though it has a parent.
FeedbackWindow::FeedbackWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    // A window of its own, read as one (a frame with the title as its name).
    AccessibleClasses::readAs(staticMetaObject.className(), QAccessible::Window);
    setObjectName(QStringLiteral("FeedbackWindow"));
    setWindowTitle(Translations::localized("Send Feedback"));

    auto *intro = new TranslatedLabel(
        QStringLiteral("Tell us what works, what does not, or what you miss. Send opens a new message in your mail program; nothing is sent until you send it there."),
        this);
    intro->setWordWrap(true);
    m_subject = new QLineEdit(this);
    m_subject->setObjectName(QStringLiteral("subjectField"));
    m_subject->setPlaceholderText(Translations::localized("What is it about?"));
    m_body = new QPlainTextEdit(this);
    m_body->setObjectName(QStringLiteral("bodyField"));
    m_body->setPlaceholderText(Translations::localized("Your message"));
    // Tab moves focus to the next control instead of typing a tab character.
    m_body->setTabChangesFocus(true);
    m_body->setMinimumHeight(140);
    m_address = new QLabel(this);
    m_address->setObjectName(QStringLiteral("addressLabel"));
    m_address->setWordWrap(true);
    // The address can be selected with the mouse, for copying into another mail program.
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *subjectLabel = new TranslatedLabel(QStringLiteral("Subject:"), this);
    // Linking label and field lets the label's shortcut focus the field.
    subjectLabel->setBuddy(m_subject);
    auto *bodyLabel = new TranslatedLabel(QStringLiteral("Message:"), this);
    bodyLabel->setBuddy(m_body);
    auto *form = new QFormLayout;
    form->addRow(subjectLabel, m_subject);
    form->addRow(bodyLabel, m_body);

    auto *cancel = new TranslatedButton(QStringLiteral("Cancel"), this);
    m_send = new TranslatedButton(QStringLiteral("Send…"), this);
    m_send->setObjectName(QStringLiteral("sendButton"));
    m_send->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_send);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(12);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(m_address);
    layout->addLayout(buttons);
    setMinimumWidth(460);
    resize(520, 380);

    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_send, &QPushButton::clicked, this, &FeedbackWindow::send);
    // Escape does what Cancel does; the texts are kept either way.
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

void FeedbackWindow::setAddress(const QString &address)
{
    m_address->setText(Translations::localized("Your message will be addressed to %1.").arg(address));
}

void FeedbackWindow::send()
{
    // The texts are read at click time and emitted before the window closes.
    emit sendRequested(m_subject->text(), m_body->toPlainText());
    close();
}

void FeedbackWindow::clear()
{
    m_subject->clear();
    m_body->clear();
}

} // namespace tarnwick
