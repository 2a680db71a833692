#include "main_window/sidebar/Sidebar.h"

#include "main_window/ContentView.h"
#include "main_window/sidebar/PanelesServicios.h"
#include "main_window/sidebar/TarjetaFederacion.h"
#include "main_window/sidebar/TarjetaSeccion.h"
#include "main_window/sidebar/TarjetaTimeLiner.h"
#include "platform/Symbols.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>

namespace quelva {

namespace {

// Building and styling a row of widgets under the sidebar's style sheets takes a fraction of a
// millisecond: a card with more rows than this (a hundred comments, fifty analyses) is built on
// a turn of the event loop of its own and styled a part per turn, not in one go.
constexpr qsizetype kFilasDeUnaVez = 40;
// How long one turn of the event loop may style such a card for.
constexpr qint64 kTurnoEstiloNs = 8'000'000;
// The sidebar is never narrower than this, whatever its cards need.
constexpr int kAnchoMinimo = 290;

QWidget* botonQTO(ContentView& vista)
{
    auto* boton = new QPushButton(platform::symbolIcon(QStringLiteral("chart.bar.doc.horizontal"), Qt::white),
                                  QStringLiteral("Cuantificación (QTO)"));
    boton->setObjectName(QStringLiteral("botonQTO"));
    boton->setFlat(true);
    boton->setCursor(Qt::PointingHandCursor);
    boton->setToolTip(QStringLiteral("Tabla de volúmenes y áreas por tipo IFC · Cmd+Shift+Q"));
    boton->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; text-align: left; padding: 2px;"
                                        " font-size: 12px; }"
                                        "QPushButton:hover { color: #9fd0ff; }"));
    QObject::connect(boton, &QPushButton::clicked, &vista, [v = &vista] { v->abrirQTO(); });
    return boton;
}

QWidget* cargando(QWidget* padre)
{
    auto* aviso = new QLabel(QStringLiteral("Cargando…"), padre);
    aviso->setObjectName(QStringLiteral("cargandoTarjeta"));
    aviso->setStyleSheet(QStringLiteral("color: rgba(235,235,245,140); font-size: 11px;"));
    return aviso;
}

// The widgets under `w` as the screen shows them: each layout's items in their order (top to
// bottom, left to right), nested layouts and widgets depth first, then children outside any
// layout. Windows (menus, popups) are not part of it.
void enOrdenDePantalla(QWidget& w, QList<QWidget*>& orden);

void deLayout(QLayout& layout, QList<QWidget*>& hijos)
{
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (QWidget* w = item->widget())
            hijos << w;
        else if (QLayout* anidado = item->layout())
            deLayout(*anidado, hijos);
    }
}

void enOrdenDePantalla(QWidget& w, QList<QWidget*>& orden)
{
    QList<QWidget*> hijos;
    if (w.layout())
        deLayout(*w.layout(), hijos);
    for (QObject* o : w.children())
        if (auto* hijo = qobject_cast<QWidget*>(o); hijo && !hijo->isWindow() && !hijos.contains(hijo))
            hijos << hijo;
    for (QWidget* hijo : hijos) {
        orden << hijo;
        enOrdenDePantalla(*hijo, orden);
    }
}

}  // namespace

