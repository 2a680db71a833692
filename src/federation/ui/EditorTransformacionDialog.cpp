/*
 * Edits a model's transformation in place through a fixed-width dialog, writing each valid user
 * edit straight into the referenced TransformacionModelo held as t_. The unit buttons, three
 * offset fields and the rotation slider and field all write into t_, while mostrarValores copies
 * t_ back into every widget at construction and after Restablecer. Aplicar sets cerrado_ before
 * running onAplicar_ and accepting, and reject runs onCancelar_ at most once and never after
 * Aplicar. presentarEditorTransformacion opens the dialog window-modal on the controller's editing
 * state, with callbacks that do nothing once the controller is gone.
 */
#include "federation/ui/EditorTransformacionDialog.h"

#include "federation/ControladorFederacion.h"
#include "platform/NumberFormat.h"
#include "platform/SheetButtonRow.h"
#include "platform/Symbols.h"

#include <QButtonGroup>
#include <QPointer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace quelva {

namespace {

// Accepts a comma as the decimal separator and requires the whole trimmed text to be one finite
// number: " 1,5 " gives 1.5, while "1.5m", "", "inf" and "1,000.5" (which becomes "1.000.5") give
// nullopt.
std::optional<double> leerNumero(QString texto)
{
    texto = texto.trimmed();
    texto.replace(u',', u'.');
    const std::string s = texto.toStdString();
    if (s.empty())
        return std::nullopt;
    const char* inicio = s.data();
    // std::from_chars rejects a leading '+', so one is skipped here to let "+3" read as 3.
    if (*inicio == '+')
        ++inicio;
    double valor = 0;
    const auto [fin, ec] = std::from_chars(inicio, s.data() + s.size(), valor);
    // The end check rejects trailing text such as "12abc", and isfinite rejects the infinities and
    // NaN that from_chars would otherwise accept.
    if (ec != std::errc() || fin != s.data() + s.size() || !std::isfinite(valor))
        return std::nullopt;
    return valor;
}

QString textoNumero(double valor)
{
    return QString::fromStdString(platform::shortestText(valor));
}

QFrame* divisor()
{
    auto* linea = new QFrame;
    linea->setFrameShape(QFrame::HLine);
    linea->setFrameShadow(QFrame::Sunken);
    return linea;
}

// `control`, when given, is what the title names: its mnemonic and a screen reader reach it.
QWidget* etiquetaSeccion(const QString& texto, const QString& simbolo, QWidget* control = nullptr)
{
    auto* fila = new QWidget;
    auto* layout = new QHBoxLayout(fila);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const QColor secundario = QColor(0x8a, 0x8a, 0x8e);
    auto* icono = new QLabel;
    icono->setPixmap(platform::symbolPixmap(simbolo, 12, secundario));
    auto* etiqueta = new QLabel(texto);
    QFont f = etiqueta->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 0.85);
    etiqueta->setFont(f);
    etiqueta->setStyleSheet(QStringLiteral("color: #8a8a8e;"));
    // With no control, setBuddy gets null, so the title stays a plain label with no buddy.
    etiqueta->setBuddy(control);
    layout->addWidget(icono);
    layout->addWidget(etiqueta);
    layout->addStretch();
    return fila;
}

// A nested column with spacing 6 keeps a section's title and controls together inside the dialog's
// 20-pixel spacing.
QVBoxLayout* seccion(QVBoxLayout* padre)
{
    auto* s = new QVBoxLayout;
    s->setSpacing(6);
    padre->addLayout(s);
    return s;
}

}  // namespace

