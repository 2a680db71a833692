/*
 * Builds a dialog that lists the available IFC properties under their property set headings, with
 * a search field, select-all and clear-all buttons, and a tick per property. Ticks live in
 * selLocal_, which starts from the keys passed in. The list model only mirrors them through
 * kRolMarcado, and refrescar rewrites that role after every change. Typing rebuilds the model from
 * the search-filtered parameters, and the two bulk buttons act on that same filtered set. Aplicar
 * emits aplicado with resultado() and accepts; cancel rejects without emitting. With no
 * parameters, the search, selection row and list are never built, so their pointers stay null.
 */
#include "qto/ui/SheetParametrosIFC.h"

#include "platform/CheckList.h"
#include "platform/SheetButtonRow.h"
#include "platform/Symbols.h"
#include "qto/ui/EstiloQTO.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelva {

namespace {

// Item data roles above Qt::UserRole: the property key, its element count, whether the row is a
// Pset heading, and its tick state. The heading and tick roles are also handed to CheckList.
constexpr int kRolClave = Qt::UserRole + 1;
constexpr int kRolCuenta = Qt::UserRole + 2;
constexpr int kRolEsSeccion = Qt::UserRole + 3;
constexpr int kRolMarcado = Qt::UserRole + 4;

QFrame* divisor()
{
    auto* linea = new QFrame;
    linea->setFrameShape(QFrame::HLine);
    linea->setFixedHeight(1);
    linea->setStyleSheet(QStringLiteral("background: rgba(255,255,255,28); border: none;"));
    return linea;
}

// Count text used both in the painted row and in its accessible description, e.g. 12 → "12 elem.".
QString textoCuenta(qlonglong cuenta)
{
    return QString::number(cuenta) + QStringLiteral(" elem.");
}

// A property set heading, or a row: checkbox, name over key, count.
class DelegadoParametro : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Headings are 26 px tall and parameter rows 34 px, which is why the list turns uniform item
    // sizes off.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return {0, index.data(kRolEsSeccion).toBool() ? 26 : 34};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& opcion, const QModelIndex& index) const override
    {
        p->save();
        // Both kinds of row are inset 12 px on each side. A heading's text is drawn 6 px lower
        // within its 26 px row.
        const QRect r = opcion.rect.adjusted(12, 0, -12, 0);
        if (index.data(kRolEsSeccion).toBool()) {
            p->setFont(estiloqto::fuente(11, QFont::DemiBold));
            p->setPen(estiloqto::secundario());
            p->drawText(r.adjusted(0, 6, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
            p->restore();
            return;
        }
        const bool marcado = index.data(kRolMarcado).toBool();
        // The checkbox is drawn by the widget's style, or by the application style when there is
        // no widget, as a 16 px square centred vertically at the row's left. Its state comes from
        // kRolMarcado, not from any item check state.
        QStyleOptionButton caja;
        caja.rect = QRect(r.left(), r.center().y() - 8, 16, 16);
        caja.state = QStyle::State_Enabled | (marcado ? QStyle::State_On : QStyle::State_Off);
        const QWidget* w = opcion.widget;
        (w ? w->style() : QApplication::style())->drawPrimitive(QStyle::PE_IndicatorCheckBox, &caja, p, w);

        const QString cuenta = textoCuenta(index.data(kRolCuenta).toLongLong());
        const QFont fCuenta = estiloqto::fuente(9);
        const int anchoCuenta = QFontMetrics(fCuenta).horizontalAdvance(cuenta);
        // The name and key column starts 24 px in and ends 8 px before the count. With a 512 px
        // inset row and a 40 px count text it is 512 − 24 − 40 − 8 = 440 px wide.
        const QRect textos(r.left() + 24, r.top() + 3, r.width() - 24 - anchoCuenta - 8, r.height() - 6);

        p->setFont(estiloqto::fuente(11, marcado ? QFont::DemiBold : QFont::Normal));
        p->setPen(estiloqto::primario());
        // The upper half, 2 px taller, holds the name elided at the right and bold when ticked.
        // The rest holds the key, elided in the middle so both ends of a long key stay readable.
        const QRect arriba(textos.left(), textos.top(), textos.width(), textos.height() / 2 + 2);
        p->drawText(arriba, Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, arriba.width()));
        p->setFont(estiloqto::fuente(9));
        p->setPen(estiloqto::secundario());
        const QRect abajo(textos.left(), arriba.bottom(), textos.width(), textos.bottom() - arriba.bottom());
        p->drawText(abajo, Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(index.data(kRolClave).toString(), Qt::ElideMiddle, abajo.width()));
        p->setFont(fCuenta);
        p->setPen(estiloqto::terciario());
        // The count is drawn right-aligned across the whole inset row, in the space the text
        // column's width leaves clear.
        p->drawText(r, Qt::AlignRight | Qt::AlignVCenter, cuenta);
        p->restore();
    }
};

// Fills the area below the top bar when no parameters were passed, and lists when properties are
// detected.
QWidget* estadoVacio()
{
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(32, 0, 32, 0);
    col->setSpacing(10);
    col->addStretch();
    auto* icono = new QLabel;
    icono->setPixmap(platform::symbolPixmap(QStringLiteral("doc.text.magnifyingglass"), 48, estiloqto::secundario()));
    icono->setAlignment(Qt::AlignCenter);
    col->addWidget(icono);
    auto* titulo = estiloqto::etiqueta(QStringLiteral("Sin propiedades IFC disponibles"), estiloqto::fuente(13, QFont::DemiBold),
                            estiloqto::primario());
    titulo->setAlignment(Qt::AlignCenter);
    col->addWidget(titulo);
    auto* ayuda = estiloqto::etiqueta(QStringLiteral("<b>Las propiedades IFC se detectan cuando:</b><br>"
                                          "• El archivo IFC contiene Psets (Property Sets).<br>"
                                          "• Los nombres de los elementos en el visor 3D coinciden<br>"
                                          "&nbsp;&nbsp;con los nombres en el archivo IFC original.<br>"
                                          "• El archivo fue cargado con la opción de vinculación IFC."),
                           estiloqto::fuente(11), estiloqto::secundario());
    ayuda->setObjectName(QStringLiteral("ayudaSinPropiedades"));
    ayuda->setTextFormat(Qt::RichText);
    ayuda->setAlignment(Qt::AlignCenter);
    col->addWidget(ayuda);
    col->addStretch();
    return w;
}

}  // namespace

