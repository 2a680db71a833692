/*
 * Builds the floating markup toolbar and manages the two layers laid over the view while markup
 * mode is on. PanelMarkup never changes the markup state itself: each click, slider move or typed
 * character goes to ControladorComentarios. actualizar() then redraws the widgets from
 * EstadoMarkup. CapasMarkup listens for markupCambiado and, in refrescar(), creates the canvas and
 * the panel when modoMarkup turns on and retires them when it turns off. colocar() keeps the last
 * zone, so later state changes can place the layers again without being told where.
 */
#include "comments/ui/PanelMarkup.h"

#include "comments/ControladorComentarios.h"
#include "comments/ui/MarkupCanvas.h"
#include "platform/ScaledSlider.h"
#include "platform/Symbols.h"
#include "platform/SystemColors.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelva {

namespace {

// Passes the palette's components to fromRgbF as fractions, cast to float; alpha is left at fully
// opaque.
QColor colorPaleta(const ColorMarkup& c)
{
    return QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b));
}

// Draws the swatch icon: a disc inset 2 px in a 48 px square. The current colour also gets a 5 px
// white ring drawn on a circle inset 4.5 px. Half the pen width, 2.5 px, falls outside that line,
// so the ring's outer edge sits at 2 px, flush with the disc, and its inner edge at 7 px.
QIcon muestra(const QColor& color, bool actual)
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 2, 44, 44));
    if (actual) {
        p.setPen(QPen(Qt::white, 5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(4.5, 4.5, 39, 39));
    }
    return QIcon(pm);
}

// A flat auto-raise tool button showing a tinted symbol, with the help text as its tooltip and a
// hand cursor.
QToolButton* botonSimbolo(const QString& simbolo, const QColor& color, const QString& ayuda, QWidget* padre)
{
    auto* b = new QToolButton(padre);
    b->setIcon(platform::symbolIcon(simbolo, color));
    b->setIconSize(QSize(20, 20));
    b->setAutoRaise(true);
    b->setToolTip(ayuda);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The fixed 24 px height keeps a vertical line from stretching the toolbar row.
QFrame* divisorVertical(QWidget* padre)
{
    auto* d = new QFrame(padre);
    d->setFrameShape(QFrame::VLine);
    d->setFixedHeight(24);
    return d;
}

}  // namespace