// t_ is a reference, so the TransformacionModelo passed in must outlive the dialog, and it changes
// as the user types, not only on Aplicar.
EditorTransformacionDialog::EditorTransformacionDialog(const QString& nombreModelo,
                                                       TransformacionModelo& transformacion,
                                                       std::function<void()> onAplicar,
                                                       std::function<void()> onCancelar, QWidget* parent)
    : QDialog(parent), t_(transformacion), onAplicar_(std::move(onAplicar)), onCancelar_(std::move(onCancelar))
{
    setWindowTitle(QStringLiteral("Transformación del modelo"));
    setFixedWidth(380);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->setContentsMargins(28, 28, 28, 28);

    auto* titulo = new QLabel(QStringLiteral("Transformación del modelo"));
    QFont ft = titulo->font();
    ft.setBold(true);
    ft.setPointSizeF(ft.pointSizeF() * 1.15);
    titulo->setFont(ft);
    layout->addWidget(titulo);

    auto* nombre = new QLabel;
    nombre->setStyleSheet(QStringLiteral("color: #8a8a8e;"));
    // 380 - 56 is the fixed width less the two 28-pixel margins, so the elided name fits the
    // dialog, and the tooltip keeps the full name.
    nombre->setText(nombre->fontMetrics().elidedText(nombreModelo, Qt::ElideRight, 380 - 56));
    nombre->setToolTip(nombreModelo);
    layout->addWidget(nombre);
    layout->addWidget(divisor());

    // Units: a segmented row.
    QVBoxLayout* secUnidades = seccion(layout);
    secUnidades->addWidget(etiquetaSeccion(QStringLiteral("Sistema de unidades"), QStringLiteral("ruler")));
    auto* segmentos = new QHBoxLayout;
    segmentos->setSpacing(0);
    unidades_ = new QButtonGroup(this);
    unidades_->setExclusive(true);
    // Each button's id is its index in todasLasUnidades; idClicked, mostrarValores and
    // botonUnidades all map between units and buttons through that same index.
    for (size_t i = 0; i < todasLasUnidades.size(); ++i) {
        auto* b = new QPushButton(textoUnidades(todasLasUnidades[i]));
        b->setCheckable(true);
        b->setAutoDefault(false);
        // A segmented control: the chosen unit stands out in the accent colour.
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 10px; border: 1px solid palette(mid);"
                                        " background: palette(button); }"
                                        "QPushButton:checked { background: palette(highlight);"
                                        " color: palette(highlighted-text); border-color: palette(highlight); }"));
        unidades_->addButton(b, static_cast<int>(i));
        segmentos->addWidget(b);
    }
    connect(unidades_, &QButtonGroup::idClicked, this, [this](int id) {
        t_.unidades = todasLasUnidades[static_cast<size_t>(id)];
    });
    secUnidades->addLayout(segmentos);

    // Displacement in metres.
    QVBoxLayout* secDesplazamiento = seccion(layout);
    secDesplazamiento->addWidget(
        etiquetaSeccion(QStringLiteral("Desplazamiento (metros)"), QStringLiteral("arrow.3.trianglepath")));
    auto* ejes = new QHBoxLayout;
    ejes->setSpacing(10);
    // crearCampoEje files each field at campos_[eje - 'X'], so X, Y and Z land at indices 0, 1 and
    // 2, which mostrarValores relies on.
    ejes->addWidget(crearCampoEje('X', &TransformacionModelo::offsetX));
    ejes->addWidget(crearCampoEje('Y', &TransformacionModelo::offsetY));
    ejes->addWidget(crearCampoEje('Z', &TransformacionModelo::offsetZ));
    secDesplazamiento->addLayout(ejes);

    // Rotation about Z: the slider is bounded, the field is not.
    QVBoxLayout* secGiro = seccion(layout);
    auto* filaGiro = new QHBoxLayout;
    deslizador_ = new QSlider(Qt::Horizontal);
    deslizador_->setObjectName(QStringLiteral("giroZ"));
    secGiro->addWidget(
        etiquetaSeccion(QStringLiteral("Giro en Z (grados)"), QStringLiteral("rotate.left"), deslizador_));
    deslizador_->setAccessibleName(QStringLiteral("Giro en Z"));
    deslizador_->setRange(-180, 180);
    deslizador_->setSingleStep(1);
    campoGiro_ = new QLineEdit;
    campoGiro_->setPlaceholderText(QStringLiteral("°"));
    campoGiro_->setAccessibleName(QStringLiteral("Giro en Z en grados"));
    campoGiro_->setFixedWidth(56);
    campoGiro_->setAlignment(Qt::AlignRight);
    filaGiro->addWidget(deslizador_);
    filaGiro->addWidget(campoGiro_);
    secGiro->addLayout(filaGiro);
    // Dragging stores whole degrees in t_.giroZ and rewrites the field; setText does not emit
    // textEdited, so the field handler is not triggered in turn.
    connect(deslizador_, &QSlider::valueChanged, this, [this](int valor) {
        t_.giroZ = valor;
        campoGiro_->setText(textoNumero(t_.giroZ));
    });
    // The field is unbounded: typing 270 stores 270 and parks the slider at 180, and -0.6 shows
    // the slider at -1 through lround. Text that does not parse leaves t_.giroZ as it was.
    connect(campoGiro_, &QLineEdit::textEdited, this, [this](const QString& texto) {
        if (const std::optional<double> v = leerNumero(texto)) {
            t_.giroZ = *v;
            // Without the blocker, setValue would emit valueChanged, overwriting t_.giroZ with the
            // rounded value and rewriting the text under the cursor.
            const QSignalBlocker bloqueo(deslizador_);
            deslizador_->setValue(static_cast<int>(std::lround(std::clamp(*v, -180.0, 180.0))));
        }
    });

    layout->addWidget(divisor());

    // Made first so that Tab reaches it before "Cancelar".
    auto* restablecer = new QPushButton(QStringLiteral("Restablecer"), this);
    restablecer->setFlat(true);
    restablecer->setAutoDefault(false);
    restablecer->setStyleSheet(QStringLiteral("color: #8a8a8e;"));
    const platform::SheetButtonRow botones = platform::makeSheetButtonRow(this, QStringLiteral("Aplicar"));
    botones.layout->insertWidget(0, restablecer);
    // Return means "Aplicar" even with the focus on "Cancelar".
    botones.cancel->setAutoDefault(false);
    layout->addLayout(botones.layout);
    QPushButton* cancelar = botones.cancel;
    QPushButton* aplicar = botones.confirm;
    restablecer_ = restablecer;
    cancelar_ = cancelar;
    aplicar_ = aplicar;

    // Resets every value to a default-constructed TransformacionModelo and redraws the widgets;
    // the dialog stays open.
    connect(restablecer, &QPushButton::clicked, this, [this]() {
        t_ = TransformacionModelo{};
        mostrarValores();
    });
    connect(cancelar, &QPushButton::clicked, this, &EditorTransformacionDialog::reject);
    // cerrado_ is set before the callback so that a reject reached afterwards does not also run
    // onCancelar_.
    connect(aplicar, &QPushButton::clicked, this, [this]() {
        cerrado_ = true;
        if (onAplicar_)
            onAplicar_();
        accept();
    });

    mostrarValores();
}