SheetParametrosIFC::SheetParametrosIFC(std::vector<ParamDisponible> disponibles, const QStringList& seleccionados,
                                       QWidget* parent)
    : QDialog(parent), disponibles_(std::move(disponibles)), selLocal_(seleccionados.begin(), seleccionados.end())
{
    setObjectName(QStringLiteral("sheetParametrosIFC"));
    setWindowTitle(QStringLiteral("Parámetros IFC detectados"));
    setFixedSize(560, 580);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // Top bar: title and count, then the two buttons.
    platform::SheetButtonRow botones = platform::makeSheetButtonRow(this, QString());
    aplicar_ = botones.confirm;
    aplicar_->setObjectName(QStringLiteral("botonAplicar"));
    botones.cancel->setObjectName(QStringLiteral("botonCancelar"));
    auto* titulos = new QWidget;
    auto* colTitulos = new QVBoxLayout(titulos);
    colTitulos->setContentsMargins(0, 0, 0, 0);
    colTitulos->setSpacing(2);
    colTitulos->addWidget(estiloqto::etiqueta(QStringLiteral("Parámetros IFC detectados"), estiloqto::fuente(13, QFont::DemiBold),
                                   estiloqto::primario()));
    // Distinct property sets are counted through a set: five parameters across two Psets read "5
    // parámetros en 2 Psets".
    QSet<QString> psets;
    for (const ParamDisponible& p : disponibles_)
        psets.insert(p.pset);
    const QString resumen = disponibles_.empty()
                                ? QStringLiteral("No se encontraron propiedades IFC en los modelos cargados.")
                                : QStringLiteral("%1 parámetros en %2 Psets").arg(disponibles_.size()).arg(psets.size());
    auto* textoResumen = estiloqto::etiqueta(resumen, estiloqto::fuente(10), estiloqto::secundario());
    textoResumen->setObjectName(QStringLiteral("resumenParametros"));
    colTitulos->addWidget(textoResumen);
    botones.layout->insertWidget(0, titulos);
    botones.layout->setContentsMargins(20, 14, 20, 14);
    col->addLayout(botones.layout);
    col->addWidget(divisor());
    connect(botones.cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The keys are emitted before accept() closes the sheet, so a receiver gets them while the
    // sheet is still open.
    connect(aplicar_, &QPushButton::clicked, this, [this] {
        emit aplicado(resultado());
        accept();
    });

    // Returns before the search, selection row and list exist, leaving their pointers null.
    // refrescar still runs, so Aplicar shows the count of the keys passed in.
    if (disponibles_.empty()) {
        col->addWidget(estadoVacio(), 1);
        refrescar();
        return;
    }

    // Search row.
    auto* filaBusqueda = new QWidget;
    filaBusqueda->setAutoFillBackground(true);
    QPalette pb = filaBusqueda->palette();
    pb.setColor(QPalette::Window, estiloqto::fondoControl());
    filaBusqueda->setPalette(pb);
    auto* hb = new QHBoxLayout(filaBusqueda);
    hb->setContentsMargins(16, 8, 16, 8);
    auto* lupa = new QLabel;
    lupa->setPixmap(platform::symbolPixmap(QStringLiteral("magnifyingglass"), 14, estiloqto::secundario()));
    hb->addWidget(lupa);
    campoBusqueda_ = new QLineEdit;
    campoBusqueda_->setObjectName(QStringLiteral("campoBusqueda"));
    campoBusqueda_->setPlaceholderText(QStringLiteral("Buscar parámetro o Pset…"));
    campoBusqueda_->setAccessibleName(QStringLiteral("Buscar parámetro o Pset"));
    campoBusqueda_->setFrame(false);
    hb->addWidget(campoBusqueda_, 1);
    limpiarBusqueda_ = new QToolButton;
    limpiarBusqueda_->setObjectName(QStringLiteral("limpiarBusqueda"));
    limpiarBusqueda_->setAutoRaise(true);
    limpiarBusqueda_->setIcon(platform::symbolIcon(QStringLiteral("xmark.circle.fill"), estiloqto::secundario()));
    limpiarBusqueda_->setAccessibleName(QStringLiteral("Borrar búsqueda"));
    limpiarBusqueda_->setToolTip(limpiarBusqueda_->accessibleName());
    hb->addWidget(limpiarBusqueda_);
    col->addWidget(filaBusqueda);
    col->addWidget(divisor());
    // Every keystroke rebuilds the model from scratch. The clear button empties the field, and its
    // textChanged then rebuilds the model too.
    connect(campoBusqueda_, &QLineEdit::textChanged, this, [this] { reconstruirLista(); });
    connect(limpiarBusqueda_, &QToolButton::clicked, campoBusqueda_, &QLineEdit::clear);

    // Selection row.
    auto* filaSeleccion = new QHBoxLayout;
    filaSeleccion->setContentsMargins(16, 6, 16, 6);
    filaSeleccion->setSpacing(12);
    auto* todos = estiloqto::botonPlano(QStringLiteral("Seleccionar todos"));
    todos->setObjectName(QStringLiteral("seleccionarTodos"));
    auto* ninguno = estiloqto::botonPlano(QStringLiteral("Deseleccionar todos"));
    ninguno->setObjectName(QStringLiteral("deseleccionarTodos"));
    cuentaSeleccion_ = estiloqto::etiqueta(QString(), estiloqto::fuente(10), estiloqto::secundario());
    cuentaSeleccion_->setObjectName(QStringLiteral("cuentaSeleccion"));
    filaSeleccion->addWidget(todos);
    filaSeleccion->addWidget(ninguno);
    filaSeleccion->addStretch();
    filaSeleccion->addWidget(cuentaSeleccion_);
    col->addLayout(filaSeleccion);
    col->addWidget(divisor());
    connect(todos, &QToolButton::clicked, this, &SheetParametrosIFC::seleccionarTodos);
    connect(ninguno, &QToolButton::clicked, this, &SheetParametrosIFC::deseleccionarTodos);

    // The list, or the no-results text.
    contenido_ = new QStackedWidget;
    modelo_ = new QStandardItemModel(this);
    // CheckList gets the heading and tick roles. Its alternarPedido carries a row number, which is
    // looked up in the model and toggled by key.
    lista_ = new platform::CheckList(kRolEsSeccion, kRolMarcado);
    lista_->setObjectName(QStringLiteral("listaParametros"));
    lista_->setAccessibleName(QStringLiteral("Parámetros IFC detectados"));
    lista_->setModel(modelo_);
    lista_->setItemDelegate(new DelegadoParametro(lista_));
    lista_->setSelectionMode(QAbstractItemView::NoSelection);
    lista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista_->setFrameShape(QFrame::NoFrame);
    lista_->setUniformItemSizes(false);
    // A click on a heading does nothing; a click on a parameter row toggles its key.
    connect(lista_, &QListView::clicked, this, [this](const QModelIndex& i) {
        if (!i.data(kRolEsSeccion).toBool())
            alternar(i.data(kRolClave).toString());
    });
    connect(lista_, &platform::CheckList::alternarPedido, this,
            [this](int fila) { alternar(modelo_->item(fila)->data(kRolClave).toString()); });
    auto* vacio = new QWidget;
    auto* colVacio = new QVBoxLayout(vacio);
    colVacio->addStretch();
    auto* lupaGrande = new QLabel;
    lupaGrande->setPixmap(platform::symbolPixmap(QStringLiteral("magnifyingglass"), 28, estiloqto::secundario()));
    lupaGrande->setAlignment(Qt::AlignCenter);
    colVacio->addWidget(lupaGrande);
    sinResultados_ = estiloqto::etiqueta(QString(), estiloqto::fuente(11), estiloqto::secundario());
    sinResultados_->setObjectName(QStringLiteral("sinResultados"));
    sinResultados_->setAlignment(Qt::AlignCenter);
    colVacio->addWidget(sinResultados_);
    colVacio->addStretch();
    // The list goes in at index 0 and the no-results page at 1. reconstruirLista picks that page
    // by widget(1), so this order must hold.
    contenido_->addWidget(lista_);
    contenido_->addWidget(vacio);
    col->addWidget(contenido_, 1);

    reconstruirLista();
}

QString SheetParametrosIFC::busqueda() const
{
    // Empty when the sheet was built with no parameters and so has no search field.
    return campoBusqueda_ ? campoBusqueda_->text() : QString();
}

void SheetParametrosIFC::setBusqueda(const QString& texto)
{
    if (campoBusqueda_)
        campoBusqueda_->setText(texto);
}

void SheetParametrosIFC::alternar(const QString& clave)
{
    // remove returns false when the key was not ticked, and the key is then added. So a first tap
    // ticks an unticked key and a second tap unticks it.
    if (!selLocal_.remove(clave))
        selLocal_.insert(clave);
    refrescar();
}

void SheetParametrosIFC::seleccionarTodos()
{
    // Acts only on the parameters that pass the current search, through the same call
    // reconstruirLista uses, so ticks on keys the search hides are left alone.
    for (const ParamDisponible& p : filtrarParametros(disponibles_, busqueda()))
        selLocal_.insert(p.clave);
    refrescar();
}

void SheetParametrosIFC::deseleccionarTodos()
{
    // Same filtered set as seleccionarTodos: keys the search hides keep their ticks.
    for (const ParamDisponible& p : filtrarParametros(disponibles_, busqueda()))
        selLocal_.remove(p.clave);
    refrescar();
}

QStringList SheetParametrosIFC::clavesVisibles() const
{
    QStringList claves;
    // Empty when there is no model or while the no-results page is shown. Otherwise it gives the
    // parameter rows in model order, with headings skipped.
    if (!modelo_ || contenido_->currentWidget() != lista_)
        return claves;
    for (int r = 0; r < modelo_->rowCount(); ++r)
        if (!modelo_->item(r)->data(kRolEsSeccion).toBool())
            claves.append(modelo_->item(r)->data(kRolClave).toString());
    return claves;
}

QStringList SheetParametrosIFC::resultado() const
{
    // Built from disponibles_ and selLocal_; the search plays no part, so ticked keys the search
    // hides are included too.
    return aplicarSeleccion(disponibles_, selLocal_);
}

void SheetParametrosIFC::reconstruirLista()
{
    const QString texto = busqueda();
    // Filters, then groups by property set. An empty result leaves secciones empty, which switches
    // to the no-results page below.
    const std::vector<SeccionPset> secciones = agruparPorPset(filtrarParametros(disponibles_, texto));
    // clear() drops every item, and with it the tick marks the previous refrescar wrote; the call
    // at the end restores them.
    modelo_->clear();
    for (const SeccionPset& s : secciones) {
        auto* cabecera = new QStandardItem(s.pset);
        cabecera->setData(true, kRolEsSeccion);
        modelo_->appendRow(cabecera);
        for (const ParamDisponible& p : s.entradas) {
            auto* fila = new QStandardItem(p.nombre);
            fila->setData(p.clave, kRolClave);
            fila->setData(qlonglong(p.cuenta), kRolCuenta);
            // Screen readers get the key followed by ", " and the count text.
            fila->setData(p.clave + QStringLiteral(", ") + textoCuenta(p.cuenta), Qt::AccessibleDescriptionRole);
            fila->setData(false, kRolEsSeccion);
            modelo_->appendRow(fila);
        }
    }
    limpiarBusqueda_->setVisible(!texto.isEmpty());
    // The no-results text is rewritten on every rebuild, whether it is shown or not, and quotes
    // the search as typed.
    sinResultados_->setText(QStringLiteral("Sin resultados para \"") + texto + QStringLiteral("\""));
    contenido_->setCurrentWidget(secciones.empty() ? contenido_->widget(1) : lista_);
    refrescar();
}

void SheetParametrosIFC::refrescar()
{
    // Both counts are the size of the whole selection, including keys the search hides, so they
    // can differ from the rows ticked on screen.
    aplicar_->setText(QStringLiteral("Aplicar (%1)").arg(selLocal_.size()));
    // cuentaSeleccion_ and modelo_ are null in the empty state, and this method runs in that state
    // too.
    if (cuentaSeleccion_)
        cuentaSeleccion_->setText(QStringLiteral("%1 seleccionados").arg(selLocal_.size()));
    if (!modelo_)
        return;
    for (int r = 0; r < modelo_->rowCount(); ++r) {
        QStandardItem* it = modelo_->item(r);
        if (!it->data(kRolEsSeccion).toBool())
            it->setData(selLocal_.contains(it->data(kRolClave).toString()), kRolMarcado);
    }
}

}  // namespace quelva
