/*
 * A modal dialog that edits one AWP package: every control writes straight into paquete_ and then
 * calls refrescar, which reads the package and the store's config back into the controls. Handlers
 * whose signals a programmatic set would re-fire are guarded with signal blockers. The store's
 * configChanged signal runs the same refresh, since parent candidates, saved status and aggregated
 * totals come from the config. The form on the left and PanelElementos on the right work on the
 * same package. Guardar and Eliminar pass a copy of it to store_.modificar and close with accept,
 * while Cancelar rejects.
 */
#include "timeline/editor/ui/EditorPaqueteView.h"

#include "timeline/HojasTimeLiner.h"
#include "timeline/Moneda.h"
#include "timeline/TimeLinerStore.h"
#include "timeline/editor/EtiquetaValor.h"
#include "timeline/editor/FigurasEditor.h"
#include "timeline/editor/GuardarPaquete.h"
#include "timeline/editor/ReglasPaquete.h"
#include "timeline/editor/ui/CampoNumerico.h"
#include "timeline/editor/ui/PanelElementos.h"
#include "timeline/ui/EstiloTimeLiner.h"

#include "platform/ControlLabel.h"
#include "platform/NumberFormat.h"
#include "platform/Symbols.h"
#include "platform/UserDate.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>

namespace quelva {

namespace {

using platform::SystemColor;

// HexArgb keeps the alpha channel, which the tinted box backgrounds below depend on.
QString css(const QColor& c) { return c.name(QColor::HexArgb); }
QColor sistema(SystemColor c) { return estilo::sistema(c); }
// The system color with its alpha replaced; tinte(blue, 0.06) gives the faint blue fill of the
// planned-dates box.
QColor tinte(SystemColor c, double opacidad)
{
    QColor r = sistema(c);
    r.setAlphaF(float(opacidad));
    return r;
}

// A label in the given size, or in the sheet's own font when the size is 0.
QLabel* etiqueta(const QString& texto, QWidget* padre, double puntos = 0, QFont::Weight peso = QFont::Normal,
                 const QColor& color = QColor())
{
    auto* l = new QLabel(texto, padre);
    if (puntos > 0)
        l->setFont(estilo::fuente(puntos, peso));
    if (color.isValid())
        l->setStyleSheet(QStringLiteral("color: %1;").arg(css(color)));
    return l;
}

// The pixmap is requested two units larger than asked, so simbolo(..., 10, ...) draws at 12.
QLabel* simbolo(const QString& nombre, int puntos, const QColor& color, QWidget* padre)
{
    auto* l = new QLabel(padre);
    l->setPixmap(platform::symbolPixmap(nombre, puntos + 2, color));
    return l;
}

// A rounded box filled with a tint; the name keeps the rule off its children.
QFrame* caja(const QString& nombre, const QColor& fondo, int radio, QWidget* padre)
{
    auto* f = new QFrame(padre);
    f->setObjectName(nombre);
    f->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: %3px; }").arg(nombre, css(fondo)).arg(radio));
    return f;
}

QFrame* divisor(QWidget* padre)
{
    auto* l = new QFrame(padre);
    l->setFrameShape(QFrame::HLine);
    l->setFixedHeight(1);
    l->setStyleSheet(QStringLiteral("background: rgba(255,255,255,30); border: none;"));
    return l;
}

// The row is added to dentro only when dentro is a box layout; called with no layout, the caller
// must place it itself, as fila(0) followed by setLayout does.
QHBoxLayout* fila(int espacio, QLayout* dentro = nullptr)
{
    auto* h = new QHBoxLayout;
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(espacio);
    if (auto* v = qobject_cast<QBoxLayout*>(dentro))
        v->addLayout(h);
    return h;
}

// Date-only picker in the user's short style, with a four-digit year so typing is unambiguous.
QDateEdit* selectorFecha(const QString& nombre, QWidget* padre)
{
    auto* d = new QDateEdit(padre);
    d->setObjectName(nombre);
    d->setCalendarPopup(true);
    QString formato = QLocale(platform::userLocaleName()).dateFormat(QLocale::ShortFormat);
    // A short format such as "M/d/yy" becomes "M/d/yyyy"; one that already has "yyyy" is left
    // alone.
    if (!formato.contains(QStringLiteral("yyyy")))
        formato.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    d->setDisplayFormat(formato);
    // These bounds are only the starting range: mostrarDia resets the minimum on every display.
    d->setMinimumDate(QDate(100, 1, 1));
    d->setMaximumDate(QDate(9999, 12, 31));
    return d;
}

// The blocker keeps a displayed day from firing dateChanged, which would write it back through
// cambiarDia. The day is taken in local time. For an end picker with minimo 10 March and a stored
// end of 8 March, the minimum drops to 8 March and 8 March is shown.
void mostrarDia(QDateEdit* d, const QDateTime& instante, const QDate& minimo)
{
    const QSignalBlocker bloqueo(d);
    const QDate dia = instante.toLocalTime().date();
    // The stored day is shown as it is, even before the bound (the warning tells).
    d->setMinimumDate(std::min(minimo, dia));
    d->setDate(dia);
}

// The value label is returned through the reference so the caller can fill it later; caption and
// value fonts come from etiquetaValor at 9 points with an empty value.
QWidget* cajaValor(const QString& titulo, QLabel*& valor, QWidget* padre)
{
    auto* f = caja(QStringLiteral("cajaValor"), QColor::fromRgbF(0.18f, 0.18f, 0.18f), 5, padre);
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(6, 6, 6, 6);
    v->setSpacing(2);
    const EtiquetaValor ev = etiquetaValor(titulo, QString(), 9);
    auto* e = new QLabel(ev.etiqueta.texto, f);
    e->setFont(estilo::fuente(ev.etiqueta.puntos, ev.etiqueta.peso));
    e->setStyleSheet(QStringLiteral("color: %1;").arg(css(estilo::terciario())));
    valor = new QLabel(f);
    valor->setFont(estilo::fuente(ev.valor.puntos, ev.valor.peso));
    v->addWidget(e);
    v->addWidget(valor);
    return f;
}

// A caption over its control: the form column is narrow, so pairs stack instead of running on.
QVBoxLayout* rotulado(const QString& texto, QWidget* control, QWidget* padre)
{
    auto* v = new QVBoxLayout;
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(3);
    auto* rotulo = etiqueta(texto, padre, 10, QFont::Normal, estilo::secundario());
    platform::labelControl(*rotulo, *control);
    v->addWidget(rotulo);
    v->addWidget(control);
    return v;
}

// One segment button: the level it selects, its caption and its symbol name.
struct Nivel {
    NivelAWP nivel;
    const char* texto;
    const char* simbolo;
};
// The array index is the button id in niveles_, which idClicked and refrescar map back to a level.
constexpr Nivel nivelesSegmento[] = {
    {NivelAWP::cwa, "CWA", "map"},
    {NivelAWP::cwp, "CWP", "folder.fill"},
    {NivelAWP::iwp, "IWP", "wrench.and.screwdriver.fill"},
    {NivelAWP::pwp, "PWP", "list.clipboard.fill"},
};

}  // namespace