Sidebar::Sidebar(ContentView& vista, QWidget* parent) : QWidget(parent), vista_(vista)
{
    setObjectName(QStringLiteral("Sidebar"));
    setMinimumWidth(kAnchoMinimo);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#Sidebar { background: #1c1c1f; } #Sidebar QLabel { color: white; }"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new CabeceraMarca(this));

    desplazable_ = new QScrollArea(this);
    desplazable_->setWidgetResizable(true);
    desplazable_->setFrameShape(QFrame::NoFrame);
    desplazable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazable_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Not a stop of its own, showing nothing: it follows the focused control instead.
    desplazable_->setFocusPolicy(Qt::NoFocus);
    desplazable_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    col->addWidget(desplazable_, 1);

    auto* tarjetas = new QWidget;
    tarjetas->setObjectName(QStringLiteral("tarjetasSidebar"));
    tarjetas->setStyleSheet(QStringLiteral("#tarjetasSidebar { background: transparent; }"));
    auto* columna = new QVBoxLayout(tarjetas);
    columna->setContentsMargins(8, 8, 8, 8);
    columna->setSpacing(8);
    const auto agregar = [&](TarjetaSidebar cual, const std::optional<QString>& titulo,
                             std::function<QWidget*(QWidget*)> contenido, std::function<qsizetype()> filas = {}) {
        auto* marco = new TarjetaSeccion(titulo, contenido(nullptr), tarjetas);
        columna->addWidget(marco);
        tarjetas_.push_back({cual, marco, std::move(contenido), std::move(filas), nullptr, nullptr, 0, false});
    };
    ContentView* v = &vista_;
    agregar(TarjetaSidebar::federacion, QStringLiteral("Federación de Modelos"),
            [v](QWidget* padre) { return new TarjetaFederacion(*v, padre); });
    columna->addWidget(new TarjetaSeccion(std::nullopt, botonQTO(vista_), tarjetas));
    agregar(TarjetaSidebar::comparacion, QStringLiteral("Comparación TRELM"),
            [v](QWidget* padre) { return panelTRELM(*v, padre); });
    agregar(
        TarjetaSidebar::interferencias, QStringLiteral("Interferencias"),
        [v](QWidget* padre) { return panelInterferencias(*v, padre); },
        [v] { return qsizetype(v->clashes.historialAnalisis.size()); });
    agregar(TarjetaSidebar::seccion, QStringLiteral("Sección"), [v](QWidget* padre) { return panelSecciones(*v, padre); });
    agregar(
        TarjetaSidebar::comentarios, QStringLiteral("Comentarios"),
        [v](QWidget* padre) { return panelComentarios(*v, padre); },
        [v] { return qsizetype(v->markup.comentarios.size()); });
    agregar(TarjetaSidebar::timeLiner, QStringLiteral("Timeline / Control de Obra"),
            [v](QWidget* padre) { return new TarjetaTimeLiner(*v, padre); });
    columna->addStretch(1);
    desplazable_->setWidget(tarjetas);
    tarjetas->installEventFilter(this);
    ajustarAnchoMinimo();
    ordenarTabulacion();
}

bool Sidebar::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::LayoutRequest && objeto == desplazable_->widget())
        ajustarAnchoMinimo();
    return QWidget::eventFilter(objeto, evento);
}

void Sidebar::ajustarAnchoMinimo()
{
    // The column does not scroll sideways: the splitter stops where the widest card still shows
    // whole, its fixed titles and buttons included (what varies shrinks and elides).
    const int necesario = desplazable_->widget()->minimumSizeHint().width()
                          + desplazable_->verticalScrollBar()->sizeHint().width() + 2 * desplazable_->frameWidth();
    setMinimumWidth(std::max(kAnchoMinimo, necesario));
}

void Sidebar::refrescar()
{
    TarjetasSidebar todas;
    for (const Tarjeta& t : tarjetas_)
        todas |= t.cual;
    refrescarTarjetas(todas);
}

void Sidebar::refrescarTarjetas(TarjetasSidebar tarjetas)
{
    // Only the contents change: the column, the frames and the reader's place stay. Built in
    // its frame: moved there afterwards, every widget of a long card would be styled again.
    for (std::size_t n = 0; n < tarjetas_.size(); ++n) {
        Tarjeta& t = tarjetas_[n];
        if (!tarjetas.testFlag(t.cual))
            continue;
        // Content still being built or styled was never shown: a newer state replaces it outright.
        delete t.turno.data();
        delete t.preparando.data();
        if (!t.filas || t.filas() <= kFilasDeUnaVez) {
            mostrarContenido(t, t.contenido(t.marco));
            continue;
        }
        t.estilizadas = 0;
        t.turno = new QTimer(t.marco);
        connect(t.turno, &QTimer::timeout, this, [this, n] { prepararPorPartes(n); });
        t.turno->start(0);
    }
}

