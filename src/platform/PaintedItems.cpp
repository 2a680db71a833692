/*
 * Gives widgets that paint their own items a presence for assistive tools. A factory, installed by
 * registerPaintedItemsAccessibility, gives each widget implementing PaintedItems an
 * AccessiblePainted container; it hands out one AccessibleItem per index, registered on first
 * request and cached by id, and each item asks the widget for its name, rect, role and state every
 * time. When the items change, notifyItemsChanged retires the cached ids and announces a reorder,
 * so tools fetch fresh objects. The free helpers send focus and state events, choose the item
 * focused on entry, colour the focus frame, scroll an item into view and move focus to a matching
 * widget after a view is rebuilt.
 */
#include "platform/PaintedItems.h"

#include "platform/Accessibility.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

const PaintedItems* itemsOf(const QWidget* w)
{
    return dynamic_cast<const PaintedItems*>(w);
}

// One painted item. It holds no object of its own: the widget answers for it by index. A widget
// whose items change while it lives says so, and its items' objects are retired.
class AccessibleItem : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // widget_ is a QPointer, so once the widget is destroyed it reads null and isValid fails.
    AccessibleItem(QWidget* widget, int index) : widget_(widget), index_(index) {}

    bool isValid() const override
    {
        const PaintedItems* items = itemsOf(widget_);
        // The object keeps an index, not an item: when the count falls to or below it, it reports
        // itself invalid.
        return items && index_ < items->itemCount();
    }
    // No QObject stands behind an item; every answer comes through the widget.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return widget_ ? widget_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(widget_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name: return item().name;
        case QAccessible::Description: return item().description;
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = item().rect;
        // The item's rect is in widget coordinates: at (10,20) in a widget whose origin is at
        // (300,200) on screen it becomes (310,220).
        return QRect(widget_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return isValid() ? item().role : QAccessible::NoRole; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const PaintedItems::Item i = item();
        // A part a row does not show (an empty description) keeps its place, unseen.
        s.invisible = !widget_->isVisible() || i.rect.isEmpty();
        // Offscreen when the rect lies outside the widget's visible region, as when scrolled out
        // of a scroll area.
        s.offscreen = !widget_->visibleRegion().intersects(i.rect);
        s.disabled = !widget_->isEnabled();
        s.focusable = i.focusable;
        // Only the item the widget reports as focused, and only while the widget itself has focus.
        s.focused = i.focusable && widget_->hasFocus() && itemsOf(widget_)->focusedItem() == index_;
        s.expandable = i.expandable;
        s.expanded = i.expandable && i.expanded;
        s.collapsed = i.expandable && !i.expanded;
        s.hasPopup = i.hasMenu;
        s.selectable = i.selectable;
        s.selected = i.selectable && i.selected;
        s.checkable = i.checkable;
        s.checked = i.checkable && i.checked;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        if (!isValid())
            return {};
        const PaintedItems::Item i = item();
        QStringList names;
        // A checkable item offers toggle instead of press; both lead to pressItem.
        if (i.checkable)
            names << toggleAction();
        else if (i.focusable)
            names << pressAction();
        if (i.hasMenu)
            names << showMenuAction();
        return names;
    }
    void doAction(const QString& action) override
    {
        // Refuses actions not offered now, which also covers an invalid item, whose list is empty.
        if (!actionNames().contains(action))
            return;
        // The action may rebuild the view that holds the widget.
        auto* items = const_cast<PaintedItems*>(itemsOf(widget_));
        if (action == pressAction() || action == toggleAction())
            items->pressItem(index_);
        else if (action == showMenuAction())
            items->showItemMenu(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    QWidget* widget() const { return widget_; }
    int index() const { return index_; }

private:
    // Callers check isValid first, so the widget exists and the index is in range.
    PaintedItems::Item item() const { return itemsOf(widget_)->item(index_); }

    QPointer<QWidget> widget_;
    int index_;
};

// The widget that paints the items: their container, one child per item.
class AccessiblePainted : public QAccessibleWidget {
public:
    // The container's role is whatever the widget's PaintedItems reports.
    explicit AccessiblePainted(QWidget* w) : QAccessibleWidget(w, itemsOf(w)->containerRole()) {}
    // Registered item objects are removed with their container so none outlives it.
    ~AccessiblePainted() override { retireItems(); }

    // Objects of items that are gone or now stand for other items.
    void retireItems()
    {
        // An id of 0 marks a slot never asked for.
        for (QAccessible::Id id : ids_)
            if (id != 0)
                QAccessible::deleteAccessibleInterface(id);
        ids_.clear();
    }

    int childCount() const override { return items()->itemCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Grows on demand: a first request for child 3 makes four slots, 0 to 2 still
        // unregistered.
        if (ids_.size() <= size_t(index))
            ids_.resize(size_t(index) + 1, 0);
        QAccessible::Id& id = ids_[size_t(index)];
        if (id == 0)
            id = QAccessible::registerAccessibleInterface(new AccessibleItem(widget(), index));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* i = dynamic_cast<const AccessibleItem*>(child);
        // An item of another widget gives -1 even with a valid index.
        return i && i->widget() == widget() ? i->index() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint p = widget()->mapFromGlobal(QPoint(x, y));
        // The first item whose rect holds the point wins.
        for (int i = 0; i < childCount(); ++i)
            if (items()->item(i).rect.contains(p))
                return child(i);
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const int focused = items()->focusedItem();
        return widget()->hasFocus() && focused >= 0 ? child(focused) : nullptr;
    }

private:
    const PaintedItems* items() const { return itemsOf(widget()); }

    mutable std::vector<QAccessible::Id> ids_;
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    auto* w = qobject_cast<QWidget*>(object);
    // Any other object gets null, so this factory makes nothing for it.
    return w && itemsOf(w) ? new AccessiblePainted(w) : nullptr;
}

}  // namespace

