#include "comments/ui/HojaDetalleComentario.h"

#include "comments/ui/EstiloComentarios.h"
#include "comments/ui/ImagenComentario.h"
#include "platform/TextBreaks.h"
#include "platform/UserDate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quelva {

namespace {

// Past this many lines the description scrolls, and the picture keeps the rest of the sheet.
constexpr int kLineasVisibles = 8;
// Far more characters than that many lines of the widest sheet hold.
constexpr qsizetype kPrefijoMedido = 6000;
// A text view lays out a paragraph whole before it shows any of it.
constexpr qsizetype kParrafoMaximo = 10000;

// The whole description, as tall as its text up to kLineasVisibles lines and scrolling past them.
// The reader can select it, and walk and scroll it from the keyboard.
class TextoDescripcion : public QPlainTextEdit {
public:
    TextoDescripcion(const QString& texto, QWidget* parent) : QPlainTextEdit(parent), texto_(texto)
    {
        setObjectName(QStringLiteral("descripcion"));
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document()->setDocumentMargin(0);
        QFont f = font();
        f.setPixelSize(13);
        setFont(f);
        setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: white; }"));
        setPlainText(platform::paragraphsOfAtMost(texto, kParrafoMaximo));
        QSizePolicy politica(QSizePolicy::Expanding, QSizePolicy::Fixed);
        politica.setHeightForWidth(true);
        setSizePolicy(politica);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override
    {
        if (ancho != anchoMedido_) {
            // Measured on what the first lines can hold, whatever the length, line by line as the
            // view lays them out.
            QString medido = texto_.left(kPrefijoMedido);
            medido.replace(QLatin1Char('\n'), QChar::LineSeparator);
            QTextLayout disposicion(medido, font());
            QTextOption opcion;
            opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            disposicion.setTextOption(opcion);
            disposicion.beginLayout();
            qreal alto = 0;
            int lineas = 0;
            for (QTextLine l = disposicion.createLine(); l.isValid() && lineas < kLineasVisibles;
                 l = disposicion.createLine(), ++lineas) {
                l.setLineWidth(std::max(1, ancho - 2 * frameWidth()));
                alto += l.height();
            }
            disposicion.endLayout();
            anchoMedido_ = ancho;
            altoMedido_ = int(std::ceil(alto)) + 2 * frameWidth() + 2;
        }
        return altoMedido_;
    }
    QSize sizeHint() const override { return {400, heightForWidth(width() > 0 ? width() : 400)}; }
    QSize minimumSizeHint() const override { return {100, heightForWidth(width() > 0 ? width() : 400)}; }

private:
    QString texto_;
    mutable int anchoMedido_ = -1;
    mutable int altoMedido_ = 0;
};

}  // namespace

HojaDetalleComentario::HojaDetalleComentario(const ComentarioMarkup& c, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("hojaDetalleComentario"));
    setWindowTitle(c.tag);
    setWindowModality(Qt::WindowModal);
    setMinimumSize(640, 400);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(16);

    auto* cabecera = new QHBoxLayout;
    auto* textos = new QVBoxLayout;
    textos->setSpacing(4);
    textos->addWidget(etiquetaComentario(c.tag, 17, true, colorTag(), this));
    if (!c.descripcion.isEmpty())
        textos->addWidget(new TextoDescripcion(c.descripcion, this));
    textos->addWidget(filaIcono(QStringLiteral("person.fill"), c.autor, 12, colorSecundario(), this));
    auto* fecha = etiquetaComentario(
        platform::formatUserDate(c.fecha, platform::DateStyle::medium, platform::DateStyle::short_), 12, false,
        colorTerciario(), this);
    fecha->setObjectName(QStringLiteral("fecha"));
    textos->addWidget(fecha);
    cabecera->addLayout(textos, 1);
    auto* cerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("cerrar"));
    connect(cerrar, &QPushButton::clicked, this, [this] {
        emit cerrarPulsado();
        accept();
    });
    cabecera->addWidget(cerrar, 0, Qt::AlignTop);
    // The keyboard starts on "Cerrar", as before the description could take it; Tab reaches it.
    cerrar->setDefault(true);
    cerrar->setFocus();
    col->addLayout(cabecera);

    const QImage imagen = c.imagenJPEG ? QImage::fromData(*c.imagenJPEG, "JPEG") : QImage();
    if (!imagen.isNull()) {
        auto* img = new ImagenComentario(imagen, 10, this);
        img->setObjectName(QStringLiteral("imagen"));
        col->addWidget(img, 1);
    } else {
        auto* sin = etiquetaComentario(QStringLiteral("Sin captura de pantalla"), 13, false, colorTerciario(), this);
        sin->setObjectName(QStringLiteral("sinCaptura"));
        col->addWidget(sin);
        col->addStretch(1);
    }
}

}  // namespace quelva