// Builds the header, a splitter holding the scrolling form and the elements panel, and the footer,
// then runs refrescar once so every control starts from the package.
EditorPaqueteView::EditorPaqueteView(PaqueteAWP& paquete, TimeLinerStore& store,
                                     const PropiedadesPorEspecialidad& propiedadesIFC, QWidget* parent)
    : QDialog(parent), paquete_(paquete), store_(store)
{
    setObjectName(QStringLiteral("editorPaquete"));
    setWindowTitle(QStringLiteral("Paquete AWP"));
    setFixedSize(780, 560);
    setModal(true);

    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);

    auto* cabecera = new QWidget(this);
    auto* filaCabecera = new QHBoxLayout(cabecera);
    filaCabecera->setContentsMargins(16, 16, 16, 16);
    titulo_ = etiqueta(QString(), cabecera, 13, QFont::DemiBold);
    titulo_->setObjectName(QStringLiteral("tituloEditor"));
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), cabecera);
    cancelar->setObjectName(QStringLiteral("cancelar"));
    cancelar->setFlat(true);
    cancelar->setAutoDefault(false);
    cancelar->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 2px 6px; }")
                                .arg(css(estilo::secundario())));
    filaCabecera->addWidget(titulo_);
    filaCabecera->addStretch(1);
    filaCabecera->addWidget(cancelar);
    capa->addWidget(cabecera);
    capa->addWidget(divisor(this));

    division_ = new QSplitter(Qt::Horizontal, this);
    division_->setChildrenCollapsible(false);
    auto* desplazable = new QScrollArea(division_);
    desplazable->setObjectName(QStringLiteral("formulario"));
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    desplazable->setMinimumWidth(280);
    desplazable->setMaximumWidth(320);
    desplazable->setWidget(construirFormulario());
    // The panel gets refrescar as its callback, so changes it makes to the package also update the
    // form and the footer.
    panel_ = new PanelElementos(paquete_, propiedadesIFC, [this] { refrescar(); }, division_);
    division_->addWidget(desplazable);
    division_->addWidget(panel_);
    division_->setStretchFactor(1, 1);
    // The two sizes add up to the dialog's fixed width of 780; the form side is capped at 320 by
    // its scroll area.
    division_->setSizes({320, 460});
    capa->addWidget(division_, 1);
    capa->addWidget(divisor(this));
    capa->addWidget(construirPie());

    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Saves or deletions made elsewhere change the parent candidates, the saved state and the
    // totals, so the whole view refreshes on every config change.
    connect(&store_, &TimeLinerStore::configChanged, this, &EditorPaqueteView::refrescar);
    refrescar();
}

