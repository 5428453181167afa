/*
 * Gives item views, named by class through install(), a one-column table interface for assistive
 * tools. The list reports the model's rows under the view's root index as its children. Each child
 * is a RowInterface that holds only a row number and reads its index afresh on every call. Row
 * interfaces are made on first request, registered with QAccessible and kept by id in
 * RowListInterface. That map is emptied on any table model change other than DataChanged, and
 * again in the destructor. Selecting or acting on a row goes through clickRow, as a mouse click
 * does.
 */
#include "controls/RowListAccessible.h"

#include "controls/AccessibleClasses.h"
#include "controls/AccessiblePart.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>

namespace tarnwick {

namespace {

int rowsOf(const QAbstractItemView *view)
{
    // Zero with no view or no model; only rows under the root index count.
    return view && view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
}

QModelIndex indexOf(const QAbstractItemView *view, int row)
{
    // Out of range gives an invalid index: row 5 of a 5-row list, or row -1. Every caller reads
    // that as "no such row".
    if (row < 0 || row >= rowsOf(view))
        return {};
    return view->model()->index(row, 0, view->rootIndex());
}

// What a click on a row does: it becomes current and the only one selected,
// scrolled into view, with the keyboard's focus in its list.
void clickRow(QAbstractItemView *view, int row)
{
    const QModelIndex index = indexOf(view, row);
    // A row that has gone, or a view without a selection model, is left untouched.
    if (!index.isValid() || !view->selectionModel())
        return;
    // Focus moves before the current index does, so the row ends up both current and in the
    // focused view, which is what state() reports as focused.
    view->setFocus(Qt::OtherFocusReason);
    // ClearAndSelect drops every other selected row, even in multi-selection mode.
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    view->scrollTo(index);
}

// A row holds only its view (through AccessiblePart) and its row number. After rows are inserted
// or removed, it would stand for whatever row now sits at that number, which is why the list
// discards the rows it has made.
class RowInterface : public AccessiblePart, public QAccessibleActionInterface, public QAccessibleTableCellInterface
{
public:
    RowInterface(QAbstractItemView *view, int row)
        : AccessiblePart(view)
        , m_row(row)
    {
    }

    QAbstractItemView *view() const { return static_cast<QAbstractItemView *>(owner()); }
    // Worked out again on each call, so a row past the model's end turns invalid rather than
    // dangling.
    QModelIndex index() const { return indexOf(view(), m_row); }

    bool isValid() const override { return index().isValid(); }
    // Qt's bridge to AT-SPI drops the "checkable" state of every object, so
    // a list item is never heard as "not checked". A row with a box is a
    // check box in its list instead, which readers say "checked" or "not
    // checked" of, both ways.
    QAccessible::Role role() const override
    {
        return isCheckable(index()) ? QAccessible::CheckBox : QAccessible::ListItem;
    }

