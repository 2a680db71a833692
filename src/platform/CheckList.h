#pragma once

#include "platform/PaintedItems.h"

#include <QListView>

#include <vector>

namespace platform {

// A list of rows the user ticks, in sections under headings, drawn by the owner's delegate. The
// model says of each row whether it is a heading and whether it is ticked, each through a role of
// its own. What a list of check boxes would give, it gives: to assistive tools each row is a
// check box with its state and each heading a heading (neither selectable nor ticked); the
// keyboard goes from row to row past the headings, Space ticks or unticks the current row, and
// that row shows a focus frame. Ticking is the owner's: the list only asks (`alternarPedido`).
class CheckList : public QListView, public PaintedItems {
    Q_OBJECT
public:
    CheckList(int headingRole, int checkedRole, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    bool isHeading(int row) const;
    bool isChecked(int row) const;

    int itemCount() const override;
    Item item(int index) const override;
    int focusedItem() const override;
    void pressItem(int index) override;
    QStringList focusKeys() const override { return {}; }
    bool focusItemByKey(const QString&) override { return false; }

signals:
    // The user asked to tick or untick the row (never a heading): Space, or an assistive tool.
    void alternarPedido(int row);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rowsChanged();
    void checksChanged(const QModelIndex& first, const QModelIndex& last);

    int headingRole_;
    int checkedRole_;
    std::vector<bool> checked_;  // as assistive tools were last told
};

}  // namespace platform