QWidget* EditorPaqueteView::construirFormulario()
{
    auto* formulario = new QWidget;
    auto* v = new QVBoxLayout(formulario);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(14);

    // Level.
    auto* segmentos = new QWidget(formulario);
    auto* capaSegmentos = fila(0);
    segmentos->setLayout(capaSegmentos);
    segmentos->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid rgba(255,255,255,45); background: rgba(255,255,255,16); "
                       "padding: 2px 4px; } QToolButton:checked { background: %1; color: white; }")
            .arg(css(sistema(SystemColor::blue))));
    niveles_ = new QButtonGroup(this);
    niveles_->setExclusive(true);
    // The loop covers the four entries of nivelesSegmento, and each button's id is its index
    // there.
    for (int i = 0; i < 4; ++i) {
        const Nivel& n = nivelesSegmento[i];
        auto* b = new QToolButton(segmentos);
        b->setObjectName(QStringLiteral("nivel") + QLatin1String(n.texto));
        b->setText(QLatin1String(n.texto));
        b->setIcon(platform::symbolIcon(QLatin1String(n.simbolo)));
        b->setIconSize(QSize(12, 12));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setCheckable(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setMinimumWidth(0);
        niveles_->addButton(b, i);
        capaSegmentos->addWidget(b);
    }
    v->addLayout(rotulado(QStringLiteral("Nivel:"), segmentos, formulario));
    // Switching level refreshes everything: the cost page changes between own values and totals,
    // and the parent list is rebuilt from the new candidates.
    connect(niveles_, &QButtonGroup::idClicked, this, [this](int id) {
        paquete_.nivel = nivelesSegmento[id].nivel;  // the parent and every other field stay
        refrescar();
    });

    // Code and name, stored as typed.
    auto* filaTextos = fila(10, v);
    // Both fields are seeded once here; refrescar later rewrites only the code, and only when it
    // differs from the package.
    codigo_ = new QLineEdit(paquete_.codigo, formulario);
    codigo_->setObjectName(QStringLiteral("codigo"));
    codigo_->setPlaceholderText(QStringLiteral("IWP-001"));
    nombre_ = new QLineEdit(paquete_.nombre, formulario);
    nombre_->setObjectName(QStringLiteral("nombre"));
    nombre_->setPlaceholderText(QStringLiteral("Descripción"));
    codigo_->setMinimumWidth(0);
    nombre_->setMinimumWidth(0);
    // A stored name longer than the field reads from its beginning.
    nombre_->setCursorPosition(0);
    filaTextos->addLayout(rotulado(QStringLiteral("Código:"), codigo_, formulario), 2);
    filaTextos->addLayout(rotulado(QStringLiteral("Nombre:"), nombre_, formulario), 3);
    // Code edits refresh because the title, the validation error and Guardar's enabled state are
    // recomputed from it; name edits only store the text.
    connect(codigo_, &QLineEdit::textEdited, this, [this](const QString& t) {
        paquete_.codigo = t;
        refrescar();
    });
    connect(nombre_, &QLineEdit::textEdited, this, [this](const QString& t) { paquete_.nombre = t; });

    // Parent, only while some stored package could be one.
    filaPadre_ = new QWidget(formulario);
    auto* capaPadre = fila(8);
    filaPadre_->setLayout(capaPadre);
    auto* rotuloPadre = etiqueta(QStringLiteral("Paquete padre:"), filaPadre_);
    capaPadre->addWidget(rotuloPadre);
    padre_ = new QComboBox(filaPadre_);
    padre_->setObjectName(QStringLiteral("padre"));
    platform::labelControl(*rotuloPadre, *padre_);
    padre_->setMinimumContentsLength(6);
    padre_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    capaPadre->addWidget(padre_, 1);
    v->addWidget(filaPadre_);
    // Entry 0 is "Sin padre" and clears the parent; entry i maps to codigosPadre_[i - 1], so the
    // second listed code is entry 2.
    connect(padre_, &QComboBox::activated, this, [this](int i) {
        if (i <= 0)
            paquete_.parentCodigo.reset();
        else
            paquete_.parentCodigo = codigosPadre_[i - 1];
        refrescar();
    });

    v->addWidget(construirFechas());

    // Progress in hundredths.
    auto* filaAvance = fila(8, v);
    avance_ = etiqueta(QString(), formulario);
    avance_->setObjectName(QStringLiteral("avance"));
    // Sized for the widest caption, "Avance: 100%", so the slider does not shift as the percentage
    // changes.
    avance_->setMinimumWidth(QFontMetrics(avance_->font()).horizontalAdvance(QStringLiteral("Avance: 100%")));
    deslizador_ = new QSlider(Qt::Horizontal, formulario);
    deslizador_->setObjectName(QStringLiteral("deslizadorAvance"));
    deslizador_->setRange(0, 100);
    // The caption beside it shows the value too ("Avance: 45%"): the name is the caption's word.
    avance_->setBuddy(deslizador_);
    deslizador_->setAccessibleName(QStringLiteral("Avance"));
    filaAvance->addWidget(avance_);
    filaAvance->addWidget(deslizador_, 1);
    // Hundredths become a fraction: 45 stores progreso 0.45. refrescar blocks this signal when it
    // moves the slider back.
    connect(deslizador_, &QSlider::valueChanged, this, [this](int centesimas) {
        paquete_.progreso = centesimas / 100.0;
        refrescar();
    });

    v->addWidget(construirCostos());

    auto* filaColor = fila(8, v);
    auto* rotuloColor = etiqueta(QStringLiteral("Color:"), formulario);
    filaColor->addWidget(rotuloColor);
    // The swatches write colorIdx in the package directly and call refrescar after each pick.
    muestras_ = new MuestrasColor(paquete_.colorIdx, [this] { refrescar(); }, formulario);
    platform::labelControl(*rotuloColor, *muestras_);
    filaColor->addWidget(muestras_);
    filaColor->addStretch(1);
    v->addStretch(1);
    return formulario;
}