// Tab gives the first item, Backtab the last, any other reason keeps the current one if in range:
// with five items and current 7, a mouse click gives 0.
int itemOnFocusIn(Qt::FocusReason reason, int current, int count)
{
    if (count <= 0)
        return -1;
    if (reason == Qt::BacktabFocusReason)
        return count - 1;
    if (reason == Qt::TabFocusReason || current < 0 || current >= count)
        return 0;
    return current;
}

bool pressesItem(const QKeyEvent& event)
{
    // Space, Return and the keypad's Enter all press.
    return event.key() == Qt::Key_Space || event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

void registerPaintedItemsAccessibility()
{
    installAccessibleFactory<factory>();
}

void notifyItemFocus(QWidget& widget, int index)
{
    // Sent only while the widget has focus and a tool is listening; a negative index sends
    // nothing.
    if (index < 0 || !widget.hasFocus() || !QAccessible::isActive())
        return;
    QAccessibleEvent event(&widget, QAccessible::Focus);
    event.setChild(index);
    QAccessible::updateAccessibility(&event);
}

namespace {

void notifyItemState(QWidget& widget, int index, QAccessible::State changed)
{
    if (index < 0 || !QAccessible::isActive())
        return;
    // The state passed marks which flag changed, not its value; tools read the new value through
    // state().
    QAccessibleStateChangeEvent event(&widget, changed);
    event.setChild(index);
    QAccessible::updateAccessibility(&event);
}

}  // namespace

void notifyItemChecked(QWidget& widget, int index)
{
    QAccessible::State changed;
    changed.checked = true;
    notifyItemState(widget, index, changed);
}

void notifyItemSelected(QWidget& widget, int index)
{
    QAccessible::State changed;
    changed.selected = true;
    notifyItemState(widget, index, changed);
}

void notifyItemsChanged(QWidget& widget)
{
    if (!QAccessible::isActive())
        return;
    // Stale ids are dropped before the reorder is sent, so tools asking again get objects for the
    // new items.
    if (auto* painted = dynamic_cast<AccessiblePainted*>(QAccessible::queryAccessibleInterface(&widget)))
        painted->retireItems();
    QAccessibleEvent event(&widget, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

QColor focusRingColor(const QWidget& widget)
{
    // The active highlight made half again lighter.
    return widget.palette().color(QPalette::Active, QPalette::Highlight).lighter(150);
}

void ensureVisibleInScrollArea(QWidget& widget, const QRect& rect)
{
    if (rect.isNull())
        return;
    // Only the nearest scroll area counts; the walk stops there whether or not it scrolls.
    for (QWidget* w = widget.parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            if (area->widget() && area->widget()->isAncestorOf(&widget)) {
                const QPoint centre = widget.mapTo(area->widget(), rect.center());
                // Aims at the rect's centre with margins of half its width, at most 10, and half
                // its height plus one: a 200 by 24 rect gives 10 and 13.
                area->ensureVisible(centre.x(), centre.y(), std::min(rect.width() / 2, 10), rect.height() / 2 + 1);
            }
            return;
        }
}

// After content is rebuilt, gives focus to a widget of exactly the same class, content itself or
// below it, that accepts one of the old widget's focus keys; keys are tried in order, widgets in
// found order. Null if the focused widget paints no items or nothing matches.
QWidget* carryItemFocus(QWidget& focused, QWidget& content)
{
    const PaintedItems* items = itemsOf(&focused);
    if (!items)
        return nullptr;
    QList<QWidget*> sameClass;
    // Equal meta-objects: a subclass does not match.
    if (content.metaObject() == focused.metaObject())
        sameClass << &content;
    for (QWidget* w : content.findChildren<QWidget*>())
        if (w->metaObject() == focused.metaObject())
            sameClass << w;
    for (const QString& key : items->focusKeys())
        for (QWidget* w : sameClass)
            if (auto* other = const_cast<PaintedItems*>(itemsOf(w)); other && other->focusItemByKey(key)) {
                w->setFocus(Qt::OtherFocusReason);
                return w;
            }
    return nullptr;
}

}  // namespace platform
