#pragma once

#include <QFrame>

class QLabel;

namespace tarnwick {

// The help popover: what each category holds, what the thresholds in the
// preferences do, and where the settings are kept. A popup shown below the
// control that asked for it. Made once by AppWindows on first use; UI thread.
class HelpPopover : public QFrame
{
    Q_OBJECT

public:
    // settingsPath: the defaults file, named in the text.
    explicit HelpPopover(const QString &settingsPath, QWidget *parent = nullptr);

    // Below anchor's bounds, kept on anchor's screen; above when there is
    // no room below.
    void showRelativeTo(QWidget *anchor);

    QLabel *textLabel() const { return m_text; }

    // The help text, in the current language.
    static QString helpText(const QString &settingsPath);

private:
    QLabel *m_text = nullptr;
};

} // namespace tarnwick
