#include "controls/FolderChooser.h"

#include "support/Translations.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <vector>

namespace tarnwick {

namespace {

// The dialog's own grid has no free row on top; shift every item down one row
// so the message reads before the folder view, as in a system open panel.
void insertTopRow(QGridLayout *grid, QWidget *widget)
{
    struct Placed
    {
        QLayoutItem *item;
        int row, column, rowSpan, columnSpan;
    };
    std::vector<Placed> placed;
    while (grid->count() > 0) {
        Placed p{};
        grid->getItemPosition(0, &p.row, &p.column, &p.rowSpan, &p.columnSpan);
        p.item = grid->takeAt(0);
        placed.push_back(p);
    }
    int columns = 1;
    for (const Placed &p : placed) {
        grid->addItem(p.item, p.row + 1, p.column, p.rowSpan, p.columnSpan);
        columns = std::max(columns, p.column + p.columnSpan);
    }
    grid->addWidget(widget, 0, 0, 1, columns);
}

} // namespace

FolderChooser::FolderChooser(QWidget *parent)
    : QFileDialog(parent)
{
    // Non-native, so the filter below is always the one that decides.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ShowDirsOnly, true);
    setOption(QFileDialog::ReadOnly, true); // no new folders from here
    setFileMode(QFileDialog::Directory);
    setAcceptMode(QFileDialog::AcceptOpen);

    m_messageLabel = new QLabel(this);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setVisible(false);
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        insertTopRow(grid, m_messageLabel);
    keepReadOnly();
    // Only folders are ever listed; a "Files of type" row would say nothing.
    for (const char *name : {"fileTypeCombo", "fileTypeLabel"})
        if (auto *row = findChild<QWidget *>(QLatin1String(name)))
            row->hide();

    m_nameEdit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (m_nameEdit) {
        // textEdited comes only from the user's keys. The dialog puts the name
        // of what its completion selects into the box as the user types, so
        // the typed text is kept apart; it stops counting once the user
        // turns to the folder view or another folder opens.
        connect(m_nameEdit, &QLineEdit::textEdited, this, [this](const QString &text) { m_typedPath = text; });
        connect(this, &QFileDialog::directoryEntered, this, [this] { m_typedPath.clear(); });
        for (const char *name : {"listView", "treeView"}) {
            for (QAbstractItemView *view : findChildren<QAbstractItemView *>(QLatin1String(name))) {
                connect(view, &QAbstractItemView::pressed, this, [this] { m_typedPath.clear(); });
                connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, view] {
                    if (view->hasFocus())
                        m_typedPath.clear();
                });
            }
        }
    }
}

void FolderChooser::keepReadOnly()
{
    // The ReadOnly option makes the model refuse renames and deletions, but the
    // dialog still offers a "New Folder" button and menu entry that create
    // folders through the model's mkdir regardless; take them away entirely.
    if (auto *button = findChild<QToolButton *>(QStringLiteral("newFolderButton"))) {
        button->disconnect();
        button->setEnabled(false);
        button->hide();
    }
    for (const char *name : {"qt_new_folder_action", "qt_rename_action", "qt_delete_action"}) {
        if (auto *action = findChild<QAction *>(QLatin1String(name))) {
            action->disconnect();
            action->setEnabled(false);
            action->setVisible(false);
        }
    }
}

bool FolderChooser::hasTypedPath() const
{
    return !m_typedPath.isEmpty();
}

bool FolderChooser::openTypedFolder()
{
    QString typed = m_typedPath.trimmed();
    // Several quoted names are a selection to choose, not a place to go.
    if (typed.isEmpty() || typed.startsWith(QLatin1Char('"')))
        return false;
    if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/")))
        typed = QDir::homePath() + typed.mid(1);
    const QFileInfo folder(directory(), typed);
    if (!folder.isDir())
        return false;
    // The dialog may have gone there already while the path was typed; the
    // folder is then shown and still not chosen.
    const QString target = folder.absoluteFilePath();
    if (QDir::cleanPath(target) != QDir::cleanPath(directory().absolutePath()))
        setDirectory(target);
    m_typedPath.clear();
    m_nameEdit->clear();
    return true;
}

void FolderChooser::setMultipleSelection(bool on)
{
    // The dialog offers no option for several folders, but its two views
    // select whatever their selection mode allows and selectedFiles() reports it.
    const auto mode = on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    for (const char *name : {"listView", "treeView"})
        for (QAbstractItemView *view : findChildren<QAbstractItemView *>(QLatin1String(name)))
            view->setSelectionMode(mode);
}

QString FolderChooser::message() const
{
    return m_messageLabel->text();
}

void FolderChooser::setMessage(const QString &text)
{
    m_messageLabel->setText(text);
    m_messageLabel->setVisible(!text.isEmpty());
}

void FolderChooser::accept()
{
    // Enter in the name box, or the button after typing there: a typed path
    // is a place to go; choosing is done on what the dialog shows.
    if (hasTypedPath() && openTypedFolder())
        return;
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return;
    std::vector<QByteArray> paths;
    for (const QString &file : files)
        paths.push_back(QFile::encodeName(file));
    m_chosenPaths = std::move(paths);
    QFileDialog::accept();
}

} // namespace tarnwick
