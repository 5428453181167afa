#include "grant/TWFolderChooser.h"

#include "support/TWMultilingualManager.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>

#include <vector>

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

TWFolderChooser::TWFolderChooser(QWidget *parent)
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
}

void TWFolderChooser::setMultipleSelection(bool on)
{
    // The dialog offers no option for several folders, but its two views
    // select whatever their selection mode allows and selectedFiles() reports it.
    const auto mode = on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    for (const char *name : {"listView", "treeView"})
        for (QAbstractItemView *view : findChildren<QAbstractItemView *>(QLatin1String(name)))
            view->setSelectionMode(mode);
}

QString TWFolderChooser::message() const
{
    return m_messageLabel->text();
}

void TWFolderChooser::setMessage(const QString &text)
{
    m_messageLabel->setText(text);
    m_messageLabel->setVisible(!text.isEmpty());
}

void TWFolderChooser::setAcceptFilter(std::function<bool(const QByteArray &)> filter)
{
    m_acceptFilter = std::move(filter);
}

void TWFolderChooser::setRefusalText(const QString &text)
{
    m_refusalText = text;
}

void TWFolderChooser::accept()
{
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return;
    std::vector<QByteArray> paths;
    for (const QString &file : files) {
        const QByteArray path = QFile::encodeName(file);
        if (m_acceptFilter && !m_acceptFilter(path)) {
            emit refused(path);
            QMessageBox box(QMessageBox::Warning, windowTitle(), m_refusalText, QMessageBox::Ok, this);
            box.setInformativeText(TWMultilingualManager::LocalizedString("You chose: %1").arg(file));
            box.exec();
            return;
        }
        paths.push_back(path);
    }
    m_chosenPaths = std::move(paths);
    QFileDialog::accept();
}
