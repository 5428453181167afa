#pragma once

#include <QByteArray>
#include <QFileDialog>

#include <vector>

class QLabel;
class QLineEdit;

namespace tarnwick {

// The folder chooser of "Scan Other Folders...": a non-native directory
// dialog that can carry a message above its view. It is read-only: every
// deletion goes through the checked lists, so it makes, renames and deletes
// nothing. A path typed into its name box and confirmed with Enter opens that
// folder rather than choosing it. Owned by whoever opens it; UI thread.
class FolderChooser : public QFileDialog
{
    Q_OBJECT

public:
    explicit FolderChooser(QWidget *parent = nullptr);

    QString message() const;
    void setMessage(const QString &text);

    // Lets several folders be chosen at once; the plain folder dialog takes one.
    void setMultipleSelection(bool on);

    // Every folder the dialog was accepted with, raw, in selection order.
    const std::vector<QByteArray> &chosenPaths() const { return m_chosenPaths; }

    // Whether the user typed into the name box since last turning to the
    // folder view or opening a folder.
    bool hasTypedPath() const;

public slots:
    void accept() override;

private:
    void keepReadOnly();
    // Opens the folder typed into the name box; false when it names none.
    bool openTypedFolder();

    QLabel *m_messageLabel = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QString m_typedPath; // what the user last typed there
    std::vector<QByteArray> m_chosenPaths;
};

} // namespace tarnwick
