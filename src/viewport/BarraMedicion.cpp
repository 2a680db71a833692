/*
 * Builds a row of four checkable measurement-mode buttons plus Clear and Close-polygon buttons,
 * and turns their clicks into the signals modoPulsado (carrying the mode), limpiarPulsado and
 * cerrarPulsado. The bar never changes its own look on a click: icons, checked states, tooltips,
 * backgrounds and the visibility of Clear and Close all come from actualizar with an
 * EstadoMedicion, which the constructor calls once with a default state. The kModos table drives
 * the mode buttons, the labels from rotuloModo and the lookup in botonModo.
 */
#include "viewport/BarraMedicion.h"

#include "platform/Symbols.h"
#include "platform/SystemColors.h"
#include "viewport/EstiloViewport.h"
#include "viewport/Medicion3D.h"

#include <QHBoxLayout>
#include <QToolButton>


namespace quelva {

namespace {

// Each mode's button: its object name, its whole name (for a screen reader; the button shows the
// short label), the label and the symbol.
struct Modo {
    ModoMedicion3D modo;
    const char* objeto;
    const char* nombre;
    const char* rotulo;
    const char* simbolo;
};
// The order matters: botonModo takes the enum value minus one as the index into this table, so
// entry i must hold the mode whose value is i + 1.
constexpr Modo kModos[4] = {
    {ModoMedicion3D::distancia, "medirDistancia", "Distancia", "Dist.", "ruler"},
    {ModoMedicion3D::area, "medirArea", "Área", "Área", "skew"},
    {ModoMedicion3D::angulo, "medirAngulo", "Ángulo", "Ángulo", "angle"},
    {ModoMedicion3D::punto, "medirPunto", "Punto", "Punto", "mappin.circle"},
};

QIcon icono(const QString& simbolo, const QColor& color, int)
{
    return platform::symbolIcon(simbolo, color);
}

QToolButton* botonApilado(QWidget* padre, const QString& rotulo, int ancho, int alto)
{
    auto* b = new QToolButton(padre);
    b->setText(rotulo);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    // A fixed size keeps each button the same size whatever its label.
    b->setFixedSize(ancho, alto);
    // Tab reaches it (a click leaves the keyboard where it was).
    b->setFocusPolicy(Qt::TabFocus);
    QFont f = b->font();
    // An 8 px font keeps the label under the icon within the fixed button height.
    f.setPixelSize(8);
    b->setFont(f);
    return b;
}

}  // namespace

QString rotuloModo(ModoMedicion3D modo)
{
    // A mode that is not in the table gives an empty label.
    for (const Modo& m : kModos)
        if (m.modo == modo)
            return QString::fromUtf8(m.rotulo);
    return {};
}

QString ayudaBotonModo(ModoMedicion3D modo, ModoMedicion3D actual)
{
    const QString rotulo = rotuloModo(modo);
    // With area active, its own tooltip reads "Área activo — clic para desactivar" and the
    // distance button's reads "Medir dist.".
    if (modo == actual)
        return rotulo + QStringLiteral(" activo — clic para desactivar");
    return QStringLiteral("Medir ") + rotulo.toLower();
}

BarraMedicion::BarraMedicion(QWidget* parent) : QWidget(parent)
{
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(4);
    for (int i = 0; i < 4; ++i) {
        const ModoMedicion3D modo = kModos[i].modo;
        modos_[i] = botonApilado(this, QString::fromUtf8(kModos[i].rotulo), 36, 36);
        modos_[i]->setIconSize(QSize(13, 13));
        modos_[i]->setObjectName(QString::fromLatin1(kModos[i].objeto));
        modos_[i]->setAccessibleName(QString::fromUtf8(kModos[i].nombre));
        // A switch: on while its mode is the one in use (set by actualizar, not by the click).
        modos_[i]->setCheckable(true);
        // The mode is captured by value; the signal carries only the mode, and whoever handles it
        // decides whether that turns it on or off.
        connect(modos_[i], &QToolButton::clicked, this, [this, modo] { emit modoPulsado(modo); });
        fila->addWidget(modos_[i]);
    }

    limpiar_ = botonApilado(this, QStringLiteral("Limpiar"), 36, 28);
    limpiar_->setIconSize(QSize(11, 11));
    limpiar_->setObjectName(QStringLiteral("limpiarMedicion"));
    limpiar_->setToolTip(QStringLiteral("Limpiar medición"));
    // The accessible name reuses the tooltip text.
    limpiar_->setAccessibleName(limpiar_->toolTip());
    connect(limpiar_, &QToolButton::clicked, this, &BarraMedicion::limpiarPulsado);
    fila->addWidget(limpiar_);

    cerrar_ = botonApilado(this, QStringLiteral("Cerrar"), 36, 28);
    cerrar_->setIconSize(QSize(11, 11));
    cerrar_->setObjectName(QStringLiteral("cerrarPoligono"));
    cerrar_->setToolTip(QStringLiteral("Cerrar polígono y calcular área"));
    cerrar_->setAccessibleName(cerrar_->toolTip());
    // The Close icon is set once here, while the Clear icon is set again in actualizar from the
    // palette's text colour.
    cerrar_->setIcon(icono(QStringLiteral("checkmark.circle.fill"), platform::systemColor(platform::SystemColor::green), 11));
    connect(cerrar_, &QToolButton::clicked, this, &BarraMedicion::cerrarPulsado);
    fila->addWidget(cerrar_);

    // Their slots stay when they are hidden: buttons coming and going never move the others.
    for (QToolButton* b : {limpiar_, cerrar_}) {
        QSizePolicy politica = b->sizePolicy();
        politica.setRetainSizeWhenHidden(true);
        b->setSizePolicy(politica);
    }

    limpiar_->setStyleSheet(estiloBotonPlano(colorMaterialFino(), 6));
    cerrar_->setStyleSheet(estiloBotonPlano(colorMaterialFino(), 6));

    // This first call sets every button from an empty state, including whether Clear and Close
    // start hidden.
    actualizar(EstadoMedicion{});
}

void BarraMedicion::actualizar(const EstadoMedicion& estado)
{
    const QColor amarillo = platform::systemColor(platform::SystemColor::yellow);
    const QColor texto = palette().color(QPalette::WindowText);
    QColor fondoActivo = amarillo;
    // The active mode's background is the same yellow as its icon at 0.18 alpha.
    fondoActivo.setAlphaF(0.18f);
    for (int i = 0; i < 4; ++i) {
        const ModoMedicion3D modo = kModos[i].modo;
        const bool activo = estado.modoMedicion3D == modo;
        QToolButton* b = modos_[i];
        b->setIcon(icono(QString::fromLatin1(kModos[i].simbolo), activo ? amarillo : texto, 13));
        b->setChecked(activo);
        b->setToolTip(ayudaBotonModo(modo, estado.modoMedicion3D));
        b->setStyleSheet(estiloBotonPlano(activo ? fondoActivo : colorFondoControl(), 6));
    }
    limpiar_->setIcon(icono(QStringLiteral("xmark.circle"), texto, 11));
    limpiar_->setVisible(muestraBotonLimpiar(estado));
    cerrar_->setVisible(muestraBotonCerrar(estado));
}

QToolButton* BarraMedicion::botonModo(ModoMedicion3D modo) const
{
    // A value of 1 gives index 0, the distance button; a value of 0 or above 4 gives nullptr.
    const int i = static_cast<int>(modo) - 1;
    return i >= 0 && i < 4 ? modos_[i] : nullptr;
}

}  // namespace quelva
