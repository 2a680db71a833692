/*
 * A list view whose rows reach assistive tools as check boxes and headings through the
 * PaintedItems interface, while the owner's delegate paints them. setModel ties the model's
 * structural signals to rowsChanged, which rebuilds the cached tick states and retires the item
 * objects, and ties dataChanged to checksChanged, which compares rows against that cache and
 * announces only the ticks that flipped. moveCursor skips headings, Space goes through pressItem
 * to alternarPedido, and paintEvent draws the keyboard's frame over the base painting.
 */
#include "platform/CheckList.h"

#include <QKeyEvent>
#include <QPainter>

namespace platform {

CheckList::CheckList(int headingRole, int checkedRole, QWidget* parent)
    : QListView(parent), headingRole_(headingRole), checkedRole_(checkedRole)
{
    // Before anything asks for its accessible object, which is then kept.
    registerPaintedItemsAccessibility();
}

void CheckList::setModel(QAbstractItemModel* model)
{
    // Without this the replaced model would keep calling rowsChanged and checksChanged with rows
    // that no longer belong to this list.
    if (QAbstractItemModel* antes = this->model())
        disconnect(antes, nullptr, this, nullptr);
    QListView::setModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &CheckList::rowsChanged);
        connect(model, &QAbstractItemModel::layoutChanged, this, &CheckList::rowsChanged);
        connect(model, &QAbstractItemModel::rowsInserted, this, &CheckList::rowsChanged);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &CheckList::rowsChanged);
        connect(model, &QAbstractItemModel::dataChanged, this, &CheckList::checksChanged);
    }
    // Runs even for a null model, so checked_ empties and tools hear that the items changed.
    rowsChanged();
}

bool CheckList::isHeading(int row) const
{
    return model() && model()->index(row, modelColumn(), rootIndex()).data(headingRole_).toBool();
}

bool CheckList::isChecked(int row) const
{
    // A heading never counts as ticked, whatever its checked role holds.
    return model() && !isHeading(row) && model()->index(row, modelColumn(), rootIndex()).data(checkedRole_).toBool();
}

void CheckList::rowsChanged()
{
    // The cache holds the states tools were last told; checksChanged compares against it to send
    // only real changes.
    checked_.assign(size_t(itemCount()), false);
    for (int row = 0; row < itemCount(); ++row)
        checked_[size_t(row)] = isChecked(row);
    notifyItemsChanged(*this);
}

void CheckList::checksChanged(const QModelIndex& first, const QModelIndex& last)
{
    // A size mismatch means rows changed without a structural signal, so comparing row by row
    // would misread; rebuild instead.
    if (checked_.size() != size_t(itemCount()))
        return rowsChanged();
    // An invalid top-left index gives row -1, clamped to 0; the end stops at the row count even if
    // the range says more.
    for (int row = std::max(first.row(), 0); row <= last.row() && row < itemCount(); ++row)
        if (const bool ahora = isChecked(row); ahora != checked_[size_t(row)]) {
            checked_[size_t(row)] = ahora;
            notifyItemChecked(*this, row);
        }
}

int CheckList::itemCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

PaintedItems::Item CheckList::item(int index) const
{
    Item i;
    if (index < 0 || index >= itemCount())
        return i;
    const QModelIndex fila = model()->index(index, modelColumn(), rootIndex());
    const QString accesible = fila.data(Qt::AccessibleTextRole).toString();
    i.name = accesible.isEmpty() ? fila.data(Qt::DisplayRole).toString() : accesible;
    i.description = fila.data(Qt::AccessibleDescriptionRole).toString();
    // visualRect is in viewport coordinates; moving it by the viewport's offset gives list
    // coordinates, which the item object maps to the screen.
    i.rect = visualRect(fila).translated(viewport()->geometry().topLeft());
    if (isHeading(index)) {
        i.role = QAccessible::Heading;
        return i;
    }
    // A check box, not a list item: the desktop's bridge passes "checked" on but not
    // "checkable", and readers say a tick's state only for what they know can hold one.
    i.role = QAccessible::CheckBox;
    i.focusable = true;
    i.checkable = true;
    i.checked = isChecked(index);
    return i;
}

int CheckList::focusedItem() const
{
    const QModelIndex actual = currentIndex();
    // -1 when the list has no focus, no current row, or the current row is a heading.
    return hasFocus() && actual.isValid() && !isHeading(actual.row()) ? actual.row() : -1;
}

void CheckList::pressItem(int index)
{
    if (index >= 0 && index < itemCount() && !isHeading(index))
        emit alternarPedido(index);
}

QModelIndex CheckList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex destino = QListView::moveCursor(action, modifiers);
    if (!destino.isValid() || !isHeading(destino.row()))
        return destino;
    // Past the heading, on the side the key goes to; at the list's end, back the other way.
    const bool arriba = action == MoveUp || action == MovePrevious || action == MovePageUp || action == MoveEnd;
    // With rows 0 to 5, MoveDown landing on heading 5 finds nothing below, so the reverse pass
    // returns row 4.
    for (int paso : {arriba ? -1 : 1, arriba ? 1 : -1})
        for (int row = destino.row() + paso; row >= 0 && row < itemCount(); row += paso)
            if (!isHeading(row))
                return model()->index(row, modelColumn(), rootIndex());
    // Every row is a heading: the cursor stays where it was.
    return currentIndex();
}

void CheckList::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex actual = currentIndex();
    // Only a bare Space ticks; with modifiers it goes to the base view.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && actual.isValid()) {
        pressItem(actual.row());
        return;
    }
    QListView::keyPressEvent(event);
}

void CheckList::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    const int fila = focusedItem();
    if (fila < 0)
        return;
    // The owner's delegate draws the rows; the list shows which one the keyboard is on.
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(focusRingColor(*this), 1.5));
    p.setBrush(Qt::NoBrush);
    // Shrunk by one pixel on each side so the 1.5-pixel pen stays inside the row, with corners of
    // radius 4.
    p.drawRoundedRect(QRectF(visualRect(model()->index(fila, modelColumn(), rootIndex()))).adjusted(1, 1, -1, -1), 4, 4);
}

}  // namespace platform