    QString text(QAccessible::Text t) const override
    {
        const QModelIndex i = index();
        if (!i.isValid())
            return {};
        if (t == QAccessible::Name) {
            const QString text = i.data(Qt::AccessibleTextRole).toString();
            // The accessible text of the item wins; the displayed text is the fallback when it is
            // empty.
            return text.isEmpty() ? i.data(Qt::DisplayRole).toString() : text;
        }
        if (t == QAccessible::Description)
            return i.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }
    QRect rect() const override
    {
        const QModelIndex i = index();
        if (!i.isValid())
            return {};
        // A null visual rectangle gives an empty one. Otherwise the rectangle is moved from
        // viewport coordinates to the screen by the viewport's global origin.
        const QRect r = view()->visualRect(i);
        if (r.isNull())
            return {};
        return r.translated(view()->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override
    {
        QAccessible::State st;
        const QModelIndex i = index();
        if (!i.isValid()) {
            st.invalid = true;
            return st;
        }
        // A row scrolled out of the viewport counts as both invisible and offscreen.
        if (!view()->viewport()->rect().intersects(view()->visualRect(i))) {
            st.invisible = true;
            st.offscreen = true;
        }
        const Qt::ItemFlags flags = i.flags();
        // Only selectable rows can take focus. The two selection flags mirror the view's selection
        // mode.
        if (flags & Qt::ItemIsSelectable) {
            st.selectable = true;
            st.focusable = true;
            st.multiSelectable = view()->selectionMode() == QAbstractItemView::MultiSelection;
            st.extSelectable = view()->selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        // Disabled either by its own flags or by the whole view, for example a list masked during
        // a deletion.
        if (!(flags & Qt::ItemIsEnabled) || !view()->isEnabled())
            st.disabled = true;
        if (view()->selectionModel()) {
            st.selected = view()->selectionModel()->isSelected(i);
            // Focused only while the view has focus and this row is its current index.
            st.focused = view()->hasFocus() && view()->selectionModel()->currentIndex() == i;
        }
        if (isCheckable(i)) {
            st.checkable = true;
            // The check state is stored as an int in the model and read back as Qt::CheckState.
            const auto check = Qt::CheckState(i.data(Qt::CheckStateRole).toInt());
            st.checked = check == Qt::Checked;
            st.checkStateMixed = check == Qt::PartiallyChecked;
        }
        return st;
    }

    // Only the action and table-cell interfaces are answered here; any other kind gives null.
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        return nullptr;
    }

    // Actions.
    QStringList actionNames() const override
    {
        // A disabled list (the results under a running deletion's mask)
        // takes no click, so no action either.
        const QModelIndex i = index();
        if (!i.isValid() || !(i.flags() & Qt::ItemIsEnabled) || !view()->isEnabled())
            return {};
        QStringList names;
        // Toggle is listed before set-focus for a row that is both checkable and selectable.
        if (isCheckable(i))
            names << toggleAction();
        if (i.flags() & Qt::ItemIsSelectable)
            names << setFocusAction();
        return names;
    }

    void doAction(const QString &name) override
    {
        // Names that actionNames() does not offer right now are ignored, so a disabled row or view
        // does nothing.
        if (!actionNames().contains(name))
            return;
        // The press of a click makes the row current, its release flips the
        // box: the preview follows the row either way.
        clickRow(view(), m_row);
        if (name == toggleAction()) {
            const QModelIndex i = index();
            // Only Checked counts as on. Checked becomes Unchecked; Unchecked and PartiallyChecked
            // both become Checked.
            const bool on = Qt::CheckState(i.data(Qt::CheckStateRole).toInt()) != Qt::Checked;
            // The change goes through the model; the row was already made current by clickRow
            // above.
            view()->model()->setData(i, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        }
    }

    QStringList keyBindingsForAction(const QString &name) const override
    {
        // Only the toggle has a key, Space; set-focus reports none.
        if (name == toggleAction())
            return {QStringLiteral("space")};
        return {};
    }

    // The one column of a list.
    bool isSelected() const override
    {
        // False without a view or a selection model.
        return view() && view()->selectionModel() && view()->selectionModel()->isSelected(index());
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    // The containing table is the parent interface, the list that made this row.
    QAccessibleInterface *table() const override { return parent(); }

private:
    // A row counts as checkable only with both the user-checkable flag and a check-state value, so
    // a flag alone shows a plain list item.
    static bool isCheckable(const QModelIndex &i)
    {
        return (i.flags() & Qt::ItemIsUserCheckable) && i.data(Qt::CheckStateRole).isValid();
    }

    int m_row;
};

// The list seen as a table of one column. It caches row interfaces by row number as QAccessible
// ids and gets them back through QAccessible on each request.
class RowListInterface : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit RowListInterface(QAbstractItemView *view)
        : QAccessibleWidget(view, QAccessible::List)
    {
    }

    // Deletes every row interface it registered, so no id outlives the list.
    ~RowListInterface() override { forgetRows(); }

    QAbstractItemView *view() const { return static_cast<QAbstractItemView *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The rows are the list's children; its scroll bars are not read.
    int childCount() const override { return rowsOf(view()); }
    // The scroll bars are not children; only the rows are.
    QAccessibleInterface *child(int index) const override { return row(index); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // The child may be any interface. Rows of another view, or non-rows, give -1.
        const auto *row = dynamic_cast<const RowInterface *>(child);
        return row && row->view() == view() ? row->rowIndex() : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Screen coordinates are mapped into the viewport before the hit test.
        const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(at);
        return index.isValid() ? row(index.row()) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        // There is no focused row unless the view itself has focus.
        if (!view()->hasFocus() || !view()->selectionModel())
            return nullptr;
        const QModelIndex current = view()->selectionModel()->currentIndex();
        return current.isValid() ? row(current.row()) : nullptr;
    }
    QAccessible::State state() const override
    {
        // The widget's own state, plus the selection flags taken from the view's mode.
        QAccessible::State st = QAccessibleWidget::state();
        st.multiSelectable = view()->selectionMode() == QAbstractItemView::MultiSelection;
        st.extSelectable = view()->selectionMode() == QAbstractItemView::ExtendedSelection;
        return st;
    }

    // A table of one column.
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    // Any column other than 0 has no cell.
    QAccessibleInterface *cellAt(int r, int column) const override { return column == 0 ? row(r) : nullptr; }
    // With one column, each selected row is one selected cell.
    int selectedCellCount() const override { return selectedRowCount(); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        for (const int r : selectedRows())
            if (QAccessibleInterface *cell = row(r))
                cells.append(cell);
        return cells;
    }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override
    {
        // Counted from the selection model's selectedRows(); zero without a selection model.
        return view()->selectionModel() ? int(view()->selectionModel()->selectedRows().size()) : 0;
    }
    int columnCount() const override { return 1; }
    int rowCount() const override { return rowsOf(view()); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        if (view()->selectionModel())
            for (const QModelIndex &index : view()->selectionModel()->selectedRows())
                rows.append(index.row());
        // Sorted ascending, whatever order the selection model returns them in.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int r) const override
    {
        const QModelIndex index = indexOf(view(), r);
        return index.isValid() && view()->selectionModel() && view()->selectionModel()->isSelected(index);
    }
    // Selecting a row is what a click on it does, so a category chosen this
    // way shows its files.
    bool selectRow(int r) override
    {
        // A disabled view refuses, in line with the empty action list of its rows.
        if (!indexOf(view(), r).isValid() || !view()->isEnabled())
            return false;
        clickRow(view(), r);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int r) override
    {
        const QModelIndex index = indexOf(view(), r);
        const auto mode = view()->selectionMode();
        // Rows can be unselected one at a time only in extended or multi-selection mode; other
        // modes return false.
        if (!index.isValid() || !view()->selectionModel()
            || (mode != QAbstractItemView::ExtendedSelection && mode != QAbstractItemView::MultiSelection))
            return false;
        view()->selectionModel()->select(index, QItemSelectionModel::Deselect);
        return true;
    }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *event) override
    {
        // A row's interface reads its row afresh each time; only rows that
        // came or went make the ones made so far stand for other rows.
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
            forgetRows();
    }

    // A cached id is used again. Otherwise the row is made, registered and its id stored, which is
    // why m_rows is mutable in a const method.
    QAccessibleInterface *row(int r) const
    {
        if (!indexOf(view(), r).isValid())
            return nullptr;
        if (const auto found = m_rows.constFind(r); found != m_rows.cend())
            return QAccessible::accessibleInterface(found.value());
        auto *made = new RowInterface(view(), r);
        m_rows.insert(r, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    // Looks up only rows already made and never makes one.
    QAccessibleInterface *madeRow(int r) const
    {
        const auto found = m_rows.constFind(r);
        return found == m_rows.cend() ? nullptr : QAccessible::accessibleInterface(found.value());
    }

    const QHash<int, QAccessible::Id> &madeRows() const { return m_rows; }

private:
    void forgetRows()
    {
        // Each row is deleted through QAccessible by its id.
        for (const QAccessible::Id id : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(id);
        m_rows.clear();
    }

    // Made when a tool first asks for a row: a list of a million rows makes
    // only those it reads.
    mutable QHash<int, QAccessible::Id> m_rows;
};

} // namespace

namespace RowListAccessible {

void install(const char *className)
{
    AccessibleClasses::readThrough(className, [](QObject *object) -> QAccessibleInterface * {
        // Objects that are not item views get no interface.
        auto *view = qobject_cast<QAbstractItemView *>(object);
        return view ? new RowListInterface(view) : nullptr;
    });
}

// Announces a check change for rows first to last, inclusive, but only to rows already made; a row
// no tool has read has no interface to update.
void checksChanged(QAbstractItemView *view, int first, int last)
{
    // Nothing is done while no assistive tool is listening.
    if (!QAccessible::isActive() || !view)
        return;
    // Views whose interface is not a RowListInterface, because they were not installed, get no
    // events.
    auto *list = dynamic_cast<RowListInterface *>(QAccessible::queryAccessibleInterface(view));
    if (!list)
        return;
    // Both checked and mixed are flagged, since a toggle can move between any two of the three
    // check states.
    QAccessible::State changed;
    changed.checked = true;
    changed.checkStateMixed = true;
    // Rows first, events after: a tool answering an event may ask for rows
    // the list has not made yet.
    std::vector<int> rows;
    for (auto it = list->madeRows().cbegin(); it != list->madeRows().cend(); ++it)
        if (it.key() >= first && it.key() <= last)
            rows.push_back(it.key());
    // Each row is looked up again before its event, and one whose id no longer resolves is
    // skipped.
    for (const int r : rows)
        if (QAccessibleInterface *row = list->madeRow(r)) {
            // One state-change event per made row in the range.
            QAccessibleStateChangeEvent event(row, changed);
            QAccessible::updateAccessibility(&event);
        }
}

} // namespace RowListAccessible

} // namespace tarnwick
