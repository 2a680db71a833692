#pragma once

#include "timeline/FigurasTimeLiner.h"
#include "timeline/Indicadores.h"
#include "timeline/TimeLiner.h"
#include "timeline/analitica/FigurasAnalitica.h"

#include "platform/PaintedItems.h"

#include <QColor>
#include <QFrame>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;

namespace quelva {

class ControladorTimeLiner;

// A coloured swatch, a label and a value on one line.
class FilaMetrica : public QWidget {
    Q_OBJECT
public:
    FilaMetrica(QColor color, const QString& etiqueta, QWidget* parent = nullptr);
    void setValor(const QString& valor);
    QString etiqueta() const { return etiqueta_; }
    QString valor() const { return valor_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    QString etiqueta_;
    QString valor_;
};

// An index as a tile: its label over its value in the index colour.
class TarjetaIndicador : public QWidget {
    Q_OBJECT
public:
    TarjetaIndicador(const QString& etiqueta, QWidget* parent = nullptr);
    void setValor(double valor);
    QString texto() const { return texto_; }
    QColor color() const { return color_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString etiqueta_;
    QString texto_;
    QColor color_;
};

// The rounded box the project cards stand in.
class CajaTarjeta : public QFrame {
    Q_OBJECT
public:
    explicit CajaTarjeta(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// "VALOR GANADO — COSTO".
class TarjetaValorGanado : public CajaTarjeta {
    Q_OBJECT
public:
    explicit TarjetaValorGanado(QWidget* parent = nullptr);
    void refrescar(const FigurasValorGanado& f, const QString& moneda);

    FilaMetrica* bac;
    FilaMetrica* ac;
    FilaMetrica* ev;
    TarjetaIndicador* spi;
    TarjetaIndicador* cpi;
};

// "HORAS HOMBRE".
class TarjetaHorasHombre : public CajaTarjeta {
    Q_OBJECT
public:
    explicit TarjetaHorasHombre(QWidget* parent = nullptr);
    void refrescar(const FigurasHorasHombre& f);

    FilaMetrica* planificadas;
    FilaMetrica* reales;
    FilaMetrica* ganadas;
    TarjetaIndicador* factor;
    TarjetaIndicador* porDia;
};

// The package cards, painted: a playback tick repaints the cards on screen and builds nothing.
// A click selects the card's package, or clears the selection when it is that package. From the
// keyboard the cards are one stop: Up, Down, Home and End go from card to card, Space or Return
// does what a click does. Each card is an accessible list item named by its package and
// described by its lines.
class ListaTarjetasPaquete : public QWidget, public platform::PaintedItems {
    Q_OBJECT
public:
    ListaTarjetasPaquete(ControladorTimeLiner& controlador, QWidget* parent = nullptr);
    // Lays the cards out again when the store or the selection changed; repaints otherwise.
    void refrescar();

    struct Tarjeta {
        PaqueteAWP pkg;
        double y = 0;
        double alto = 0;
        bool dinero = false;
        bool horas = false;
        bool desfase = false;
        bool iwps = false;
    };
    // What a card writes, line by line; empty for what it does not show.
    struct Textos {
        QString avance;
        QString presupuesto, real, valorGanado, cpi;
        QString horas, productividad;
        QString desfaseInicio, desfaseFin;
        QString iwps;
    };
    const std::vector<Tarjeta>& tarjetas() const { return tarjetas_; }
    QRectF rectTarjeta(std::size_t i) const;
    // The card's texts from its package's figures (worked out once by the caller).
    Textos textos(const Tarjeta& t, const FigurasPaquete& f) const;
    QSize sizeHint() const override;

    int itemCount() const override { return int(tarjetas_.size()); }
    Item item(int index) const override;
    int focusedItem() const override { return hasFocus() ? foco_ : -1; }
    void pressItem(int index) override;
    QStringList focusKeys() const override;
    bool focusItemByKey(const QString& key) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void disponer();
    void pintarTarjeta(QPainter& p, const Tarjeta& t);
    int tarjetaDe(const QUuid& id) const;
    void irA(int tarjeta);

    ControladorTimeLiner& c_;
    std::vector<Tarjeta> tarjetas_;
    quint64 version_ = ~quint64(0);
    std::optional<QUuid> seleccion_;
    double alto_ = 0;
    int foco_ = -1;
    QUuid focoId_;  // the package of the card the keyboard is on
};

// The "EVM / Costo" face: the earned-value card, the man-hour card when the IWPs plan
// man-hours, a divider and the package cards.
class ColumnaEVM : public QWidget {
    Q_OBJECT
public:
    ColumnaEVM(ControladorTimeLiner& controlador, QWidget* parent = nullptr);
    void refrescar();

    TarjetaValorGanado* valorGanado() const { return valorGanado_; }
    TarjetaHorasHombre* horasHombre() const { return horasHombre_; }
    ListaTarjetasPaquete* tarjetas() const { return tarjetas_; }

private:
    ControladorTimeLiner& c_;
    TarjetaValorGanado* valorGanado_;
    TarjetaHorasHombre* horasHombre_;
    ListaTarjetasPaquete* tarjetas_;
};

}  // namespace quelva