QWidget* EditorPaqueteView::construirFechas()
{
    auto* contenedor = new QWidget;
    auto* v = new QVBoxLayout(contenedor);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(14);

    // Planned dates.
    auto* programadas = caja(QStringLiteral("fechasProgramadas"), tinte(SystemColor::blue, 0.06), 6, contenedor);
    auto* vp = new QVBoxLayout(programadas);
    vp->setContentsMargins(8, 8, 8, 8);
    vp->setSpacing(6);
    auto* cab = fila(4, vp);
    cab->addWidget(simbolo(QStringLiteral("calendar"), 10, sistema(SystemColor::blue), programadas));
    cab->addWidget(etiqueta(QStringLiteral("Fechas Programadas"), programadas, 11, QFont::DemiBold, estilo::secundario()));
    cab->addStretch(1);
    auto* filaFechas = fila(10, vp);
    inicio_ = selectorFecha(QStringLiteral("inicio"), programadas);
    fin_ = selectorFecha(QStringLiteral("fin"), programadas);
    filaFechas->addLayout(rotulado(QStringLiteral("Inicio:"), inicio_, programadas), 1);
    filaFechas->addLayout(rotulado(QStringLiteral("Fin:"), fin_, programadas), 1);
    // Each date edit passes the stored instant and the new day to cambiarDia, then refreshes;
    // refrescar's own sets happen under mostrarDia's blocker, so they do not come through here.
    connect(inicio_, &QDateEdit::dateChanged, this, [this](QDate d) {
        paquete_.fechaInicio = cambiarDia(paquete_.fechaInicio, d);
        refrescar();
    });
    connect(fin_, &QDateEdit::dateChanged, this, [this](QDate d) {
        paquete_.fechaFin = cambiarDia(paquete_.fechaFin, d);
        refrescar();
    });
    v->addWidget(programadas);

    // The warning between the boxes.
    aviso_ = caja(QStringLiteral("avisoFechas"), tinte(SystemColor::yellow, 0.12), 6, contenedor);
    auto* ha = new QHBoxLayout(aviso_);
    ha->setContentsMargins(8, 8, 8, 8);
    ha->setSpacing(6);
    ha->addWidget(simbolo(QStringLiteral("exclamationmark.triangle.fill"), 11, sistema(SystemColor::yellow), aviso_), 0,
                  Qt::AlignTop);
    textoAviso_ = etiqueta(QString(), aviso_, 11, QFont::Normal, sistema(SystemColor::yellow));
    textoAviso_->setObjectName(QStringLiteral("textoAviso"));
    textoAviso_->setWordWrap(true);
    ha->addWidget(textoAviso_, 1);
    v->addWidget(aviso_);

    // Real dates, optional.
    auto* reales = caja(QStringLiteral("fechasReales"), tinte(SystemColor::green, 0.06), 6, contenedor);
    auto* vr = new QVBoxLayout(reales);
    vr->setContentsMargins(8, 8, 8, 8);
    vr->setSpacing(6);
    auto* cabR = fila(4, vr);
    cabR->addWidget(simbolo(QStringLiteral("calendar.badge.checkmark"), 10, sistema(SystemColor::green), reales));
    cabR->addWidget(etiqueta(QStringLiteral("Fechas Reales"), reales, 11, QFont::DemiBold, estilo::secundario()));
    cabR->addStretch(1);
    auto* opcional = etiqueta(QStringLiteral("Opcional — registra cuándo ocurrió realmente"), reales, 9,
                              QFont::Normal, estilo::terciario());
    opcional->setWordWrap(true);
    vr->addWidget(opcional);
    // One column over the other: side by side they do not fit the form's width.
    auto* columnas = new QVBoxLayout;
    columnas->setSpacing(8);
    vr->addLayout(columnas);

    // Builds one real-date column. real and planificada are member pointers, so the same code
    // serves the real start against the planned start and the real end against the planned end.
    // refrescarFechas later shows either the register button or the picker with its remove button.
    const auto columna = [&](ColumnaReal& c, const QString& nombre, const QString& rotulo, const QString& registrar,
                             std::optional<QDateTime> PaqueteAWP::*real, QDateTime PaqueteAWP::*planificada) {
        auto* col = new QVBoxLayout;
        col->setSpacing(2);
        auto* titulo = etiqueta(rotulo, reales, 10, QFont::Normal, estilo::secundario());
        col->addWidget(titulo);
        c.registrar = new QPushButton(registrar, reales);
        c.registrar->setObjectName(QStringLiteral("registrar") + nombre);
        c.registrar->setFont(estilo::fuente(10));
        c.registrar->setAutoDefault(false);
        // Children of the box, as the caption is: a caption labels only a control of its own parent.
        c.fecha = selectorFecha(QStringLiteral("fecha") + nombre, reales);
        platform::labelControl(*titulo, *c.fecha);
        c.insignia = etiqueta(QString(), reales, 9);
        c.insignia->setObjectName(QStringLiteral("insignia") + nombre);
        auto* quitar = c.quitar = new QToolButton(reales);
        quitar->setObjectName(QStringLiteral("quitar") + nombre);
        quitar->setAutoRaise(true);
        quitar->setIcon(platform::symbolIcon(QStringLiteral("xmark.circle.fill"), estilo::secundario()));
        // Built from the picker's accessible name, read after labelControl has run, in lower case,
        // and reused as the tooltip.
        quitar->setAccessibleName(QStringLiteral("Quitar ") + c.fecha->accessibleName().toLower());
        quitar->setToolTip(quitar->accessibleName());
        col->addWidget(c.registrar, 0, Qt::AlignLeft);
        auto* g = fila(4, col);
        g->addWidget(c.fecha);
        g->addWidget(c.insignia);
        g->addWidget(quitar);
        g->addStretch(1);
        // Recording a real date copies the whole planned instant, time included, into the optional
        // field.
        connect(c.registrar, &QPushButton::clicked, this, [this, real, planificada] {
            paquete_.*real = paquete_.*planificada;  // the planned instant, not today
            refrescar();
        });
        connect(quitar, &QToolButton::clicked, this, [this, real] {
            (paquete_.*real).reset();
            refrescar();
        });
        // A real date is changed only while one is recorded; with none the handler only refreshes.
        connect(c.fecha, &QDateEdit::dateChanged, this, [this, real](QDate d) {
            if (paquete_.*real)
                paquete_.*real = cambiarDia(*(paquete_.*real), d);
            refrescar();
        });
        return col;
    };
    columnas->addLayout(columna(inicioReal_, QStringLiteral("InicioReal"), QStringLiteral("Inicio real:"),
                                QStringLiteral("Registrar inicio real"), &PaqueteAWP::fechaInicioReal,
                                &PaqueteAWP::fechaInicio));
    columnas->addLayout(columna(finReal_, QStringLiteral("FinReal"), QStringLiteral("Fin real:"),
                                QStringLiteral("Registrar fin real"), &PaqueteAWP::fechaFinReal, &PaqueteAWP::fechaFin));
    v->addWidget(reales);
    return contenedor;
}

