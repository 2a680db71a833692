/*
 * Builds the modal sheet that sets up a clash analysis and writes every edit straight into
 * vista.clashes, so the state already holds the chosen name, tolerance, active pairs and exclusion
 * flag when the run starts. The constructor lays out the controls, loads each one from that state,
 * and only then connects them, so loading writes nothing back. Each connection updates the state
 * and calls actualizar, which re-derives the tolerance readout, the pair boxes and whether
 * "Iniciar análisis" is enabled. Starting copies the name and tolerance, accepts the sheet and
 * asks the clash controller to detect; done clears the sheet's flag and queues a view refresh.
 */
#include "main_window/interferencias/HojaConfigAnalisis.h"

#include "clash/ControladorInterferencias.h"
#include "main_window/ContentView.h"
#include "platform/ControlLabel.h"
#include "platform/SheetButtonRow.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelva {

namespace {

// The slider counts millimetres: 0.001 to 0.15 m in steps of 0.001.
constexpr int kMinimoMm = 1;
constexpr int kMaximoMm = 150;

// Scales the label's default point size by escala (0.85 gives 85 %); a secondary label also takes
// the palette's mid colour.
QLabel* texto(const QString& t, double escala, bool secundario, QWidget* padre)
{
    auto* l = new QLabel(t, padre);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * escala);
    l->setFont(f);
    if (secundario)
        l->setStyleSheet(QStringLiteral("color: palette(mid);"));
    return l;
}

QFrame* divisor(QWidget* padre)
{
    auto* d = new QFrame(padre);
    d->setFrameShape(QFrame::HLine);
    d->setFrameShadow(QFrame::Sunken);
    return d;
}

// Falls back to the raw key when the map has no entry for it, so a pair naming a discipline absent
// from the federation still gets a readable box.
QString nombreVisible(const std::map<QString, EspecialidadBIM>& especialidades, const QString& clave)
{
    const auto it = especialidades.find(clave);
    return it != especialidades.end() ? it->second.nombre : clave;
}

// True for an empty string too, so an empty or blank name keeps the start button disabled; only
// spaces and tabs count as blank, while a newline counts as content.
bool soloEspacios(const QString& s)
{
    for (QChar c : s)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    return true;
}

}  // namespace

