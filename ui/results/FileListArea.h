#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace tarnwick {

// The area around the file list. While the list is empty it hides what it
// holds and shows the application icon instead, or, when a search emptied
// it, says so and offers to clear the search. Fills itself with the content
// colour of the appearance. Owned by the results view; UI thread.
class FileListArea : public QWidget
{
    Q_OBJECT

public:
    explicit FileListArea(QWidget *parent = nullptr);

    // The list inside, whose emptiness this view follows.
    void setContent(QWidget *content);
    // empty: the list has no rows; search: the search text that emptied it;
    // message: what an empty list without a search says under the icon
    // (none: the icon alone).
    void showEmpty(bool empty, const QString &search = QString(), const QString &message = QString());
    bool isShowingEmpty() const { return m_empty; }
    QLabel *emptyLabel() const { return m_emptyLabel; }
    QPushButton *clearSearchButton() const { return m_clearSearch; }

signals:
    void clearSearchRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *m_content = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QPushButton *m_clearSearch = nullptr;
    bool m_empty = false;
    bool m_emptiedBySearch = false;
};

} // namespace tarnwick