QWidget* EditorPaqueteView::construirCostos()
{
    costos_ = new QStackedWidget;

    // IWP and PWP: their own amounts and man-hours.
    propios_ = new QWidget(costos_);
    auto* v = new QVBoxLayout(propios_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(14);
    // Each field reads and writes one double member of the package through a member pointer, shows
    // 0 decimals with a "0" placeholder, and is kept in campos_ so refrescarCostos can resync them
    // all.
    const auto campo = [this](const QString& titulo, double PaqueteAWP::*miembro, bool vertical, QWidget* padre) {
        auto* c = new CampoNumerico(
            titulo, [this, miembro] { return paquete_.*miembro; },
            [this, miembro](double x) {
                paquete_.*miembro = x;
                refrescar();
            },
            QStringLiteral("0"), 0, vertical, padre);
        campos_.push_back(c);
        return c;
    };
    auto* dinero = new QVBoxLayout;
    dinero->setSpacing(6);
    v->addLayout(dinero);
    auto* presupuesto = campo(QStringLiteral("Presupuesto:"), &PaqueteAWP::presupuesto, false, propios_);
    auto* costo = campo(QStringLiteral("Costo real:"), &PaqueteAWP::costoReal, false, propios_);
    presupuesto->setObjectName(QStringLiteral("campoPresupuesto"));
    costo->setObjectName(QStringLiteral("campoCostoReal"));
    // Captions of one width, so both fields start at the same place.
    const int ancho = std::max(presupuesto->titulo()->sizeHint().width(), costo->titulo()->sizeHint().width());
    presupuesto->titulo()->setFixedWidth(ancho);
    costo->titulo()->setFixedWidth(ancho);
    dinero->addWidget(presupuesto);
    dinero->addWidget(costo);

    auto* cajaHH = caja(QStringLiteral("cajaHH"), tinte(SystemColor::orange, 0.07), 6, propios_);
    auto* vh = new QVBoxLayout(cajaHH);
    vh->setContentsMargins(8, 8, 8, 8);
    vh->setSpacing(4);
    auto* cab = fila(4, vh);
    cab->addWidget(simbolo(QStringLiteral("person.fill.clock"), 10, sistema(SystemColor::orange), cajaHH));
    cab->addWidget(etiqueta(QStringLiteral("Horas Hombre (HH)"), cajaHH, 11, QFont::DemiBold, estilo::secundario()));
    cab->addStretch(1);
    auto* horas = fila(10, vh);
    // Caption-over-field layout, so the two HH fields fit side by side inside the box.
    auto* hh = campo(QStringLiteral("HH Planificadas:"), &PaqueteAWP::hh, true, cajaHH);
    auto* hhReal = campo(QStringLiteral("HH Reales:"), &PaqueteAWP::hhReal, true, cajaHH);
    hh->setObjectName(QStringLiteral("campoHH"));
    hhReal->setObjectName(QStringLiteral("campoHHReal"));
    horas->addWidget(hh, 1);
    horas->addWidget(hhReal, 1);
    // Earned hours over the factor: side by side they are wider than the form.
    filaHH_ = new QWidget(cajaHH);
    auto* capaHH = new QVBoxLayout(filaHH_);
    capaHH->setContentsMargins(0, 2, 0, 0);
    capaHH->setSpacing(3);
    // Built without a parent layout; it is added to capaHH below, after the factor row is built.
    auto* ganadas = fila(3);
    ganadas->addWidget(simbolo(QStringLiteral("checkmark.circle"), 9, estilo::secundario(), filaHH_));
    hhGanadas_ = etiqueta(QString(), filaHH_, 9, QFont::Normal, estilo::secundario());
    hhGanadas_->setObjectName(QStringLiteral("hhGanadas"));
    ganadas->addWidget(hhGanadas_);
    auto* factor = fila(3);
    iconoFactor_ = new QLabel(filaHH_);
    factor_ = etiqueta(QString(), filaHH_, 9);
    factor_->setObjectName(QStringLiteral("factorProductividad"));
    factor->addWidget(iconoFactor_);
    factor->addWidget(factor_);
    ganadas->addStretch(1);
    factor->addStretch(1);
    capaHH->addLayout(ganadas);
    capaHH->addLayout(factor);
    vh->addWidget(filaHH_);
    v->addWidget(cajaHH);

    // CWA and CWP: totals of the IWPs below, read only.
    totales_ = caja(QStringLiteral("cajaTotales"), tinte(SystemColor::blue, 0.06), 6, costos_);
    auto* vt = new QVBoxLayout(totales_);
    vt->setContentsMargins(8, 8, 8, 8);
    vt->setSpacing(6);
    auto* cabT = fila(4, vt);
    cabT->addWidget(simbolo(QStringLiteral("sum"), 10, sistema(SystemColor::blue), totales_));
    cabeceraTotales_ = etiqueta(QString(), totales_, 11, QFont::DemiBold, estilo::secundario());
    cabeceraTotales_->setObjectName(QStringLiteral("cabeceraTotales"));
    cabT->addWidget(cabeceraTotales_);
    cabT->addStretch(1);
    auto* filaDinero = fila(10, vt);
    // cajaValor assigns totalPresupuesto_ and the other total labels through its reference
    // parameter, so their setObjectName calls must come after these lines.
    filaDinero->addWidget(cajaValor(QStringLiteral("Presupuesto"), totalPresupuesto_, totales_), 1);
    filaDinero->addWidget(cajaValor(QStringLiteral("Costo real"), totalCosto_, totales_), 1);
    totalPresupuesto_->setObjectName(QStringLiteral("totalPresupuesto"));
    totalCosto_->setObjectName(QStringLiteral("totalCostoReal"));
    filaTotalesHH_ = new QWidget(totales_);
    filaTotalesHH_->setObjectName(QStringLiteral("filaTotalesHH"));
    auto* capaTotalesHH = fila(10);
    filaTotalesHH_->setLayout(capaTotalesHH);
    capaTotalesHH->addWidget(cajaValor(QStringLiteral("HH Planif."), totalHH_, filaTotalesHH_), 1);
    capaTotalesHH->addWidget(cajaValor(QStringLiteral("HH Reales"), totalHHReal_, filaTotalesHH_), 1);
    totalHH_->setObjectName(QStringLiteral("totalHH"));
    totalHHReal_->setObjectName(QStringLiteral("totalHHReal"));
    vt->addWidget(filaTotalesHH_);
    vt->addWidget(etiqueta(QStringLiteral("Edita los valores en cada IWP/PWP hijo"), totales_, 9, QFont::Normal,
                           estilo::terciario()));

    // Page order does not matter: refrescarCostos chooses the page by widget, not by index.
    costos_->addWidget(propios_);
    costos_->addWidget(totales_);
    return costos_;
}

QWidget* EditorPaqueteView::construirPie()
{
    auto* pie = new QWidget(this);
    auto* h = new QHBoxLayout(pie);
    h->setContentsMargins(16, 16, 16, 16);
    h->setSpacing(10);
    eliminar_ = new QPushButton(QStringLiteral("Eliminar"), pie);
    eliminar_->setObjectName(QStringLiteral("eliminar"));
    eliminar_->setAutoDefault(false);
    eliminar_->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(css(sistema(SystemColor::red))));
    // Symbol and text together, shown by refrescar only while errorValidacion returns a message.
    error_ = new QWidget(pie);
    auto* he = fila(4);
    error_->setLayout(he);
    he->addWidget(simbolo(QStringLiteral("exclamationmark.triangle.fill"), 11, sistema(SystemColor::orange), error_));
    textoError_ = etiqueta(QString(), error_, 11, QFont::Normal, sistema(SystemColor::orange));
    textoError_->setObjectName(QStringLiteral("errorValidacion"));
    he->addWidget(textoError_);
    guardar_ = new QPushButton(QStringLiteral("Guardar"), pie);
    guardar_->setObjectName(QStringLiteral("guardar"));
    guardar_->setAutoDefault(false);
    // The disabled rule gives Guardar a muted look while puedeGuardar fails.
    guardar_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 5px; "
                                           "padding: 4px 14px; } QPushButton:disabled { background: %2; color: %3; }")
                                .arg(css(sistema(SystemColor::blue)), css(QColor(255, 255, 255, 40)),
                                     css(estilo::terciario())));
    h->addWidget(eliminar_);
    h->addStretch(1);
    h->addWidget(error_);
    h->addWidget(guardar_);
    connect(eliminar_, &QPushButton::clicked, this, &EditorPaqueteView::eliminar);
    connect(guardar_, &QPushButton::clicked, this, &EditorPaqueteView::guardar);
    return pie;
}

