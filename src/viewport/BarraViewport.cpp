/*
 * Builds a column of viewport buttons pinned to the top-right corner of its parent: zoom extents,
 * a slot for a measurement group supplied later, the camera-section button and the preset-view
 * buttons, separated by thin lines. The column sizes itself to its size hint and moves again when
 * its layout changes, when its parent changes, and when the parent resizes, which it learns
 * through an event filter on the parent. A mask covering only its visible buttons lets clicks
 * elsewhere reach the 3D view; the mask is rebuilt on each placement and resize, and whenever a
 * filtered measurement button is shown or hidden. Clicks leave as the signals encuadrarTodoPulsado
 * and presetPulsado.
 */
#include "viewport/BarraViewport.h"

#include "platform/SystemColors.h"
#include "viewport/BotonCorteCamara.h"
#include "viewport/EstiloViewport.h"
#include "platform/Symbols.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QRegion>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelva {

namespace {

QFrame* divisor(QWidget* padre)
{
    auto* linea = new QFrame(padre);
    linea->setFrameShape(QFrame::HLine);
    linea->setFixedWidth(36);
    linea->setFixedHeight(1);
    linea->setStyleSheet(QStringLiteral("background: rgba(0,0,0,50); border: none;"));
    return linea;
}

}  // namespace

BarraViewport::BarraViewport(EstadoCorteCamara& corte, std::function<void()> alCambiarCorte, QWidget* parent)
    : QWidget(parent)
{
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(12, 12, 12, 12);
    columna->setSpacing(6);
    columna->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    const QColor primario = platform::systemColor(platform::SystemColor::primaryLabel);

    encuadrar_ = new QToolButton(this);
    encuadrar_->setIcon(platform::symbolIcon(QStringLiteral("scope"), primario));
    encuadrar_->setIconSize(QSize(22, 22));
    encuadrar_->setToolTip(QStringLiteral("Zoom extents"));
    encuadrar_->setAccessibleName(QStringLiteral("Zoom extents"));
    encuadrar_->setStyleSheet(estiloBotonPlano(colorMaterialFino(), 8, 10));
    connect(encuadrar_, &QToolButton::clicked, this, &BarraViewport::encuadrarTodoPulsado);
    columna->addWidget(encuadrar_, 0, Qt::AlignHCenter);

    columna->addWidget(divisor(this), 0, Qt::AlignHCenter);
    // This empty layout sits between the first two dividers, so the group given to
    // setGrupoMedicion lands there.
    ranuraMedicion_ = new QVBoxLayout;
    ranuraMedicion_->setContentsMargins(0, 0, 0, 0);
    columna->addLayout(ranuraMedicion_);
    columna->addWidget(divisor(this), 0, Qt::AlignHCenter);

    corte_ = new BotonCorteCamara(corte, std::move(alCambiarCorte), this);
    columna->addWidget(corte_, 0, Qt::AlignHCenter);
    columna->addWidget(divisor(this), 0, Qt::AlignHCenter);

    for (size_t i = 0; i < kBotonesPreset.size(); ++i) {
        const BotonPreset& datos = kBotonesPreset[i];
        auto* boton = new QToolButton(this);
        boton->setText(QString::fromUtf8(datos.etiqueta));
        boton->setToolTip(QString::fromUtf8(datos.etiqueta));
        boton->setIcon(platform::symbolIcon(QString::fromUtf8(datos.simbolo), primario));
        boton->setIconSize(QSize(14, 14));
        boton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        boton->setFont(fuenteSistema(6));
        boton->setFixedSize(36, 36);
        boton->setStyleSheet(estiloBotonPlano(colorMaterialFino(), 6));
        const VistaPreset preset = datos.preset;
        // The preset is captured by value for the lambda.
        connect(boton, &QToolButton::clicked, this, [this, preset] { emit presetPulsado(preset); });
        columna->addWidget(boton, 0, Qt::AlignHCenter);
        // presets_ follows the order of kBotonesPreset, which botonPreset relies on.
        presets_[i] = boton;
    }
    // The filter on the parent brings its resizes to eventFilter; a parent set later is picked up
    // in event on ParentChange.
    if (parent)
        parent->installEventFilter(this);
    colocar();
}