// eje must be 'X', 'Y' or 'Z', because it indexes campos_ as eje - 'X'; X is coloured red, Y green
// and any other letter blue.
QWidget* EditorTransformacionDialog::crearCampoEje(char eje, double TransformacionModelo::* campo)
{
    auto* caja = new QWidget;
    auto* fila = new QHBoxLayout(caja);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(4);
    auto* letra = new QLabel(QString(QChar(eje)));
    QFont f = letra->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 0.85);
    letra->setFont(f);
    letra->setFixedWidth(14);
    const char* color = eje == 'X' ? "#ff3b30" : eje == 'Y' ? "#34c759" : "#007aff";
    letra->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(color)));
    auto* campo_ = new QLineEdit;
    campo_->setPlaceholderText(QStringLiteral("0"));
    campo_->setAccessibleName(QStringLiteral("Desplazamiento en ") + QChar(eje));
    letra->setBuddy(campo_);
    campo_->setAlignment(Qt::AlignRight);
    fila->addWidget(letra);
    fila->addWidget(campo_);
    campos_[eje - 'X'] = campo_;
    // A field that does not parse, such as an empty one or a lone "-", leaves the previous offset
    // in t_, so clearing a field does not zero it.
    connect(campo_, &QLineEdit::textEdited, this, [this, campo](const QString& texto) {
        if (const std::optional<double> v = leerNumero(texto))
            t_.*campo = *v;
    });
    return caja;
}

// setChecked in the exclusive group unchecks the other buttons without emitting idClicked. The
// slider is blocked so that a giroZ of 12.5 stays 12.5 in t_ while the slider shows 13.
void EditorTransformacionDialog::mostrarValores()
{
    for (size_t i = 0; i < todasLasUnidades.size(); ++i)
        if (todasLasUnidades[i] == t_.unidades)
            unidades_->button(static_cast<int>(i))->setChecked(true);
    campos_[0]->setText(textoNumero(t_.offsetX));
    campos_[1]->setText(textoNumero(t_.offsetY));
    campos_[2]->setText(textoNumero(t_.offsetZ));
    campoGiro_->setText(textoNumero(t_.giroZ));
    const QSignalBlocker bloqueo(deslizador_);
    deslizador_->setValue(static_cast<int>(std::lround(std::clamp(t_.giroZ, -180.0, 180.0))));
}

// Cancelar, Escape and closing the window all arrive here. cerrado_ makes onCancelar_ run once at
// most, and never after Aplicar has set it.
void EditorTransformacionDialog::reject()
{
    if (!cerrado_) {
        cerrado_ = true;
        if (onCancelar_)
            onCancelar_();
    }
    QDialog::reject();
}

QLineEdit* EditorTransformacionDialog::campoEje(char eje) const
{
    // Any letter outside X to Z gives null instead of indexing past campos_.
    if (eje < 'X' || eje > 'Z')
        return nullptr;
    return campos_[eje - 'X'];
}

QAbstractButton* EditorTransformacionDialog::botonUnidades(TransformacionModelo::Unidades u) const
{
    for (size_t i = 0; i < todasLasUnidades.size(); ++i)
        if (todasLasUnidades[i] == u)
            return unidades_->button(static_cast<int>(i));
    return nullptr;
}

EditorTransformacionDialog* presentarEditorTransformacion(ControladorFederacion& controlador, QWidget* parent)
{
    EstadoFederacion& estado = controlador.estado();
    // With no model under edit there is nothing to show, so no dialog is made and the caller's
    // slot stays empty.
    if (!estado.modeloEditandoTransformacion)
        return nullptr;
    // The QPointer turns null if the controller is destroyed first, so a late Aplicar or Cancelar
    // then does nothing.
    QPointer<ControladorFederacion> c(&controlador);
    auto* dialogo = new EditorTransformacionDialog(
        estado.modeloEditandoTransformacion->nombre, estado.transformacionEditando,
        [c]() {
            if (c)
                c->confirmarTransformacion();
        },
        [c]() {
            if (c)
                c->cancelarTransformacion();
        },
        parent);
    // The dialog deletes itself on close, and open returns at once. Callers keep the returned
    // pointer in a QPointer, which empties when the dialog is deleted.
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->setWindowModality(Qt::WindowModal);
    dialogo->open();
    return dialogo;
}

}  // namespace quelva