void EditorPaqueteView::guardar()
{
    // Repeats the check that already disables the button, so a call that bypasses the button
    // cannot save an invalid package either.
    if (!puedeGuardar(paquete_))
        return;
    // guardarPaquete works on a snapshot taken at the click, independent of anything that changes
    // paquete_ while the store applies it.
    const PaqueteAWP copia = paquete_;
    store_.modificar([&](TimeLinerConfig& c) { guardarPaquete(c, copia); });
    accept();
}

void EditorPaqueteView::eliminar()
{
    // Only a package that estaGuardado finds in the config can be deleted; refrescar also hides
    // the button otherwise.
    if (!estaGuardado(paquete_, store_.config()))
        return;
    const PaqueteAWP copia = paquete_;
    store_.modificar([&](TimeLinerConfig& c) { eliminarPaquete(c, copia); });
    accept();
}

// Pulls every control back from the package and the config. Each widget that writes back on change
// is set under a blocker, or only when it differs, so a refresh never feeds itself.
void EditorPaqueteView::refrescar()
{
    const TimeLinerConfig& config = store_.config();
    const bool guardado = estaGuardado(paquete_, config);
    titulo_->setText(guardado ? QStringLiteral("Editar: ") + paquete_.codigo : QStringLiteral("Nuevo Paquete AWP"));

    // The group is exclusive, so checking the matching button unchecks the previous one.
    for (int i = 0; i < 4; ++i)
        if (nivelesSegmento[i].nivel == paquete_.nivel)
            niveles_->button(i)->setChecked(true);
    // Rewriting only on a difference keeps the cursor in place while the user types, since
    // textEdited has already stored the same text.
    if (codigo_->text() != paquete_.codigo)
        codigo_->setText(paquete_.codigo);
    refrescarPadre();
    refrescarFechas();
    {
        const QSignalBlocker bloqueo(deslizador_);
        // Clamped and rounded: 0.456 shows as 46 and 1.3 as 100. The blocker keeps the set from
        // writing 1.0 back over a stored 1.3.
        deslizador_->setValue(int(std::lround(std::clamp(paquete_.progreso, 0.0, 1.0) * 100)));
    }
    avance_->setText(textoAvance(paquete_.progreso));
    refrescarCostos();
    muestras_->update();
    panel_->refrescar();

    // Eliminar is offered only for a package already in the config.
    eliminar_->setVisible(guardado);
    const std::optional<QString> error = errorValidacion(paquete_, config);
    error_->setVisible(error.has_value());
    textoError_->setText(error.value_or(QString()));
    guardar_->setEnabled(puedeGuardar(paquete_));
}

