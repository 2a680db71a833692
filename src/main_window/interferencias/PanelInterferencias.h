#pragma once

#include "clash/Interferencia.h"
#include "platform/PaintedItems.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <vector>

class QMenu;

namespace quelva {

class ContentView;

// The content of the "Interferencias" card: the new-detection control (or the run's spinner), then
// one collapsible section per analysis with its clash rows and action bar.
QWidget* panelInterferenciasClash(ContentView& vista, QWidget* padre = nullptr);

// The clash rows of one analysis, painted in one widget (analyses run to thousands of clashes).
// A click focuses a clash, the context menu changes its status; both act by ids. From the
// keyboard, Tab walks the rows, Space or Enter focuses the clash, the menu key (or Shift+F10)
// opens the status menu. Each row is an accessible button.
class FilasInterferencias : public QWidget, public platform::PaintedItems {
    Q_OBJECT
public:
    FilasInterferencias(ContentView& vista, const AnalisisInterferencias& analisis, QWidget* parent = nullptr);

    static constexpr int kAltoFila = 50;
    static constexpr int kXTexto = 15;  // the texts, right of the status dot
    int cantidad() const { return int(filas_.size()); }
    QRect rectFila(int fila) const { return QRect(0, fila * kAltoFila, width(), kAltoFila); }
    // The help text of a row: its status and how to change it.
    QString ayudaFila(int fila) const;
    // The status menu of a row, filled into `menu` (its entries act by ids).
    void llenarMenu(QMenu& menu, int fila) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    int itemCount() const override { return cantidad(); }
    Item item(int index) const override;
    int focusedItem() const override { return foco_; }
    void pressItem(int index) override { enfocar(index); }
    void showItemMenu(int index) override;
    QStringList focusKeys() const override;
    bool focusItemByKey(const QString& key) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool siguiente) override;
    bool event(QEvent* event) override;

private:
    struct Fila {
        QUuid id;
        QString nombreA, nombreB, especialidades;
        EstadoClash estado;
    };
    int filaEn(QPoint p) const;
    void enfocar(int fila);
    void cambiarFoco(int fila);
    QString clave(int fila) const;

    ContentView& vista_;
    QUuid analisis_;
    std::vector<Fila> filas_;
    int foco_ = -1;  // the row the keyboard is on
};

}  // namespace quelva
