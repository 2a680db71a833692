#pragma once

#include "timeline/FigurasTimeLiner.h"

#include "platform/PaintedItems.h"

#include <QUuid>

#include <QWidget>

#include <optional>
#include <set>
#include <vector>

class QLabel;
class QProgressBar;
class QScrollArea;
class QStackedWidget;

namespace quelva {

class ControladorTimeLiner;

// The rows of the tree, painted: thousands of packages cost no widgets, and a playback tick
// only repaints the rows on screen. From the keyboard the tree is one stop: Up, Down, Home, End
// and the page keys move the selection, Space selects or clears the row as a click does, Right and
// Left open and close a CWA, Return opens the package's editor, and the menu key (or Shift+F10)
// the row's menu. Each row is an accessible tree item named by its code, name and progress.
class ListaPaquetes : public QWidget, public platform::PaintedItems {
    Q_OBJECT
public:
    ListaPaquetes(ControladorTimeLiner& controlador, QWidget* parent = nullptr);

    // Rows again from the store and the expansion state (not needed for a new date).
    void actualizarFilas();
    // The selection changed, or only the date: repaints, and tells assistive tools of a new
    // selection.
    void actualizarSeleccion();
    const std::vector<FilaVisible>& filas() const { return filas_; }
    QSize sizeHint() const override;

    // Parts of a row that answer a click, in the row's coordinates.
    QRectF chevron(int fila) const;
    QRectF lapiz(int fila) const;
    QRectF rectFila(int fila) const;
    // The row's code, its name when it shows one, and its progress, as a reader says them.
    QString textoFila(int fila) const;

    int itemCount() const override { return int(filas_.size()); }
    Item item(int index) const override;
    int focusedItem() const override { return hasFocus() ? foco_ : -1; }
    void pressItem(int index) override;
    void showItemMenu(int index) override;
    QStringList focusKeys() const override;
    bool focusItemByKey(const QString& key) override;
    QAccessible::Role containerRole() const override { return QAccessible::Tree; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int filaEn(QPointF punto) const;
    int filaDe(const QUuid& id) const;
    double avanceFila(int fila) const;
    QString progresoFila(int fila) const;
    // Puts the keyboard on a row; `seleccionar`: and selects its package, as moving does.
    void irA(int fila, bool seleccionar);
    void mostrarMenu(int fila, QPoint global);

    ControladorTimeLiner& c_;
    std::vector<FilaVisible> filas_;
    int foco_ = -1;
    QUuid focoId_;  // the package the keyboard is on, found again when the rows change
    std::optional<QUuid> seleccion_;
};

// The left pane: title, the rows (or the empty state) and the IWP summary.
class ArbolPaquetes : public QWidget {
    Q_OBJECT
public:
    ArbolPaquetes(ControladorTimeLiner& controlador, QWidget* parent = nullptr);

    // Rows are built again only when the store or the expansion changed; a new date or
    // selection only repaints.
    void refrescar();
    ListaPaquetes* lista() const { return lista_; }
    QScrollArea* desplazamiento() const { return desplazable_; }
    // Height of the title above the first row.
    static constexpr int altoTitulo = 32;

private:
    void refrescarConfig();

    ControladorTimeLiner& c_;
    quint64 version_ = 0;
    std::set<QString> expandidos_;
    QStackedWidget* pila_;
    QScrollArea* desplazable_;
    ListaPaquetes* lista_;
    QLabel* cuantos_;
    QLabel* presupuesto_;
    QLabel* avance_;
    QProgressBar* barra_;
};

}  // namespace quelva
