/*
 * Builds the header row: logo, a title with a package count, action buttons, the 4D sync badge,
 * the auto-progress toggle, export and import buttons, and the currency picker. Buttons call the
 * controller, or this class's export and import slots, directly. refrescar reads the controller's
 * config and estado and updates only the widgets whose text, state or colour changed. It blocks
 * signals on the toggle and the picker, so setting them does not call back into the controller.
 * The constructor ends with refrescar, so the first paint already shows current values.
 */
#include "timeline/ui/CabeceraTimeLiner.h"

#include "timeline/ControladorTimeLiner.h"
#include "timeline/TimeLinerStore.h"
#include "timeline/ui/EstiloTimeLiner.h"

#include "platform/ControlLabel.h"
#include "platform/NumberFormat.h"
#include "platform/Resources.h"
#include "platform/Symbols.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quelva {

namespace {

// Push button with a symbol in the text colour; the object name lets it be found by name.
QPushButton* boton(const QString& simbolo, const QString& texto, const char* nombre, QWidget* padre)
{
    auto* b = new QPushButton(platform::symbolIcon(simbolo, estilo::texto()), texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

CabeceraTimeLiner::CabeceraTimeLiner(ControladorTimeLiner& controlador, QWidget* parent)
    : QWidget(parent), c_(controlador)
{
    setObjectName(QStringLiteral("cabeceraTimeLiner"));
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(16, 10, 16, 10);
    fila->setSpacing(8);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logoQUELVA"));
    // The logo is optional: with no resource path, or an image that fails to load, the label stays
    // empty.
    if (const auto ruta = platform::Resources::path(QStringLiteral("logoQUELVA"), QStringLiteral("png"))) {
        const QPixmap imagen(*ruta);
        if (!imagen.isNull())
            logo->setPixmap(imagen.scaledToHeight(28, Qt::SmoothTransformation));
    }
    fila->addWidget(logo);

    auto* titulos = new QVBoxLayout;
    titulos->setSpacing(1);
    auto* titulo = new QLabel(QStringLiteral("Timeline / Control de Obra"), this);
    titulo->setFont(estilo::fuente(13, QFont::DemiBold));
    subtitulo_ = new QLabel(this);
    subtitulo_->setObjectName(QStringLiteral("subtitulo"));
    subtitulo_->setFont(estilo::fuente(10));
    subtitulo_->setStyleSheet(QStringLiteral("color: %1;").arg(estilo::secundario().name(QColor::HexArgb)));
    titulos->addWidget(titulo);
    titulos->addWidget(subtitulo_);
    fila->addLayout(titulos);
    // The stretch pushes everything after the titles to the right edge.
    fila->addStretch(1);

    auto* detectar = boton(QStringLiteral("magnifyingglass.circle"), QStringLiteral("Detectar AWP"), "detectarAWP", this);
    connect(detectar, &QPushButton::clicked, this, [this] { c_.abrirDetector(); });
    fila->addWidget(detectar);
    auto* nuevo = boton(QStringLiteral("plus"), QStringLiteral("Nuevo paquete"), "nuevoPaquete", this);
    connect(nuevo, &QPushButton::clicked, this, [this] { c_.nuevoPaquete(); });
    fila->addWidget(nuevo);

    insignia_ = new QLabel(this);
    insignia_->setObjectName(QStringLiteral("insignia4D"));
    insignia_->setFont(estilo::fuente(10));
    // Stays hidden until refrescar finds a non-empty sync state.
    insignia_->hide();
    fila->addWidget(insignia_);

    auto_ = new QToolButton(this);
    auto_->setObjectName(QStringLiteral("autoAvance"));
    auto_->setText(QStringLiteral("Auto %"));
    auto_->setCheckable(true);
    auto_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto_->setFont(estilo::fuente(11));
    auto_->setToolTip(QStringLiteral(
        "Avance automático: calcula el % de progreso de cada IWP según la posición del scrubber"));
    // toggled also fires on setChecked, which is why refrescar blocks the button's signals before
    // setting it.
    connect(auto_, &QToolButton::toggled, this, [this](bool activo) { c_.setModoAutoAvance(activo); });
    fila->addWidget(auto_);

    auto* gantt = boton(QStringLiteral("chart.bar.doc.horizontal"), QStringLiteral("Exportar Gantt"), "exportarGantt", this);
    connect(gantt, &QPushButton::clicked, this, &CabeceraTimeLiner::exportarGantt);
    fila->addWidget(gantt);
    auto* csv = boton(QStringLiteral("square.and.arrow.up"), QStringLiteral("CSV"), "exportarCSV", this);
    connect(csv, &QPushButton::clicked, this, &CabeceraTimeLiner::exportarCSV);
    fila->addWidget(csv);
    auto* importar = boton(QStringLiteral("square.and.arrow.down"), QStringLiteral("Importar CSV"), "importarCSV", this);
    connect(importar, &QPushButton::clicked, this, &CabeceraTimeLiner::importarCSV);
    fila->addWidget(importar);

    moneda_ = new QComboBox(this);
    moneda_->setObjectName(QStringLiteral("moneda"));
    // The picker has no visible title.
    platform::nameUnlabelledControl(*moneda_, QStringLiteral("Moneda"));
    moneda_->addItems({QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("CLP"), QStringLiteral("MXN")});
    moneda_->setFixedWidth(70);
    // activated fires only on a user's choice, not on setCurrentIndex, so refrescar's own change
    // is not sent back.
    connect(moneda_, &QComboBox::activated, this, [this](int i) { c_.setMoneda(moneda_->itemText(i)); });
    fila->addWidget(moneda_);

    refrescar();
}

void CabeceraTimeLiner::refrescar()
{
    const TimeLinerConfig& config = c_.config();
    long long iwps = 0;
    // The bool counts 1 for each IWP: 5 packages of which 2 are IWPs give "AWP · 2 IWP(s) · 5
    // paquetes".
    for (const PaqueteAWP& p : config.paquetes)
        iwps += p.nivel == NivelAWP::iwp;
    const QString subtitulo = platform::qformat("AWP · %lld IWP(s) · %lld paquetes", iwps,
                                                static_cast<long long>(config.paquetes.size()));
    if (subtitulo_->text() != subtitulo)
        subtitulo_->setText(subtitulo);

    const QString& estado = c_.estado().estadoSync4D;
    // An empty state hides the badge. Text, colour and wrapping are rebuilt only when the text
    // changes.
    insignia_->setVisible(!estado.isEmpty());
    if (!estado.isEmpty() && insignia_->text() != estado) {
        // A state that begins with the blue circle is shown green; any other is orange.
        const QColor color = estilo::sistema(estado.startsWith(QStringLiteral("🔵")) ? platform::SystemColor::green
                                                                                      : platform::SystemColor::orange);
        insignia_->setText(estado);
        // One line up to a width the row can spare beside the title block; longer ones wrap.
        constexpr int anchoMaximo = 200;
        // One line needs the text's advance plus 8 px padding on each side plus 2. A 150 px text
        // gives 168 and stays on one line. A 190 px text gives 208, so it wraps at a minimum width
        // of 200.
        const int unaLinea = insignia_->fontMetrics().horizontalAdvance(estado) + 2 * 8 + 2;
        insignia_->setWordWrap(unaLinea > anchoMaximo);
        insignia_->setMinimumWidth(std::min(unaLinea, anchoMaximo));
        insignia_->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(255,255,255,18);"
                                                " border-radius: 6px; padding: 3px 8px; }")
                                     .arg(color.name()));
        insignia_->setProperty("verde", estado.startsWith(QStringLiteral("🔵")));
    }

    const bool activo = c_.estado().modoAutoAvance;
    if (auto_->isChecked() != activo) {
        // Without the blocker, setChecked would emit toggled and call setModoAutoAvance back.
        const QSignalBlocker bloqueo(auto_);
        auto_->setChecked(activo);
    }
    const QColor colorAuto = activo ? estilo::sistema(platform::SystemColor::green) : estilo::secundario();
    // The property keeps the colour name, so the icon and style sheet are rebuilt only when the
    // colour changes.
    if (auto_->property("colorAuto").toString() != colorAuto.name(QColor::HexArgb)) {
        auto_->setProperty("colorAuto", colorAuto.name(QColor::HexArgb));
        auto_->setIcon(platform::symbolIcon(QStringLiteral("clock.arrow.2.circlepath"), colorAuto));
        auto_->setStyleSheet(QStringLiteral("QToolButton { color: %1; }").arg(colorAuto.name(QColor::HexArgb)));
    }

    // findText returns -1 for a currency not in the list, and that index clears the picker.
    const int indice = moneda_->findText(config.moneda);
    if (moneda_->currentIndex() != indice) {
        // Silences currentIndexChanged while the index is set from the config.
        const QSignalBlocker bloqueo(moneda_);
        moneda_->setCurrentIndex(indice);  // a currency outside the list shows an empty picker
    }
}

}  // namespace quelva