HojaConfigAnalisis::HojaConfigAnalisis(ContentView& vista, QWidget* parent) : QDialog(parent), vista_(vista)
{
    // Qt deletes the sheet once it closes, so no pointer to it may be kept past done.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Configurar Análisis de Interferencias"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(420);
    EstadoInterferencias& e = vista_.clashes;

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(28, 28, 28, 28);
    col->setSpacing(18);

    auto* titulo = new QLabel(QStringLiteral("Configurar Análisis de Interferencias"), this);
    QFont f = titulo->font();
    f.setBold(true);
    titulo->setFont(f);
    col->addWidget(titulo);

    auto* bloqueNombre = new QVBoxLayout;
    bloqueNombre->setSpacing(4);
    auto* etiquetaNombre = texto(QStringLiteral("Nombre del análisis"), 0.85, true, this);
    bloqueNombre->addWidget(etiquetaNombre);
    // The textChanged connection is made further down, so filling the field here does not write
    // the name back or call actualizar.
    nombre_ = new QLineEdit(e.nombreAnalisis, this);
    platform::labelControl(*etiquetaNombre, *nombre_);
    nombre_->setObjectName(QStringLiteral("nombreAnalisis"));
    nombre_->setPlaceholderText(QStringLiteral("Ej: Análisis estructural v1"));
    // The sheet opens with the focus here: what the user types replaces the proposed name.
    nombre_->selectAll();
    bloqueNombre->addWidget(nombre_);
    col->addLayout(bloqueNombre);

    auto* bloqueTolerancia = new QVBoxLayout;
    bloqueTolerancia->setSpacing(4);
    auto* filaTolerancia = new QHBoxLayout;
    auto* etiquetaTolerancia = texto(QStringLiteral("Tolerancia de contacto"), 0.85, true, this);
    filaTolerancia->addWidget(etiquetaTolerancia);
    filaTolerancia->addStretch(1);
    valorTolerancia_ = new QLabel(this);
    valorTolerancia_->setObjectName(QStringLiteral("valorTolerancia"));
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(11);
    valorTolerancia_->setFont(mono);
    filaTolerancia->addWidget(valorTolerancia_);
    bloqueTolerancia->addLayout(filaTolerancia);
    // The range set below replaces the one given here: the user moves through 1 to 150 steps of a
    // thousandth of a metre, and Page Up/Down moves 10 steps at a time.
    tolerancia_ = new platform::ScaledSlider({0, 1000, 3, QStringLiteral(" m")}, this);
    tolerancia_->setObjectName(QStringLiteral("tolerancia"));
    platform::labelControl(*etiquetaTolerancia, *tolerancia_);
    tolerancia_->setRange(kMinimoMm, kMaximoMm);
    tolerancia_->setSingleStep(1);
    tolerancia_->setPageStep(10);
    // Loaded before the valueChanged connection, so the stored tolerance is not written back on
    // opening.
    tolerancia_->setScaledValue(e.toleranciaAnalisis);
    bloqueTolerancia->addWidget(tolerancia_);
    auto* notaTol = new QLabel(QStringLiteral("Penetración mínima en los 3 ejes para reportar colisión."), this);
    QFont f9 = notaTol->font();
    f9.setPixelSize(9);
    notaTol->setFont(f9);
    notaTol->setStyleSheet(QStringLiteral("color: palette(mid);"));
    bloqueTolerancia->addWidget(notaTol);
    tolerancia_->setAccessibleDescription(notaTol->text());
    col->addLayout(bloqueTolerancia);

    col->addWidget(divisor(this));

    if (!e.paresDisponibles.empty()) {
        auto* bloquePares = new QVBoxLayout;
        bloquePares->setSpacing(6);
        auto* cabecera = new QHBoxLayout;
        auto* titPares = texto(QStringLiteral("Pares a analizar"), 0.85, false, this);
        QFont fb = titPares->font();
        fb.setBold(true);
        titPares->setFont(fb);
        cabecera->addWidget(titPares);
        cabecera->addStretch(1);
        todos_ = new QPushButton(QStringLiteral("Todos"), this);
        todos_->setObjectName(QStringLiteral("todos"));
        todos_->setFlat(true);
        // Not auto-default, so pressing Enter in the sheet does not trigger these link-style
        // buttons.
        todos_->setAutoDefault(false);
        todos_->setStyleSheet(QStringLiteral("QPushButton { color: palette(highlight); border: none; font-size: 10px; }"));
        ninguno_ = new QPushButton(QStringLiteral("Ninguno"), this);
        ninguno_->setObjectName(QStringLiteral("ninguno"));
        ninguno_->setFlat(true);
        ninguno_->setAutoDefault(false);
        ninguno_->setStyleSheet(QStringLiteral("QPushButton { color: palette(mid); border: none; font-size: 10px; }"));
        cabecera->addWidget(todos_);
        cabecera->addWidget(ninguno_);
        bloquePares->addLayout(cabecera);
        const auto& especialidades = vista_.federacion.especialidades;
        for (const auto& [a, b] : e.paresDisponibles) {
            auto* casilla = new QCheckBox(nombreVisible(especialidades, a) + QStringLiteral("  ↔  ") +
                                              nombreVisible(especialidades, b),
                                          this);
            casilla->setObjectName(QStringLiteral("par"));
            QFont f11 = casilla->font();
            f11.setPixelSize(11);
            casilla->setFont(f11);
            // The box's key comes from clavePar over the pair's two discipline keys, and the box
            // starts checked when that key is in paresActivos.
            const QString clave = clavePar(a, b);
            casilla->setChecked(e.paresActivos.contains(clave));
            // The set is edited by key; actualizar then re-checks every box from the set under a
            // signal blocker, so this slot is not re-entered.
            connect(casilla, &QCheckBox::toggled, this, [this, clave](bool activo) {
                if (activo)
                    vista_.clashes.paresActivos.insert(clave);
                else
                    vista_.clashes.paresActivos.erase(clave);
                actualizar();
            });
            // pares_ follows the order of paresDisponibles; actualizar matches boxes to pairs by
            // index.
            pares_.push_back(casilla);
            bloquePares->addWidget(casilla);
        }
        col->addLayout(bloquePares);
        connect(todos_, &QPushButton::clicked, this, [this] {
            // Rebuilt from scratch rather than added to, so any active key that is not among the
            // available pairs is dropped.
            vista_.clashes.paresActivos.clear();
            for (const auto& [a, b] : vista_.clashes.paresDisponibles)
                vista_.clashes.paresActivos.insert(clavePar(a, b));
            actualizar();
        });
        connect(ninguno_, &QPushButton::clicked, this, [this] {
            // An empty set disables the start button once actualizar runs.
            vista_.clashes.paresActivos.clear();
            actualizar();
        });
    }

    auto* filaExcluir = new QHBoxLayout;
    filaExcluir->setSpacing(6);
    excluir_ = new QCheckBox(this);
    excluir_->setObjectName(QStringLiteral("excluirResueltos"));
    excluir_->setChecked(e.excluirResueltos);
    filaExcluir->addWidget(excluir_, 0, Qt::AlignTop);
    auto* textosExcluir = new QVBoxLayout;
    textosExcluir->setSpacing(2);
    auto* lineaExcluir = new QLabel(QStringLiteral("Excluir colisiones ya aprobadas o resueltas"), this);
    QFont f11 = lineaExcluir->font();
    f11.setPixelSize(11);
    lineaExcluir->setFont(f11);
    textosExcluir->addWidget(lineaExcluir);
    // The check box's text is the label beside it, so that the note can wrap under it.
    lineaExcluir->setBuddy(excluir_);
    // The box has no text of its own, so its accessible name is taken from the label beside it.
    excluir_->setAccessibleName(lineaExcluir->text());
    auto* notaExcluir = new QLabel(
        QStringLiteral("No re-reportar pares de elementos marcados como Aprobado o Resuelto en análisis anteriores."),
        this);
    notaExcluir->setWordWrap(true);
    excluir_->setAccessibleDescription(notaExcluir->text());
    notaExcluir->setFont(f9);
    notaExcluir->setStyleSheet(QStringLiteral("color: palette(mid);"));
    textosExcluir->addWidget(notaExcluir);
    filaExcluir->addLayout(textosExcluir, 1);
    col->addLayout(filaExcluir);

    col->addWidget(divisor(this));

    const platform::SheetButtonRow botones = platform::makeSheetButtonRow(this, QStringLiteral("Iniciar análisis"));
    cancelar_ = botones.cancel;
    iniciar_ = botones.confirm;
    col->addLayout(botones.layout);

    connect(nombre_, &QLineEdit::textChanged, this, [this](const QString& t) {
        vista_.clashes.nombreAnalisis = t;
        actualizar();
    });
    connect(tolerancia_, &QSlider::valueChanged, this, [this] {
        vista_.clashes.toleranciaAnalisis = tolerancia_->scaledValue();
        actualizar();
    });
    // The exclusion flag plays no part in whether the run can start, so actualizar is not called.
    connect(excluir_, &QCheckBox::toggled, this, [this](bool v) { vista_.clashes.excluirResueltos = v; });
    connect(cancelar_, &QPushButton::clicked, this, &QDialog::reject);
    connect(iniciar_, &QPushButton::clicked, this, [this] {
        // Does nothing unless actualizar last left the button enabled.
        if (!iniciar_->isEnabled())
            return;
        // Name and tolerance are copied before accept(), so the detection call below reads nothing
        // from the sheet that is closing.
        const QString nombre = vista_.clashes.nombreAnalisis;
        const double tolerancia = vista_.clashes.toleranciaAnalisis;
        // accept() goes through done, which clears the sheet flag and queues the refresh before
        // detection is requested.
        accept();
        vista_.controladorInterferencias().detectarInterferencias(nombre, tolerancia);
    });
    actualizar();
}

