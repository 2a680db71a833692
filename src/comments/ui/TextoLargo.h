#pragma once

#include <QAbstractScrollArea>
#include <QString>

#include <memory>
#include <vector>

class QTextLayout;

namespace quelva {

// A read-only text, however long, that the reader selects and copies exactly as it is. A text
// view lays out a paragraph whole before it shows any of it, and one of millions of characters
// freezes it; this view cuts the text into pieces of a few thousand characters (at a line break,
// else after a sentence, else after a space) and lays out only the pieces in view. Where a long
// paragraph's piece ends its line ends early, on screen only: the text is never changed.
// It scrolls by lines, from the wheel, the scroll bar and the keyboard; Ctrl+A and Ctrl+C select
// and copy, and so does its context menu.
class TextoLargo : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TextoLargo(const QString& texto, QWidget* parent = nullptr);
    ~TextoLargo() override;

    const QString& texto() const { return texto_; }
    QString textoSeleccionado() const;
    void seleccionar(qsizetype desde, qsizetype hasta);
    void seleccionarTodo();
    void copiar() const;

    // Past this many lines it scrolls; up to them it is as tall as its text.
    void setLineasVisibles(int lineas);
    qsizetype inicioSeleccion() const;
    qsizetype finSeleccion() const;
    // The position of the text at a point of the viewport, and the box of a character in view
    // (empty when it is out of view).
    qsizetype posicionEn(QPoint enVista);
    QRect rectCaracter(qsizetype posicion);
    // Scrolls as the line that holds `posicion` comes to the top, unless it is in view.
    void mostrar(qsizetype posicion);
    // How many characters are laid out at this moment: a few pieces, whatever the text's length.
    qsizetype caracteresDispuestos() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // [inicio, fin) of the text; the line break between two pieces belongs to neither.
    struct Pieza {
        qsizetype inicio = 0;
        qsizetype fin = 0;
        int parrafos = 1;
    };
    struct Dispuesta {
        int pieza = -1;
        int ancho = -1;
        std::unique_ptr<QTextLayout> disposicion;
    };
    // The top line in view: a piece and a line of it.
    struct Linea {
        int pieza = 0;
        int linea = 0;
    };

    std::unique_ptr<QTextLayout> disponer(int pieza, int ancho) const;
    // Laid out at the viewport's width, kept among the last few used.
    QTextLayout& dispuesta(int pieza);
    int lineasDe(int pieza) const;  // known, or estimated while it has not been laid out
    int lineasEstimadas(int pieza) const;
    int indiceDe(Linea l) const;
    Linea lineaDe(int indice) const;
    void ajustarBarra();
    void desplazarLineas(int lineas);
    int lineasEnVista() const;
    void extenderSeleccionA(qsizetype posicion);

    QString texto_;
    std::vector<Pieza> piezas_;
    int lineasVisibles_ = 8;
    int anchoDispuesto_ = -1;
    std::vector<int> lineas_;  // per piece at anchoDispuesto_; -1 not laid out yet
    mutable std::vector<Dispuesta> dispuestas_;
    Linea arriba_;
    bool ajustando_ = false;
    qsizetype ancla_ = 0;
    qsizetype cursor_ = 0;
    bool arrastrando_ = false;
    mutable int anchoMedido_ = -1;
    mutable int altoMedido_ = 0;
};

}  // namespace quelva
