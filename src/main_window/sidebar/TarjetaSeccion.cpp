#include "main_window/sidebar/TarjetaSeccion.h"

#include "platform/PaintedItems.h"
#include "platform/Symbols.h"
#include "platform/SystemColors.h"

#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quelva {

TarjetaSeccion::TarjetaSeccion(const std::optional<QString>& titulo, QWidget* contenido, QWidget* parent)
    : QWidget(parent), titulo_(titulo), contenido_(contenido)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (titulo_) {
        auto* etiqueta = new QLabel(titulo_->toUpper(), this);
        etiqueta->setObjectName(QStringLiteral("tituloTarjeta"));
        QFont f = etiqueta->font();
        f.setPixelSize(15);
        f.setWeight(QFont::DemiBold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
        etiqueta->setFont(f);
        etiqueta->setStyleSheet(QStringLiteral("color: rgba(255,255,255,150); background: transparent;"));
        etiqueta->setContentsMargins(10, 8, 10, 6);
        // One line: the sidebar is at least as wide as its longest title.
        col->addWidget(etiqueta);
        auto* divisor = new QFrame(this);
        divisor->setFrameShape(QFrame::HLine);
        divisor->setFixedHeight(1);
        divisor->setStyleSheet(QStringLiteral("background: rgba(255,255,255,30); border: none;"));
        col->addWidget(divisor);
    }
    envoltura_ = new QVBoxLayout;
    envoltura_->setContentsMargins(10, 8, 10, 8);
    envoltura_->setSpacing(4);
    contenido_->setParent(this);
    envoltura_->addWidget(contenido_);
    col->addLayout(envoltura_);
    setStyleSheet(QStringLiteral("color: white;"));
    // Said when the card holds the focus for a control that is gone.
    setAccessibleName(titulo_.value_or(QString()));
}

namespace {

// The widget of the new content built where `foco` was in the old one: same class, same name,
// same place among the widgets of that name.
QWidget* homologo(QWidget* viejo, QWidget* nuevo, QWidget* foco)
{
    if (foco == viejo)
        return nuevo;
    if (foco->objectName().isEmpty())
        return nullptr;
    const QList<QWidget*> antes = viejo->findChildren<QWidget*>(foco->objectName());
    const QList<QWidget*> ahora = nuevo->findChildren<QWidget*>(foco->objectName());
    const qsizetype i = antes.indexOf(foco);
    if (i < 0 || i >= ahora.size() || ahora[i]->metaObject() != foco->metaObject() || !ahora[i]->isEnabled())
        return nullptr;
    return ahora[i];
}

// The widget of `contenido` that took the place of the control named `lugar`.
QWidget* relevo(QWidget& contenido, const QString& lugar)
{
    if (lugar.isEmpty())
        return nullptr;
    for (QWidget* w : contenido.findChildren<QWidget*>())
        if (w->property(TarjetaSeccion::kRelevoDe).toString() == lugar && w->isEnabled())
            return w;
    return nullptr;
}

}  // namespace

void TarjetaSeccion::cambiarContenido(QWidget* contenido)
{
    QWidget* viejo = contenido_;
    contenido_ = contenido;
    contenido_->setParent(this);
    delete envoltura_->replaceWidget(viejo, contenido_);
    contenido_->show();
    // Focus in the old content moves to its counterpart (on a painted row, to the same row) or to
    // what took its place, else stays with the card until something does. Left to the window, it
    // would go on to the next control of the column, which scrolls there.
    QWidget* foco = window()->focusWidget();
    if (foco && (foco == viejo || viejo->isAncestorOf(foco))) {
        QWidget* destino = platform::carryItemFocus(*foco, *contenido_);
        if (!destino)
            destino = homologo(viejo, contenido_, foco);
        if (!destino)
            destino = relevo(*contenido_, foco->objectName());
        if (destino) {
            destino->setFocus(Qt::OtherFocusReason);
        } else {
            setFocus(Qt::OtherFocusReason);
            lugar_ = foco->objectName();
        }
    } else if (foco == this) {
        if (QWidget* destino = relevo(*contenido_, lugar_))
            destino->setFocus(Qt::OtherFocusReason);
    }
    viejo->hide();
    viejo->setParent(nullptr);
    viejo->deleteLater();
}

void TarjetaSeccion::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath forma;
    forma.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 8, 8);
    p.fillPath(forma, QColor::fromRgbF(0.28f, 0.28f, 0.28f, 0.85f));
    if (hasFocus()) {
        // Holding the focus for a control that is gone.
        p.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight).lighter(150), 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
        return;
    }
    p.setPen(QPen(QColor(255, 255, 255, int(0.07 * 255)), 0.5));
    p.drawPath(forma);
}

void TarjetaSeccion::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void TarjetaSeccion::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // The user took the keyboard elsewhere: what comes later takes nobody's place. Not when
    // another window or a menu took it for a while.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        lugar_.clear();
    update();
}

CabeceraMarca::CabeceraMarca(QWidget* parent) : QWidget(parent)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* fila = new QWidget(this);
    fila->setFixedHeight(44);
    auto* filaLayout = new QHBoxLayout(fila);
    filaLayout->setContentsMargins(12, 8, 12, 8);
    filaLayout->setSpacing(8);
    filaLayout->addStretch(1);

    auto* simbolo = new QLabel(fila);
    QPixmap pix(40, 40);
    pix.setDevicePixelRatio(2);
    pix.fill(Qt::transparent);
    {
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor azul = platform::systemColor(platform::SystemColor::blue);
        QLinearGradient gradiente(0, 0, 0, 20);
        gradiente.setColorAt(0, azul.lighter(135));
        gradiente.setColorAt(1, azul);
        platform::paintSymbol(p, QRectF(0, 0, 20, 20), QStringLiteral("cube.transparent.fill"), QBrush(gradiente));
    }
    simbolo->setPixmap(pix);
    filaLayout->addWidget(simbolo);

    auto* nombre = new QLabel(QStringLiteral("QUELVA"), fila);
    QFont f = nombre->font();
    f.setPixelSize(15);
    f.setBold(true);
    nombre->setFont(f);
    filaLayout->addWidget(nombre);
    filaLayout->addStretch(1);
    col->addWidget(fila);

    auto* divisor = new QFrame(this);
    divisor->setFrameShape(QFrame::HLine);
    divisor->setFixedHeight(1);
    divisor->setStyleSheet(QStringLiteral("background: rgba(255,255,255,30); border: none;"));
    col->addWidget(divisor);
}

}  // namespace quelva