void HojaConfigAnalisis::actualizar()
{
    const EstadoInterferencias& e = vista_.clashes;
    // The readout repeats the slider's own text, so both show the tolerance formatted the same
    // way.
    valorTolerancia_->setText(tolerancia_->text());
    // Stops at the shorter of the two lists, so an index is never out of range for either.
    for (size_t k = 0; k < pares_.size() && k < e.paresDisponibles.size(); ++k) {
        const auto& [a, b] = e.paresDisponibles[k];
        const QSignalBlocker bloqueo(pares_[k]);
        pares_[k]->setChecked(e.paresActivos.contains(clavePar(a, b)));
    }
    // For example, a name of three spaces disables the button; the name "A" with one active pair
    // enables it.
    iniciar_->setEnabled(!soloEspacios(e.nombreAnalisis) && !e.paresActivos.empty());
}

void HojaConfigAnalisis::done(int resultado)
{
    // Accept, reject and Escape all pass through done, so the flag is cleared however the sheet
    // closes.
    vista_.clashes.mostrarConfigAnalisis = false;
    QDialog::done(resultado);
    // Queued, so the view refreshes after the close has finished rather than inside it.
    QMetaObject::invokeMethod(&vista_, &ContentView::refrescar, Qt::QueuedConnection);
}

}  // namespace quelva
