#pragma once

#include <QAccessible>
#include <QColor>
#include <QRect>
#include <QString>

class QKeyEvent;
class QWidget;

namespace platform {

// A widget that paints items of its own (rows, the buttons of a row) where child widgets would
// be too heavy. It gives them what those widgets gave: an accessible object each, named and with
// a role, and a keyboard focus that a copy of the widget rebuilt from newer state takes back.
class PaintedItems {
public:
    virtual ~PaintedItems() = default;

    struct Item {
        QAccessible::Role role = QAccessible::StaticText;
        QString name;
        QString description;
        QRect rect;  // in the widget
        bool focusable = false;
        bool hasMenu = false;
        bool expandable = false;
        bool expanded = false;
        // A row of a list or tree the keyboard selects, and whether it is the selected one.
        bool selectable = false;
        bool selected = false;
        // A row with a tick: pressing it ticks or unticks it.
        bool checkable = false;
        bool checked = false;
    };

    virtual int itemCount() const = 0;
    virtual Item item(int index) const = 0;
    // The item the keyboard is on while the widget has focus; -1 none.
    virtual int focusedItem() const = 0;
    // What a click on the item does, and its context menu.
    virtual void pressItem(int index) = 0;
    virtual void showItemMenu(int) {}

    // Names for the focused item that outlive this widget: the item itself first, then where the
    // focus goes when that item is gone from the newer state.
    virtual QStringList focusKeys() const = 0;
    // Puts the keyboard on the item `key` names, when this widget shows it.
    virtual bool focusItemByKey(const QString& key) = 0;

    // The role of the widget that holds the items.
    virtual QAccessible::Role containerRole() const { return QAccessible::List; }
};

// The keyboard over a widget's focusable items, counted from 0 to count - 1: the item it lands on
// as the widget takes the focus (Tab: the first, Shift+Tab: the last, otherwise the one it was
// on; -1 with none), and whether a key presses the item, as Space and Enter press a button.
int itemOnFocusIn(Qt::FocusReason reason, int current, int count);
bool pressesItem(const QKeyEvent& event);

// Installs, once, what gives a PaintedItems widget its accessible object; call from its constructor.
void registerPaintedItemsAccessibility();

// Tells assistive tools that the keyboard moved to `index` inside `widget`.
void notifyItemFocus(QWidget& widget, int index);
// Tells assistive tools that the item `index` of `widget` was ticked or unticked, or selected or
// no longer.
void notifyItemChecked(QWidget& widget, int index);
void notifyItemSelected(QWidget& widget, int index);
// Tells assistive tools that `widget` now paints other items (rows added, removed or reordered).
void notifyItemsChanged(QWidget& widget);

// The colour the application's focus ring is drawn in, around a control or an item of one: light
// enough to show on a button filled with the accent colour.
QColor focusRingColor(const QWidget& widget);

// Scrolls the scroll area around `widget`, if any, as little as shows `rect` (widget coordinates).
void ensureVisibleInScrollArea(QWidget& widget, const QRect& rect);

// When `focused` paints items: the widget of `content` (itself or a descendant of the same class)
// that now shows its focused item, or the one that takes its fallback, with the keyboard moved
// there; null when none does.
QWidget* carryItemFocus(QWidget& focused, QWidget& content);

}  // namespace platform