// Lists the candidate codes and hides the whole parent row when there are none.
void EditorPaqueteView::refrescarPadre()
{
    QStringList codigos;
    for (const PaqueteAWP* p : candidatosPadre(paquete_, store_.config()))
        codigos.append(p->codigo);
    filaPadre_->setVisible(!codigos.isEmpty());
    // The combo is rebuilt only when the candidate list changes, so a refresh with the same
    // candidates leaves its items untouched.
    if (codigos != codigosPadre_) {
        codigosPadre_ = codigos;
        const QSignalBlocker bloqueo(padre_);
        padre_->clear();
        padre_->addItem(QStringLiteral("Sin padre"));
        padre_->addItems(codigos);
    }
    // A parent no candidate carries (a level switched after choosing) selects no entry.
    const QSignalBlocker bloqueo(padre_);
    int indice = 0;
    if (paquete_.parentCodigo) {
        const qsizetype i = codigosPadre_.indexOf(*paquete_.parentCodigo);
        // With candidates ["CWA-1", "CWP-2"], parent "CWP-2" selects entry 2, a parent not in the
        // list gives -1, and no parent stays at 0, "Sin padre".
        indice = i >= 0 ? int(i) + 1 : -1;
    }
    padre_->setCurrentIndex(indice);
}

void EditorPaqueteView::refrescarFechas()
{
    mostrarDia(inicio_, paquete_.fechaInicio, QDate(100, 1, 1));
    // The end picker cannot go below the planned start day, unless the stored end is already
    // earlier.
    mostrarDia(fin_, paquete_.fechaFin, paquete_.fechaInicio.toLocalTime().date());

    // The warning box is shown only while advertenciaFechas has a message.
    const std::optional<QString> aviso = advertenciaFechas(paquete_, store_.config());
    aviso_->setVisible(aviso.has_value());
    textoAviso_->setText(aviso.value_or(QString()));

    // Shows either the register button or the picker with its remove button, and colors the badge
    // green when on time and red when not; with no desfase badge the badge stays hidden.
    const auto columna = [](ColumnaReal& c, const std::optional<QDateTime>& real, const QDate& minimo,
                            std::optional<int> desfase) {
        c.registrar->setVisible(!real);
        c.fecha->setVisible(real.has_value());
        c.quitar->setVisible(real.has_value());
        if (!real) {
            c.insignia->hide();
            return;
        }
        mostrarDia(c.fecha, *real, minimo);
        const std::optional<InsigniaDesfase> insignia = insigniaDesfase(desfase);
        c.insignia->setVisible(insignia.has_value());
        if (insignia) {
            c.insignia->setText(insignia->texto);
            c.insignia->setStyleSheet(QStringLiteral("color: %1;").arg(
                css(estilo::sistema(insignia->aTiempo ? SystemColor::green : SystemColor::red))));
        }
    };
    columna(inicioReal_, paquete_.fechaInicioReal, QDate(100, 1, 1), paquete_.desfaseInicioDias());
    // Real end's lower bound is the real start when one is recorded, otherwise the planned start.
    const QDate minimoFinReal = (paquete_.fechaInicioReal ? *paquete_.fechaInicioReal : paquete_.fechaInicio)
                                    .toLocalTime()
                                    .date();
    columna(finReal_, paquete_.fechaFinReal, minimoFinReal, paquete_.desfaseFinDias());
}

