/*
 * A window-modal dialog for describing a new specialty by name, icon and colour. Each edit is
 * written straight into the view's disciplinas state, so that state always holds the draft. The
 * Agregar button is enabled only while nombreEspecialidadLimpio of the name is non-empty; clicking
 * it calls vista_.agregarEspecialidad and accepts. However the dialog ends, done clears
 * mostrarNuevaEsp and queues a refresh of the view. The dialog deletes itself once closed.
 */
#include "main_window/dialogos/HojaNuevaEspecialidad.h"

#include "main_window/ContentView.h"
#include "main_window/federacion/ClaveEspecialidad.h"
#include "platform/SheetButtonRow.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelva {

namespace {
// Makes a caption label at 85% of the inherited point size, in the palette's mid colour; e.g. a 10
// pt font becomes 8.5 pt.
QLabel* leyenda(const QString& texto, QWidget* padre)
{
    auto* l = new QLabel(texto, padre);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: palette(mid);"));
    return l;
}
}  // namespace

HojaNuevaEspecialidad::HojaNuevaEspecialidad(ContentView& vista, QWidget* parent) : QDialog(parent), vista_(vista)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Nueva Especialidad"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(320);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(28, 28, 28, 28);
    col->setSpacing(18);

    auto* titulo = new QLabel(QStringLiteral("Nueva Especialidad"), this);
    QFont f = titulo->font();
    f.setBold(true);
    titulo->setFont(f);
    col->addWidget(titulo);

    auto* bloqueNombre = new QVBoxLayout;
    bloqueNombre->setSpacing(6);
    auto* leyendaNombre = leyenda(QStringLiteral("Nombre"), this);
    bloqueNombre->addWidget(leyendaNombre);
    // Fields start from the draft kept in the view, so reopening the dialog shows what was typed
    // before it was last closed.
    nombre_ = new QLineEdit(vista_.disciplinas.nuevaEspNombre, this);
    leyendaNombre->setBuddy(nombre_);
    nombre_->setPlaceholderText(QStringLiteral("Ej: Sanitarias"));
    bloqueNombre->addWidget(nombre_);
    col->addLayout(bloqueNombre);

    auto* bloqueIcono = new QVBoxLayout;
    bloqueIcono->setSpacing(6);
    auto* leyendaIcono = leyenda(QStringLiteral("Ícono"), this);
    bloqueIcono->addWidget(leyendaIcono);
    icono_ = new QLineEdit(vista_.disciplinas.nuevaEspIcono, this);
    leyendaIcono->setBuddy(icono_);
    icono_->setPlaceholderText(QStringLiteral("Ej: pipe.and.drop"));
    bloqueIcono->addWidget(icono_);
    col->addLayout(bloqueIcono);

    auto* filaColor = new QHBoxLayout;
    filaColor->setSpacing(12);
    auto* leyendaColor = leyenda(QStringLiteral("Color"), this);
    filaColor->addWidget(leyendaColor);
    color_ = new QPushButton(this);
    color_->setFixedSize(44, 24);
    color_->setToolTip(QStringLiteral("Color"));
    // The button shows only the colour: the label beside it is its name.
    leyendaColor->setBuddy(color_);
    color_->setAccessibleName(leyendaColor->text());
    filaColor->addWidget(color_);
    filaColor->addStretch(1);
    col->addLayout(filaColor);

    const platform::SheetButtonRow botones = platform::makeSheetButtonRow(this, QStringLiteral("Agregar"));
    cancelar_ = botones.cancel;
    agregar_ = botones.confirm;
    col->addLayout(botones.layout);

    // The enable rule is kept in one lambda because it runs both on every name change and once at
    // the end of construction.
    auto actualizarAgregar = [this] { agregar_->setEnabled(!nombreEspecialidadLimpio(nombre_->text()).isEmpty()); };
    connect(nombre_, &QLineEdit::textChanged, this, [this, actualizarAgregar](const QString& t) {
        // Storing each keystroke in the view keeps the draft even when the dialog is cancelled.
        vista_.disciplinas.nuevaEspNombre = t;
        actualizarAgregar();
    });
    connect(icono_, &QLineEdit::textChanged, this, [this](const QString& t) { vista_.disciplinas.nuevaEspIcono = t; });
    connect(color_, &QPushButton::clicked, this, [this] {
        const QColor elegido = QColorDialog::getColor(vista_.disciplinas.nuevaEspColor, this, QStringLiteral("Color"),
                                                      QColorDialog::ShowAlphaChannel);
        // An invalid colour means the colour dialog was cancelled, so the stored colour and the
        // swatch stay as they were.
        if (elegido.isValid()) {
            vista_.disciplinas.nuevaEspColor = elegido;
            mostrarColor();
        }
    });
    connect(cancelar_, &QPushButton::clicked, this, &QDialog::reject);
    connect(agregar_, &QPushButton::clicked, this, [this] {
        // Repeats the enable rule, so agregarEspecialidad is not called while the cleaned name is
        // empty.
        if (!agregar_->isEnabled())
            return;
        vista_.agregarEspecialidad();
        accept();
    });

    // Text given to the constructors emits no textChanged, so the button state and the swatch must
    // be set once by hand.
    actualizarAgregar();
    mostrarColor();
}

void HojaNuevaEspecialidad::mostrarColor()
{
    // HexArgb keeps the alpha picked with ShowAlphaChannel; e.g. half-transparent red gives
    // #80ff0000.
    color_->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid palette(mid); border-radius: 4px; }")
                              .arg(vista_.disciplinas.nuevaEspColor.name(QColor::HexArgb)));
}

void HojaNuevaEspecialidad::done(int resultado)
{
    // done runs for accept, reject and window close alike, so the flag is cleared on every way
    // out.
    vista_.disciplinas.mostrarNuevaEsp = false;
    QDialog::done(resultado);
    // Queued, so the view rebuilds after the dialog has finished closing rather than inside the
    // click handler that closed it.
    QMetaObject::invokeMethod(&vista_, &ContentView::refrescar, Qt::QueuedConnection);
}

}  // namespace quelva