PanelMarkup::PanelMarkup(ControladorComentarios& controlador, QWidget* parent)
    : QWidget(parent), controlador_(controlador)
{
    setObjectName(QStringLiteral("panelMarkup"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 12, 12, 12);
    col->setSpacing(8);

    auto* barra = new QHBoxLayout;
    barra->setSpacing(8);
    barra->addStretch(1);
    // The swatches and the two tools say which one is on: each set is checkable, one checked at a
    // time, and actualizar() checks what the state holds.
    auto* colores = new QButtonGroup(this);
    // One checkable swatch per palette entry, in palette order. The index i is captured by value,
    // so each button selects its own entry. The icons are left for actualizar() to draw.
    for (int i = 0; i < static_cast<int>(markupPaleta.size()); ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("color%1").arg(i));
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(true);
        b->setCheckable(true);
        colores->addButton(b);
        b->setToolTip(QString::fromUtf8(markupPaleta[static_cast<std::size_t>(i)].nombre));
        b->setAccessibleName(b->toolTip());
        b->setCursor(Qt::PointingHandCursor);
        // The exclusive group already checks the clicked swatch; actualizar() sets the same check
        // again from the state once the controller reports the change.
        connect(b, &QToolButton::clicked, this, [this, i] { controlador_.elegirColor(i); });
        muestras_.append(b);
        barra->addWidget(b);
    }
    barra->addWidget(divisorVertical(this));
    lapiz_ = botonSimbolo(QStringLiteral("pencil.tip"), Qt::white, QStringLiteral("Dibujo libre"), this);
    lapiz_->setObjectName(QStringLiteral("lapiz"));
    lapiz_->setAccessibleName(QStringLiteral("Dibujo libre"));
    connect(lapiz_, &QToolButton::clicked, this, [this] { controlador_.herramientaLapiz(); });
    barra->addWidget(lapiz_);
    texto_ = botonSimbolo(QStringLiteral("textformat.size"), Qt::white,
                          QStringLiteral("Agregar texto (clic donde colocar)"), this);
    texto_->setObjectName(QStringLiteral("herramientaTexto"));
    texto_->setAccessibleName(QStringLiteral("Texto"));
    connect(texto_, &QToolButton::clicked, this, [this] { controlador_.herramientaTexto(); });
    // QButtonGroup is exclusive by default, so checking one tool unchecks the other.
    auto* herramientas = new QButtonGroup(this);
    for (QToolButton* b : {lapiz_, texto_}) {
        b->setCheckable(true);
        herramientas->addButton(b);
    }
    barra->addWidget(texto_);
    barra->addWidget(divisorVertical(this));
    auto* icono = new QLabel(this);
    icono->setPixmap(platform::symbolIcon(QStringLiteral("lineweight"),
                                          platform::systemColor(platform::SystemColor::secondaryLabel))
                         .pixmap(18, 18));
    barra->addWidget(icono);
    // Width 1..10 in tenths, so the slider moves continuously; a screen reader hears the width.
    grosor_ = new platform::ScaledSlider({0, 10, 1, QString()}, this);
    grosor_->setObjectName(QStringLiteral("grosor"));
    // The raw integer range is 10..100, so each slider step is one tenth of a stroke width.
    grosor_->setRange(10, 100);
    grosor_->setFixedWidth(70);
    // The symbol before it is its label.
    icono->setAccessibleName(QStringLiteral("Grosor del trazo"));
    // As buddy, the label passes keyboard focus to the slider. The same accessible name is copied
    // to the slider and to its tooltip, so all three say the same thing.
    icono->setBuddy(grosor_);
    grosor_->setAccessibleName(icono->accessibleName());
    grosor_->setToolTip(grosor_->accessibleName());
    // The controller gets the scaled width, not the raw slider integer.
    connect(grosor_, &QSlider::valueChanged, this, [this] { controlador_.cambiarGrosor(grosor_->scaledValue()); });
    barra->addWidget(grosor_);
    barra->addWidget(divisorVertical(this));
    auto* limpiar = botonSimbolo(QStringLiteral("trash"), platform::systemColor(platform::SystemColor::red),
                                 QStringLiteral("Limpiar anotaciones"), this);
    limpiar->setObjectName(QStringLiteral("limpiar"));
    limpiar->setAccessibleName(QStringLiteral("Borrar todo"));
    connect(limpiar, &QToolButton::clicked, this, [this] { controlador_.limpiarAnotaciones(); });
    barra->addWidget(limpiar);
    barra->addStretch(1);
    col->addLayout(barra);

    // The row holding the text to place; actualizar() shows it only in text mode.
    filaTexto_ = new QWidget(this);
    auto* ft = new QHBoxLayout(filaTexto_);
    ft->setContentsMargins(0, 0, 0, 0);
    ft->setSpacing(6);
    auto* mano = new QLabel(filaTexto_);
    mano->setPixmap(platform::symbolIcon(QStringLiteral("hand.point.up"),
                                         platform::systemColor(platform::SystemColor::yellow))
                        .pixmap(18, 18));
    ft->addWidget(mano);
    campoTexto_ = new QLineEdit(filaTexto_);
    campoTexto_->setObjectName(QStringLiteral("campoTexto"));
    campoTexto_->setAccessibleName(QStringLiteral("Texto de la anotación"));
    campoTexto_->setPlaceholderText(QStringLiteral("Escribe el texto y luego clic en la vista…"));
    // textEdited fires only on user edits, not on setText. So when actualizar() writes the state's
    // text back into a field, it is not echoed to the controller. The same holds for the author
    // and description fields.
    connect(campoTexto_, &QLineEdit::textEdited, this, [this](const QString& t) { controlador_.cambiarTextoPendiente(t); });
    ft->addWidget(campoTexto_, 1);
    col->addWidget(filaTexto_);

    auto* form = new QHBoxLayout;
    form->setSpacing(8);
    autor_ = new QLineEdit(this);
    autor_->setObjectName(QStringLiteral("autor"));
    autor_->setAccessibleName(QStringLiteral("Autor"));
    autor_->setPlaceholderText(QStringLiteral("Autor"));
    autor_->setFixedWidth(120);
    connect(autor_, &QLineEdit::textEdited, this, [this](const QString& t) { controlador_.cambiarAutor(t); });
    form->addWidget(autor_);
    descripcion_ = new QLineEdit(this);
    descripcion_->setObjectName(QStringLiteral("descripcion"));
    descripcion_->setAccessibleName(QStringLiteral("Descripción del comentario"));
    descripcion_->setPlaceholderText(QStringLiteral("Descripción del comentario…"));
    connect(descripcion_, &QLineEdit::textEdited, this,
            [this](const QString& t) { controlador_.cambiarDescripcion(t); });
    form->addWidget(descripcion_, 1);
    auto* guardar = new QToolButton(this);
    guardar->setObjectName(QStringLiteral("guardar"));
    guardar->setText(QStringLiteral("Guardar"));
    guardar->setIcon(platform::symbolIcon(QStringLiteral("checkmark.circle.fill"),
                                          platform::systemColor(platform::SystemColor::green)));
    guardar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    guardar->setAutoRaise(true);
    QFont negrita = guardar->font();
    negrita.setBold(true);
    guardar->setFont(negrita);
    // Saving is left entirely to the controller; the panel only learns the outcome through the
    // next actualizar() or through its removal.
    connect(guardar, &QToolButton::clicked, this, [this] { controlador_.guardarComentario(); });
    form->addWidget(guardar);
    auto* cancelar = botonSimbolo(QStringLiteral("xmark.circle"), platform::systemColor(platform::SystemColor::red),
                                  QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("cancelar"));
    cancelar->setAccessibleName(QStringLiteral("Cancelar"));
    connect(cancelar, &QToolButton::clicked, this, [this] { controlador_.cancelarMarkup(); });
    form->addWidget(cancelar);
    col->addLayout(form);

    // Flat, with a style sheet of their own, they get the application's focus ring: the style's
    // own focus frame hardly shows on the dark panel.
    for (QToolButton* b : findChildren<QToolButton*>())
        b->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; border-radius: 5px;"
                                        " padding: 3px; } QToolButton:hover { background: rgba(255,255,255,30); }"
                                        " QToolButton:pressed { background: rgba(255,255,255,50); }"));

    // Runs last, because it reads every widget built above.
    actualizar();
}