void Sidebar::olvidarProyectoAnterior()
{
    for (Tarjeta& t : tarjetas_)
        if (t.turno)
            t.marco->cambiarContenido(cargando(t.marco));
    ordenarTabulacion();
}

void Sidebar::prepararPorPartes(std::size_t tarjeta)
{
    Tarjeta& t = tarjetas_[tarjeta];
    if (!t.preparando) {
        t.preparando = t.contenido(t.marco);
        // Each new widget asked to be styled on the next turn, all in one go: it is done a part
        // per turn instead, between the window's other events.
        QCoreApplication::removePostedEvents(t.preparando, QEvent::PolishRequest);
        for (QWidget* w : t.preparando->findChildren<QWidget*>())
            QCoreApplication::removePostedEvents(w, QEvent::PolishRequest);
        return;
    }
    // Row by row, each with what it holds; what is styled already is not styled again on show.
    const QList<QWidget*> filas = t.preparando->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QElapsedTimer turno;
    turno.start();
    while (t.estilizadas < filas.size() && turno.nsecsElapsed() < kTurnoEstiloNs)
        filas[t.estilizadas++]->ensurePolished();
    if (t.estilizadas < filas.size())
        return;
    t.turno->stop();
    t.turno->deleteLater();
    t.turno = nullptr;
    mostrarContenido(t, std::exchange(t.preparando, nullptr));
}

void Sidebar::mostrarContenido(Tarjeta& t, QWidget* nuevo)
{
    t.marco->cambiarContenido(nuevo);
    ordenarTabulacion();
    if (std::exchange(t.mostrarAlCambiar, false))
        mostrarTarjeta(t.cual);
}

void Sidebar::mostrarTarjeta(TarjetaSidebar cual)
{
    QTimer::singleShot(0, this, [this, cual] {
        // The card's new size reaches the column and then the scroll area one posted layout
        // request after the other.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (Tarjeta& t : tarjetas_)
            if (t.cual == cual) {
                // Its new size is known once it is shown.
                if (t.turno)
                    t.mostrarAlCambiar = true;
                else
                    desplazarHasta(*t.marco);
            }
    });
}

void Sidebar::desplazarHasta(const QWidget& marco)
{
    QScrollBar* barra = desplazable_->verticalScrollBar();
    const int arriba = marco.mapTo(desplazable_->widget(), QPoint(0, 0)).y();
    const int abajo = arriba + marco.height();
    int valor = barra->value();
    valor = std::max(valor, abajo - desplazable_->viewport()->height());
    valor = std::min(valor, arriba);
    barra->setValue(valor);
}

void Sidebar::ordenarTabulacion()
{
    // A new widget joins the window's Tab chain at its end, wherever its card is: the column is
    // put back in screen order after this sidebar, which stays where it was in the chain. The
    // cards' frames take part: one holds the focus for a control that is gone, and Tab goes on
    // from it to its content.
    QList<QWidget*> orden{this};
    QList<QWidget*> todos;
    enOrdenDePantalla(*desplazable_->widget(), todos);
    for (QWidget* w : todos)
        if (qobject_cast<TarjetaSeccion*>(w) || ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()))
            orden << w;
    // Qt leaves a widget without a focus policy out of the chain's order: for the moment it has one.
    QList<QWidget*> sinFoco;
    for (QWidget* w : orden)
        if (w->focusPolicy() == Qt::NoFocus) {
            sinFoco << w;
            w->setFocusPolicy(Qt::ClickFocus);
        }
    for (qsizetype i = 1; i < orden.size(); ++i)
        QWidget::setTabOrder(orden[i - 1], orden[i]);
    for (QWidget* w : sinFoco)
        w->setFocusPolicy(Qt::NoFocus);
}

}  // namespace quelva
