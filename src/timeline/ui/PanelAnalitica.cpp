/*
 * Builds the analytics panel: a two-button segmented selector above a stacked widget whose pages
 * are a scroll area holding the EVM column (page 0) and the S-curve panel (page 1). The visible
 * page follows the controller's panelModo, where 0 means EVM and any other value the S-curve.
 * Clicking a segment only asks the controller to change the mode. refrescar reads the mode back,
 * checks the matching button, switches the page and refreshes only the face on show.
 * refrescarLectura is the lighter path: it repaints just the S-curve surface while that face is
 * shown.
 */
#include "timeline/ui/PanelAnalitica.h"

#include "timeline/ControladorTimeLiner.h"
#include "timeline/ui/ColumnaEVM.h"
#include "timeline/ui/VistaCurvaS.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quelva {

namespace {

// One half of the selector; `esquinas` is extra CSS placed in the %1 slot so that only the outer
// corners of the pair are rounded, and the checked state brightens the background.
QPushButton* segmento(const QString& texto, const char* nombre, const char* esquinas, QWidget* padre)
{
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setCheckable(true);
    b->setFocusPolicy(Qt::TabFocus);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setStyleSheet(QStringLiteral("QPushButton { color: rgba(255,255,255,220); background: rgba(255,255,255,18);"
                                    " border: 1px solid rgba(255,255,255,30); padding: 3px 6px; %1 }"
                                    " QPushButton:checked { background: rgba(255,255,255,60); }")
                         .arg(QString::fromLatin1(esquinas)));
    return b;
}

}  // namespace

PanelAnalitica::PanelAnalitica(ControladorTimeLiner& controlador, QWidget* parent) : QWidget(parent), c_(controlador)
{
    setObjectName(QStringLiteral("panelAnalisis"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* selector = new QHBoxLayout;
    selector->setContentsMargins(10, 10, 10, 10);
    selector->setSpacing(0);
    evm_ = segmento(QStringLiteral("EVM / Costo"), "segmentoEVM",
                    "border-top-left-radius: 5px; border-bottom-left-radius: 5px;", this);
    curvaS_ = segmento(QStringLiteral("S-Curve"), "segmentoCurvaS",
                       "border-top-right-radius: 5px; border-bottom-right-radius: 5px;", this);
    // The group's ids 0 and 1 are the panelModo values that refrescar compares against, so the two
    // must stay in step.
    auto* grupo = new QButtonGroup(this);
    grupo->setExclusive(true);
    grupo->addButton(evm_, 0);
    grupo->addButton(curvaS_, 1);
    selector->addWidget(evm_);
    selector->addWidget(curvaS_);
    col->addLayout(selector);
    auto* divisor = new QFrame(this);
    divisor->setFrameShape(QFrame::HLine);
    divisor->setStyleSheet(QStringLiteral("color: rgba(255,255,255,30);"));
    col->addWidget(divisor);

    caras_ = new QStackedWidget(this);
    desplazable_ = new QScrollArea(caras_);
    desplazable_->setObjectName(QStringLiteral("desplazamientoEVM"));
    desplazable_->setFrameShape(QFrame::NoFrame);
    desplazable_->setWidgetResizable(true);
    desplazable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazable_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The package cards in it take the keyboard, and move it along as they go.
    desplazable_->setFocusPolicy(Qt::NoFocus);
    desplazable_->viewport()->setAutoFillBackground(false);
    // Created without a parent; setWidget below makes the scroll area its owner.
    columna_ = new ColumnaEVM(controlador);
    columna_->setAutoFillBackground(false);
    desplazable_->setWidget(columna_);
    panelCurvaS_ = new PanelCurvaS(controlador, caras_);
    // The order of addWidget fixes the page indices 0 and 1 that refrescar passes to
    // setCurrentIndex.
    caras_->addWidget(desplazable_);
    caras_->addWidget(panelCurvaS_);
    col->addWidget(caras_, 1);

    // The click does not switch the page itself; the page only changes when refrescar reads the
    // new mode back.
    connect(grupo, &QButtonGroup::idClicked, this, [this](int id) { c_.setPanelModo(id); });
    refrescar();
}

void PanelAnalitica::refrescar()
{
    // Both buttons are set explicitly so they match the mode even when it was changed from outside
    // the group.
    const bool evm = c_.estado().panelModo == 0;
    evm_->setChecked(evm);
    curvaS_->setChecked(!evm);
    caras_->setCurrentIndex(evm ? 0 : 1);
    if (evm)
        columna_->refrescar();
    else
        panelCurvaS_->refrescar();
}

void PanelAnalitica::refrescarLectura()
{
    // On the EVM face nothing is repainted here; the S-curve surface redraws its scrubber and
    // readout on each paint.
    if (c_.estado().panelModo != 0)
        panelCurvaS_->superficie()->update();
}

}  // namespace quelva