// Brings every control in line with EstadoMarkup. It is called from the constructor and again by
// CapasMarkup on each markupCambiado.
void PanelMarkup::actualizar()
{
    const EstadoMarkup& e = controlador_.estado();
    for (int i = 0; i < muestras_.size(); ++i) {
        // Every swatch is redrawn, because the ring moves to whichever index the state now holds.
        muestras_[i]->setIcon(muestra(colorPaleta(markupPaleta[static_cast<std::size_t>(i)]), i == e.markupColorIdx));
        muestras_[i]->setChecked(i == e.markupColorIdx);
    }
    const QColor primario = Qt::white;
    const QColor secundario = platform::systemColor(platform::SystemColor::secondaryLabel);
    // The active tool is drawn white and the other one in the secondary label colour.
    lapiz_->setIcon(platform::symbolIcon(QStringLiteral("pencil.tip"), e.markupModoTexto ? secundario : primario));
    texto_->setIcon(platform::symbolIcon(QStringLiteral("textformat.size"), e.markupModoTexto ? primario : secundario));
    (e.markupModoTexto ? texto_ : lapiz_)->setChecked(true);
    {
        // Blocking signals stops setScaledValue from firing valueChanged, which would send the
        // state's own width back to the controller as if the user had changed it.
        const QSignalBlocker bloqueo(grosor_);
        grosor_->setScaledValue(e.markupGrosor);
    }
    // Showing or hiding this row changes the panel's height; the markupCambiado handler calls
    // colocar() afterwards to move the panel accordingly.
    filaTexto_->setVisible(e.markupModoTexto);
    // A field's text is replaced only when the state says something else (a reset).
    if (campoTexto_->text() != e.markupTextoPend)
        campoTexto_->setText(e.markupTextoPend);
    if (autor_->text() != e.markupAutor)
        autor_->setText(e.markupAutor);
    if (descripcion_->text() != e.markupDescripcion)
        descripcion_->setText(e.markupDescripcion);
}

// Paints a dark, semi-transparent rounded panel. WA_TranslucentBackground lets the area outside
// the 14 px corners show what lies beneath.
void PanelMarkup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 46, 225));
    p.drawRoundedRect(QRectF(rect()), 14, 14);
}