void EditorPaqueteView::refrescarCostos()
{
    // CWA and CWP show the read-only totals page; IWP and PWP show their own fields.
    const bool agrupa = paquete_.nivel == NivelAWP::cwa || paquete_.nivel == NivelAWP::cwp;
    costos_->setCurrentWidget(agrupa ? totales_ : propios_);
    // The stack takes the height of the page shown.
    propios_->setSizePolicy(QSizePolicy::Preferred, agrupa ? QSizePolicy::Ignored : QSizePolicy::Preferred);
    totales_->setSizePolicy(QSizePolicy::Preferred, agrupa ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    // Resizes the stack right away, after its height follows the page now shown.
    costos_->adjustSize();
    if (agrupa) {
        const TimeLinerConfig& config = store_.config();
        // The header counts the IWPs that alcanceIWP gathers under this package.
        const auto alcance = config.alcanceIWP(paquete_);
        cabeceraTotales_->setText(
            platform::qformat("Totales agregados de %lld IWP(s)", static_cast<long long>(alcance.size())));
        totalPresupuesto_->setText(formatoMoneda(config.presupuestoAgregado(paquete_), config.moneda));
        totalCosto_->setText(formatoMoneda(config.costoRealAgregado(paquete_), config.moneda));
        const double hh = config.hhAgregadas(paquete_);
        const double hhReal = config.hhRealesAgregadas(paquete_);
        // The HH totals row is hidden when both aggregates are zero.
        filaTotalesHH_->setVisible(hh > 0 || hhReal > 0);
        totalHH_->setText(platform::qformat("%.0f HH", hh));
        totalHHReal_->setText(platform::qformat("%.0f HH", hhReal));
        return;
    }
    // Own values can also change outside these fields, so each field is resynced; a field whose
    // value did not change keeps its text.
    for (CampoNumerico* c : campos_)
        c->refrescar();
    filaHH_->setVisible(paquete_.hh > 0);
    if (paquete_.hh > 0) {
        // Earned hours are planned hours times progress: 200 HH at 0.45 show "HH ganadas: 90".
        hhGanadas_->setText(platform::qformat("HH ganadas: %.0f", paquete_.hh * paquete_.progreso));
        const double f = factorProductividad(paquete_);
        const BandaFactor banda = bandaFactor(f);
        const QColor color = sistema(banda == BandaFactor::buena     ? SystemColor::green
                                     : banda == BandaFactor::regular ? SystemColor::orange
                                                                     : SystemColor::red);
        factor_->setText(platform::qformat("Factor productividad: %.2f", f));
        factor_->setStyleSheet(QStringLiteral("color: %1;").arg(css(color)));
        // The arrow points up at a factor of 1.0 or more and down below it, in the band's color.
        iconoFactor_->setPixmap(platform::symbolPixmap(
            f >= 1.0 ? QStringLiteral("arrow.up.circle.fill") : QStringLiteral("arrow.down.circle.fill"), 11, color));
        // The band is also stored as an int property on the label.
        factor_->setProperty("banda", int(banda));
    }
}

// Eight round color swatches for a palette index held by the caller; a pick writes the index,
// repaints and calls alCambiar.
MuestrasColor::MuestrasColor(int& colorIdx, std::function<void()> alCambiar, QWidget* parent)
    : QWidget(parent), colorIdx_(colorIdx), alCambiar_(std::move(alCambiar))
{
    setObjectName(QStringLiteral("muestrasColor"));
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

// Eight 20-pixel swatches with seven 6-pixel gaps: 160 + 42 = 202 by 20.
QSize MuestrasColor::sizeHint() const { return {8 * 20 + 7 * 6, 20}; }

void MuestrasColor::elegir(int indice)
{
    // Indices outside 0..7 are ignored.
    if (indice < 0 || indice > 7)
        return;
    colorIdx_ = indice;
    update();
    alCambiar_();
}

void MuestrasColor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 8; ++i) {
        // Swatch i spans x from i * 26 to i * 26 + 20; the selected one gets a white ring inset by
        // one pixel.
        const QRectF r(i * 26, 0, 20, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(paletaColores()[i]);
        p.drawEllipse(r);
        if (colorIdx_ == i) {
            p.setPen(QPen(Qt::white, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(r.adjusted(1, 1, -1, -1));
        }
    }
}

void MuestrasColor::mousePressEvent(QMouseEvent* evento)
{
    // A press at x = 60 lands on swatch 2 (60 % 26 = 8); one at x = 22 falls in a gap and is
    // ignored.
    const int x = int(evento->position().x());
    if (x % 26 < 20)
        elegir(x / 26);
}

// Stores a factory in hojasTimeLiner().editor that builds a new editor dialog with the given
// parent, package, store and IFC properties.
void registrarEditorPaquete()
{
    hojasTimeLiner().editor = [](QWidget* padre, PaqueteAWP& paquete, TimeLinerStore& store,
                                 const PropiedadesPorEspecialidad& propiedadesIFC) -> QDialog* {
        return new EditorPaqueteView(paquete, store, propiedadesIFC, padre);
    };
}

}  // namespace quelva
