#pragma once

#include <QMessageBox>

namespace tarnwick {

// About Tarnwick: version, licence and the project's page, as a modeless box
// whose link opens in the browser. Made once by the application's windows on
// first use; refresh() puts the texts in the current language each time it
// is shown. UI thread.
class AboutBox : public QMessageBox
{
    Q_OBJECT

public:
    explicit AboutBox(QWidget *parent = nullptr);

    void refresh();
};

} // namespace tarnwick