bool BarraViewport::event(QEvent* event)
{
    // The base handler runs first, so the layout is processed before the bar is placed again.
    const bool r = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ParentChange) {
        if (event->type() == QEvent::ParentChange && parentWidget())
            parentWidget()->installEventFilter(this);
        colocar();
    }
    return r;
}

bool BarraViewport::eventFilter(QObject* objeto, QEvent* event)
{
    // A parent resize moves the bar, while a Show or Hide from any other filtered object, a
    // measurement button, rebuilds only the mask.
    if (objeto == parentWidget() && event->type() == QEvent::Resize)
        colocar();
    else if (objeto != parentWidget() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        actualizarMascara();  // a button of the measurement group came or went in its kept slot
    return QWidget::eventFilter(objeto, event);
}

void BarraViewport::colocar()
{
    // With a parent 800 px wide and a bar 60 px wide, the bar goes to x 740, y 0.
    resize(sizeHint());
    if (QWidget* padre = parentWidget())
        move(padre->width() - width(), 0);
    actualizarMascara();
}

void BarraViewport::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    actualizarMascara();
}

void BarraViewport::actualizarMascara()
{
    // Clicks between the buttons, and on the empty slots the measurement group keeps for its
    // hidden buttons, go through to the 3D view underneath.
    QRegion zona;
    for (QObject* hijo : children()) {
        auto* w = qobject_cast<QWidget*>(hijo);
        // Hidden children and separate windows add no area.
        if (!w || w->isHidden() || w->isWindow())
            continue;
        if (w != grupoMedicion_) {
            // Each child's area is widened by 1 px on every side.
            zona += w->geometry().adjusted(-1, -1, 1, 1);
            continue;
        }
        // For the measurement group, only the buttons visible in this bar count, so the empty
        // slots that hidden buttons keep let clicks through.
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(this))
                zona += QRect(b->mapTo(this, QPoint(0, 0)), b->size()).adjusted(-1, -1, 1, 1);
    }
    // When no child adds any area, the whole rectangle is used instead of an empty region.
    setMask(zona.isEmpty() ? QRegion(rect()) : zona);
}

void BarraViewport::setGrupoMedicion(QWidget* grupo)
{
    if (grupoMedicion_) {
        // The previous group leaves the layout and is deleted on a later event-loop pass, so each
        // call replaces the group and the bar takes ownership of the new one.
        ranuraMedicion_->removeWidget(grupoMedicion_);
        grupoMedicion_->deleteLater();
    }
    grupoMedicion_ = grupo;
    if (grupo) {
        // Reparenting makes the group one of this bar's children, where actualizarMascara looks
        // for its buttons.
        grupo->setParent(this);
        ranuraMedicion_->addWidget(grupo, 0, Qt::AlignHCenter);
        grupo->show();
        // Tab goes down the bar as it is drawn: the group comes in between, not last.
        QWidget* anterior = encuadrar_;
        for (QAbstractButton* b : grupo->findChildren<QAbstractButton*>()) {
            // Each button's Show and Hide events now reach eventFilter.
            b->installEventFilter(this);
            QWidget::setTabOrder(anterior, b);
            anterior = b;
        }
        // The resulting tab order is zoom extents, then the group's buttons, then the section
        // button.
        QWidget::setTabOrder(anterior, corte_);
    }
}

QToolButton* BarraViewport::botonPreset(VistaPreset preset) const
{
    // A preset that is not in the table gives nullptr.
    for (size_t i = 0; i < kBotonesPreset.size(); ++i)
        if (kBotonesPreset[i].preset == preset)
            return presets_[i];
    return nullptr;
}

}  // namespace quelva