// Parented to the column, so it is destroyed with it. Each state change refreshes the canvas and,
// while a panel exists, the panel and its placement.
CapasMarkup::CapasMarkup(ControladorComentarios& controlador, QWidget* columna)
    : QObject(columna), controlador_(controlador), columna_(columna)
{
    connect(&controlador_, &ControladorComentarios::markupCambiado, this, [this] {
        actualizarCanvas();
        if (panel_) {
            panel_->actualizar();
            // Re-placed because actualizar() can show or hide the text row, and adjustSize()
            // inside colocar() then gives the panel a new height.
            colocar(zona_);
        }
    });
}

// Rebuilds the canvas's view description from the state. Does nothing when there is no canvas or
// it is not a MarkupCanvasNSView. The stroke and text accessors return references into the state,
// so drawing on the canvas edits the state's own vectors.
void CapasMarkup::actualizarCanvas()
{
    auto* canvas = qobject_cast<MarkupCanvasNSView*>(canvas_.data());
    if (!canvas)
        return;
    EstadoMarkup& e = controlador_.estado();
    MarkupCanvasView v;
    v.trazados = [&e]() -> std::vector<TrazadoMarkup>& { return e.trazadosActivos; };
    v.textos = [&e]() -> std::vector<TextoMarkup>& { return e.textosActivos; };
    // The colour index is held to 0..4 before indexing the palette, so an index outside that range
    // picks an end colour instead.
    const ColorMarkup& c = markupPaleta[static_cast<std::size_t>(std::clamp(e.markupColorIdx, 0, 4))];
    v.colorR = c.r;
    v.colorG = c.g;
    v.colorB = c.b;
    v.grosor = e.markupGrosor;
    v.modoTexto = e.markupModoTexto;
    v.textoPendiente = e.markupTextoPend;
    v.updateNSView(*canvas);
}

// Called when markup mode may have changed. When off, it retires both layers. When on, it creates
// any missing ones and then updates and places them in that order.
void CapasMarkup::refrescar()
{
    EstadoMarkup& e = controlador_.estado();
    if (!e.modoMarkup) {
        // A new canvas each time markup mode starts. Save and cancel are clicks on the panel,
        // and Qt still reaches the clicked button once this returns: retire, delete later.
        for (QWidget* capa : {canvas_.data(), static_cast<QWidget*>(panel_.data())})
            if (capa) {
                capa->hide();
                capa->deleteLater();
            }
        // Clearing markupCanvasRef leaves the state with no pointer to a canvas that is about to
        // be deleted.
        canvas_ = nullptr;
        panel_ = nullptr;
        e.markupCanvasRef = nullptr;
        return;
    }
    // The canvas and panel are created together the first time through. After that only the update
    // and placement below run.
    if (!canvas_) {
        MarkupCanvasView v;
        v.trazados = [&e]() -> std::vector<TrazadoMarkup>& { return e.trazadosActivos; };
        v.textos = [&e]() -> std::vector<TextoMarkup>& { return e.textosActivos; };
        v.canvasRef = [&e](QWidget* canvas) { e.markupCanvasRef = canvas; };
        // When the canvas changes the strokes or texts itself, this pushes the state back into it.
        v.alCambiar = [this] { actualizarCanvas(); };
        MarkupCanvasNSView* canvas = v.makeNSView(columna_);
        canvas->setObjectName(QStringLiteral("markupCanvas"));
        canvas_ = canvas;
        canvas_->show();
        panel_ = new PanelMarkup(controlador_, columna_);
        panel_->show();
    }
    actualizarCanvas();
    panel_->actualizar();
    colocar(zona_);
}

// Remembers the zone and, when both layers exist, covers it with the canvas and puts the panel 20
// px in from each side and 16 px above its bottom edge. For example, with zone (0, 0, 800×600) and
// a panel 100 px tall, the width is 760, x is 20, and y is 599 + 1 − 16 − 100 = 484.
void CapasMarkup::colocar(const QRect& zona)
{
    zona_ = zona;
    // The zone is stored even with no layers, so refrescar() can place them as soon as it creates
    // them.
    if (!canvas_ || !panel_)
        return;
    canvas_->setGeometry(zona);
    canvas_->raise();
    // max(0, …) keeps the width from going negative for zones narrower than 40 px.
    const int ancho = std::max(0, zona.width() - 40);
    panel_->setFixedWidth(ancho);
    // With the width fixed, adjustSize() works out the height the layout needs, which the vertical
    // position then uses.
    panel_->adjustSize();
    panel_->move(zona.left() + 20, zona.bottom() + 1 - 16 - panel_->height());
    panel_->raise();
}

}  // namespace quelva
