// The painted comment rows of the sidebar card: their buttons from the mouse, the keyboard and
// assistive tools, their help texts, their height as the width changes, and the detail sheet.

#include "comments/ControladorComentarios.h"
#include "comments/ui/FilasComentarios.h"
#include "comments/ui/HojaDetalleComentario.h"
#include "comments/ui/TextoLargo.h"
#include "main_window/ContentView.h"
#include "support/Activar.h"
#include "support/Esperar.h"

#include <QAccessible>
#include <QClipboard>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

using namespace quelva;
using Parte = FilasComentarios::Parte;

namespace {

// Builds a comment with the given tag and description and a fixed author and time, so every row
// has an author and a date part. An empty description, the default, gives a row whose description
// part is a null rectangle, as the two-line test checks.
ComentarioMarkup comentario(const QString& tag, const QString& descripcion = {})
{
    ComentarioMarkup c;
    c.tag = tag;
    c.autor = QStringLiteral("Ana Pérez");
    c.descripcion = descripcion;
    c.fecha = QDateTime(QDate(2025, 3, 1), QTime(9, 30));
    return c;
}

// The rows between two buttons, in a window of their own.
struct Banco {
    // Members are built in declaration order. `estado` must come before `controlador`, which is
    // built from it, and `ventana` before `antes`, which is parented to it. The widgets belong to
    // `ventana` and go with it.
    EstadoMarkup estado;
    ControladorComentarios controlador{estado, {}};
    QWidget ventana;
    // Created here, before the rows and `despues` are created in the constructor, so Tab order
    // runs `antes`, rows, `despues`. The keyboard tests step through that chain.
    QPushButton* antes = new QPushButton(QStringLiteral("antes"), &ventana);
    FilasComentarios* filas = nullptr;
    QPushButton* despues = nullptr;

    // The comments are moved into the state first. The rows are then handed `estado.comentarios`
    // itself, not a copy. Edits the tests make to that vector afterwards are what the buttons act
    // on.
    explicit Banco(std::vector<ComentarioMarkup> comentarios, int ancho = 280)
    {
        estado.comentarios = std::move(comentarios);
        auto* col = new QVBoxLayout(&ventana);
        col->addWidget(antes);
        filas = new FilasComentarios(controlador, estado.comentarios, &ventana);
        col->addWidget(filas);
        despues = new QPushButton(QStringLiteral("después"), &ventana);
        col->addWidget(despues);
        // The stretch takes the window's spare height, so the rows keep the height they ask for
        // rather than being spread over 600 pixels.
        col->addStretch(1);
        ventana.resize(ancho, 600);
        ventana.show();
    }
    // Clicks the centre of the part's rectangle as the rows report it, so a click lands on the
    // button at whatever width the rows were laid out.
    void clic(int fila, Parte boton) { QTest::mouseClick(filas, Qt::LeftButton, {}, filas->rectParte(fila, boton).center()); }
};

}  // namespace

TEST(FilasComentarios, EachButtonActsOnItsOwnCommentAsItIsNow)
{
    Banco b({comentario("MRK-001"), comentario("MRK-002", "Junta abierta"), comentario("MRK-003")});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.ventana));
    ASSERT_EQ(b.filas->cantidad(), 3);

    // The detail shows the comment as the state holds it now, not as the row was built.
    b.estado.comentarios[1].descripcion = QStringLiteral("Junta cerrada");
    // The description was changed after the rows were built. The detail must carry "Junta
    // cerrada", read from the state at click time.
    b.clic(1, Parte::verDetalle);
    ASSERT_TRUE(b.estado.detalleComentario);
    EXPECT_EQ(b.estado.detalleComentario->id, b.estado.comentarios[1].id);
    EXPECT_EQ(b.estado.detalleComentario->descripcion, "Junta cerrada");
    // Cleared so the next checks see only what their own click did.
    b.estado.detalleComentario.reset();

    // Minus marks row 2's comment as pending deletion by id, and opens no detail.
    b.clic(2, Parte::eliminar);
    EXPECT_EQ(b.estado.comentarioPendElim, b.estado.comentarios[2].id);
    b.estado.comentarioPendElim.reset();

    // Released off the button it was pressed on: nothing.
    QTest::mousePress(b.filas, Qt::LeftButton, {}, b.filas->rectParte(0, Parte::verDetalle).center());
    // The release lands on the tag of the same row. A button acts only when press and release are
    // both on it.
    QTest::mouseRelease(b.filas, Qt::LeftButton, {}, b.filas->rectParte(0, Parte::tag).center());
    EXPECT_FALSE(b.estado.detalleComentario);
    // A comment gone meanwhile has no detail to show.
    b.estado.comentarios.erase(b.estado.comentarios.begin());
    // The rows were not rebuilt, so row 0 still stands for the erased comment. The state no longer
    // holds it, so no detail opens, even though another comment now sits first in the vector.
    b.clic(0, Parte::verDetalle);
    EXPECT_FALSE(b.estado.detalleComentario);
}

TEST(FilasComentarios, TabWalksEveryButtonAndSpaceOrEnterPressesIt)
{
    Banco b({comentario("MRK-001"), comentario("MRK-002")});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.ventana));
    // Key events and focus checks need the window active.
    ACTIVAR_VENTANA_O_SALTAR(b.ventana);
    b.antes->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(b.antes->hasFocus());

    // The four buttons in Tab order: row 0 eye, row 0 minus, row 1 eye, row 1 minus. Each step
    // uses a different key, so Space, Return and Enter are each tried on both kinds of button.
    const struct {
        Qt::Key tecla;
        int fila;
        bool eliminar;
    } pasos[] = {{Qt::Key_Space, 0, false}, {Qt::Key_Return, 0, true}, {Qt::Key_Enter, 1, false}, {Qt::Key_Space, 1, true}};
    for (const auto& paso : pasos) {
        // Traces the button index. For example, row 1 with minus gives 1 * 2 + 1 = 3.
        SCOPED_TRACE(paso.fila * 2 + paso.eliminar);
        // The first Tab moves from `antes` into the rows. Later Tabs move between buttons while
        // the rows keep widget focus, which the next assertion checks on every step.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(b.filas->hasFocus());
        // Both outcomes are cleared before the key, so each step checks only what that key did and
        // that it did not also trigger the other button.
        b.estado.detalleComentario.reset();
        b.estado.comentarioPendElim.reset();
        QTest::keyClick(b.filas, paso.tecla);
        const QUuid id = b.estado.comentarios[size_t(paso.fila)].id;
        if (paso.eliminar) {
            EXPECT_EQ(b.estado.comentarioPendElim, id);
            EXPECT_FALSE(b.estado.detalleComentario);
        } else {
            ASSERT_TRUE(b.estado.detalleComentario);
            EXPECT_EQ(b.estado.detalleComentario->id, id);
            EXPECT_FALSE(b.estado.comentarioPendElim);
        }
    }
    // Past the last button the focus leaves the rows; Shift+Tab comes back in at the last one.
    QTest::keyClick(b.filas, Qt::Key_Tab);
    // The fourth button was the last one, so the next Tab leaves the rows for `despues`.
    EXPECT_TRUE(b.despues->hasFocus());
    QTest::keyClick(b.despues, Qt::Key_Backtab);
    // Shift+Tab re-enters at the last button, row 1 minus. Space then marks `comentarios[1]` for
    // deletion.
    ASSERT_TRUE(b.filas->hasFocus());
    b.estado.comentarioPendElim.reset();
    QTest::keyClick(b.filas, Qt::Key_Space);
    EXPECT_EQ(b.estado.comentarioPendElim, b.estado.comentarios[1].id);
}

TEST(FilasComentarios, HelpNamesTheButtonsAndGivesWholeWhatIsShownCut)
{
    // A 64-character tag, far wider than a 280-pixel row, so it is drawn cut and its help gives it
    // whole. The short tags are drawn whole and give no help.
    const QString largo = QStringLiteral("MRK-") + QString(60, QLatin1Char('9'));
    const QString descripcion =
        QStringLiteral("El encuentro entre el muro de fachada y la losa del tercer piso deja una junta abierta "
                       "que hay que sellar antes de la impermeabilización de la cubierta.");
    Banco b({comentario("MRK-001", descripcion), comentario(largo)});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.ventana));
    // Centre of a part's rectangle, in the rows' own coordinates.
    const auto en = [&](int fila, Parte parte) { return b.filas->rectParte(fila, parte).center(); };
    const struct {
        const char* caso;
        QPoint donde;
        QString ayuda;
    } casos[] = {
        {"eye", en(0, Parte::verDetalle), QStringLiteral("Ver detalle")},
        {"minus", en(1, Parte::eliminar), QStringLiteral("Eliminar comentario")},
        {"description", en(0, Parte::descripcion), descripcion},
        {"tag shown whole", en(0, Parte::tag), {}},
        {"tag shown cut", en(1, Parte::tag), largo},
        {"author shown whole", en(0, Parte::autor), {}},
        {"between rows", QPoint(10, b.filas->rectFila(1).top() - 2), {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // `ayudaEn` is the text a tooltip at that point would show. An empty string means no
        // tooltip.
        EXPECT_EQ(b.filas->ayudaEn(c.donde), c.ayuda);
    }
    // The help shows on the screen as a tooltip.
    QHelpEvent ayuda(QEvent::ToolTip, en(0, Parte::verDetalle), b.filas->mapToGlobal(en(0, Parte::verDetalle)));
    // The ToolTip help event is sent synchronously with local and global positions, as Qt sends it
    // on hover. The rows answer by showing the tooltip, which `QToolTip::text` then reads.
    QApplication::sendEvent(b.filas, &ayuda);
    EXPECT_EQ(QToolTip::text(), "Ver detalle");
    // Hidden so the tooltip does not linger over later tests.
    QToolTip::hideText();
}

TEST(FilasComentarios, ADescriptionTakesUpToTwoLinesAndTheRowsFollowTheWidth)
{
    // `media` fits on one line at 900 pixels but wraps at 240. `larga` needs more than two lines
    // even at 900, so it is held to two.
    const QString media = QStringLiteral("Revisar el encuentro del muro con la losa en el eje C");
    const QString larga = media + QStringLiteral(", la junta queda abierta en toda su longitud y hay que "
                                                 "sellarla antes de impermeabilizar la cubierta del bloque norte.");
    Banco b({comentario("A"), comentario("B", QStringLiteral("Corta")), comentario("C", media), comentario("D", larga)},
            900);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.ventana));
    // Heights below are checked in whole lines of the description font.
    const int linea = QFontMetrics(b.filas->fuente(Parte::descripcion)).lineSpacing();
    const auto alto = [&](int fila) { return b.filas->rectFila(fila).height(); };
    // Row 0 has no description, so its description part has no rectangle at all.
    EXPECT_TRUE(b.filas->rectParte(0, Parte::descripcion).isNull());
    EXPECT_EQ(b.filas->rectParte(1, Parte::descripcion).height(), linea);
    EXPECT_EQ(b.filas->rectParte(2, Parte::descripcion).height(), linea);
    EXPECT_EQ(b.filas->rectParte(3, Parte::descripcion).height(), 2 * linea);
    // A one-line description adds its line plus 3 pixels to a row. For example, if a row without a
    // description is 40 pixels tall and a line is 17, a row with one is 60.
    EXPECT_EQ(alto(1), alto(0) + linea + 3);
    // Width and height before narrowing, to wait on the change and measure the growth.
    const int anchoAntes = b.filas->width();
    const int altoAntes = b.filas->height();

    // Narrower, the middle description wraps to a second line, the long one stays at two, and
    // the rows grow with them.
    b.ventana.resize(240, 600);
    // The resize reaches the rows through the layout, asynchronously, so both sizes are waited
    // for.
    ASSERT_TRUE(testsupport::esperarQue([&] { return b.filas->width() < anchoAntes; }));
    // Only row 2 gains a line, since row 3 is already at its two-line limit. The rows grow by
    // exactly one line in total.
    ASSERT_TRUE(testsupport::esperarQue([&] { return b.filas->height() == altoAntes + linea; }));
    EXPECT_EQ(b.filas->rectParte(2, Parte::descripcion).height(), 2 * linea);
    EXPECT_EQ(b.filas->rectParte(3, Parte::descripcion).height(), 2 * linea);
    // The rows use height-for-width: the height they were given equals what they report for their
    // width.
    EXPECT_EQ(b.filas->height(), b.filas->heightForWidth(b.filas->width()));
    for (int fila = 0; fila < b.filas->cantidad(); ++fila) {
        SCOPED_TRACE(fila);
        // Tag, buttons, author and date each lie inside their own row's rectangle.
        for (Parte parte : {Parte::tag, Parte::verDetalle, Parte::eliminar, Parte::autor, Parte::fecha})
            EXPECT_TRUE(b.filas->rectFila(fila).contains(b.filas->rectParte(fila, parte))) << int(parte);
        // Parts of a row never overlap: the date keeps its room beside the author, the tag beside
        // the buttons.
        EXPECT_LE(b.filas->rectParte(fila, Parte::autor).right(), b.filas->rectParte(fila, Parte::fecha).left());
        // The tag ends before the eye button begins. The eye ends strictly before minus, so the
        // two buttons never share a pixel column.
        EXPECT_LE(b.filas->rectParte(fila, Parte::tag).right(), b.filas->rectParte(fila, Parte::verDetalle).left());
        EXPECT_LT(b.filas->rectParte(fila, Parte::verDetalle).right(), b.filas->rectParte(fila, Parte::eliminar).left());
        if (fila > 0) {
            // Each row begins below the previous row's last pixel, so rows never overlap.
            EXPECT_GT(b.filas->rectFila(fila).top(), b.filas->rectFila(fila - 1).bottom());
        }
    }
}

TEST(FilasComentarios, EachPreviewLineStartsALineOfTheDescriptionAndTheLastSaysWhenMoreFollows)
{
    // A heading line followed by three list lines, each starting with "- ". At 900 pixels it shows
    // the heading and the first item whole.
    const QString obra = QStringLiteral("Revisar en obra:\n- pasada del ducto por la viga V-12 del eje C, nivel 2\n"
                                        "- altura libre bajo la losa\n- coordinar con estructura");
    const QString larga = QStringLiteral("Revisar el encuentro del muro con la losa en el eje C, la junta queda abierta "
                                         "en toda su longitud y hay que sellarla antes de impermeabilizar la cubierta "
                                         "del bloque norte. Avisar al jefe de terreno antes del hormigonado del "
                                         "viernes para que lo revise la inspección técnica.");
    const struct {
        const char* caso;
        QString descripcion;
        // How many preview lines each description must take at both widths.
        int lineas;
    } casos[] = {
        {"a list under a heading", obra, 2},
        {"two short lines and nothing more", QStringLiteral("Junta abierta\nSellar antes de impermeabilizar"), 2},
        {"Windows line ends", QStringLiteral("Uno\r\nDos\r\nTres"), 2},
        {"a line break at the end only", QStringLiteral("Junta abierta\n"), 1},
        {"an empty line between", QStringLiteral("Junta abierta\n\nSellar"), 2},
        {"short prose", QStringLiteral("Junta abierta en el eje C"), 1},
        {"long prose", larga, 2},
    };
    std::vector<ComentarioMarkup> lista;
    for (const auto& c : casos)
        lista.push_back(comentario(c.caso, c.descripcion));
    // U+2026, the horizontal ellipsis "…", which ends a cut preview.
    const QChar puntos(0x2026);
    // A fresh window per width, so the rows are laid out from scratch at 240 and at 900.
    for (int ancho : {240, 900}) {
        Banco b(lista, ancho);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.ventana));
        const QFontMetrics m(b.filas->fuente(Parte::descripcion));
        for (int fila = 0; fila < b.filas->cantidad(); ++fila) {
            // Rows come in the order of `casos`, since `lista` was built from it.
            const auto& c = casos[fila];
            SCOPED_TRACE(std::string(c.caso) + " at " + std::to_string(ancho));
            const QStringList lineas = b.filas->lineasMostradas(fila);
            ASSERT_EQ(lineas.size(), c.lineas);
            // Each line takes up the text where the one above ended, past a line break: none
            // starts inside a line of the text, none holds a break. Only the last ends in "…",
            // and it does when more of the text follows it.
            qsizetype desde = 0;
            // `desde` is the index in the description where the next shown line must begin.
            for (int n = 0; n < lineas.size(); ++n) {
                QString linea = lineas[n];
                // No shown line is wider than the description part.
                EXPECT_LE(m.horizontalAdvance(linea), b.filas->rectParte(fila, Parte::descripcion).width()) << n;
                const bool conPuntos = linea.endsWith(puntos);
                if (conPuntos)
                    linea.chop(1);
                // After the ellipsis and break markers are removed, the line must be literal text
                // of the description.
                linea.remove(QChar(0x200B));  // where a long run may break: drawn as nothing
                EXPECT_FALSE(linea.contains(u'\n') || linea.contains(u'\r') || linea.contains(QChar::LineSeparator)) << n;
                while (desde < c.descripcion.size() && (c.descripcion[desde] == u'\r' || c.descripcion[desde] == u'\n'))
                    ++desde;
                // The rest of the description, after skipping line-break characters, must begin
                // with the shown line. A line that starts inside a text line, or drops or adds
                // characters, fails here. "\r\n" is skipped as two characters, so Windows line
                // ends count as one break.
                EXPECT_TRUE(c.descripcion.mid(desde).startsWith(linea))
                    << n << ": \"" << linea.toStdString() << "\" where the text goes on with \""
                    << c.descripcion.mid(desde, 40).toStdString() << "\"";
                // Moves past the shown text to where the next line must begin.
                desde += linea.size();
                // Only non-blank text counts as following. "Junta abierta\n" leaves a lone break
                // after its one line, so it must show no ellipsis.
                const bool sigue = !c.descripcion.mid(desde).trimmed().isEmpty();
                // Traced for "Uno\r\nDos\r\nTres": "Uno" matches at 0, `desde` becomes 3 and skips
                // to 5. "Dos" matches there and `desde` becomes 8. "\r\nTres" is not blank, so the
                // last line must read "Dos…".
                EXPECT_EQ(conPuntos, n == lineas.size() - 1 && sigue) << n;
            }
        }
        // Wide enough, the heading and the whole first item, which more items follow.
        if (ancho == 900) {
            // The heading, then the whole first item with "…" since two more items follow it.
            const QStringList esperadas{"Revisar en obra:",
                                        QStringLiteral("- pasada del ducto por la viga V-12 del eje C, nivel 2") + puntos};
            EXPECT_EQ(b.filas->lineasMostradas(0), esperadas);
        }
    }
}

namespace {

// Four million characters: words, then one endless run, as a pasted text brings.
QString descripcionEnorme()
{
    // Reserved at the final size so the 4,000,000 characters are built without regrowing. The word
    // loop may pass 2,000,000 by part of a phrase. The run of 'x' is counted from the actual size,
    // so the total is exactly 4,000,000.
    QString enorme;
    enorme.reserve(4'000'000);
    while (enorme.size() < 2'000'000)
        enorme += QStringLiteral("la junta del eje C queda abierta ");
    enorme += QString(4'000'000 - enorme.size(), QLatin1Char('x'));
    return enorme;
}

}  // namespace

TEST(FilasComentarios, AHugeDescriptionIsLaidOutOnlyAsFarAsTwoLinesShowAndItsHelpIsBounded)
{
    const QString enorme = descripcionEnorme();
    Banco b({comentario("MRK-001", enorme), comentario("MRK-002", QStringLiteral("Corta"))}, 280);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.ventana));
    const int linea = QFontMetrics(b.filas->fuente(Parte::descripcion)).lineSpacing();

    // The rows measure and paint a bounded part of it, at any width.
    EXPECT_LT(b.filas->caracteresDispuestos(), 10'000);
    // Laying out only a bounded part does not shorten the text the rows hold: `texto` gives all
    // four million characters back.
    EXPECT_EQ(b.filas->texto(0, Parte::descripcion), enorme);
    for (int ancho : {120, 280, 1400, 3000}) {
        // From a width narrower than the minimum up to 3000 pixels, the description stays at two
        // lines. Grabbing paints the rows, which must produce an image.
        SCOPED_TRACE(ancho);
        b.ventana.resize(ancho, 600);
        // The resize reaches the rows through the layout, so the check waits until their height
        // matches what they report for their width.
        ASSERT_TRUE(testsupport::esperarQue([&] { return b.filas->height() == b.filas->heightForWidth(b.filas->width()); }));
        EXPECT_EQ(b.filas->rectParte(0, Parte::descripcion).height(), 2 * linea);
        EXPECT_FALSE(b.filas->grab().isNull());
    }

    // The help and the accessible name give its beginning, cut with "…".
    const QString ayuda = b.filas->ayudaEn(b.filas->rectParte(0, Parte::descripcion).center());
    // The help is at most 1000 characters and ends in "…". Without that ellipsis it is the
    // description's beginning, character for character.
    EXPECT_LE(ayuda.size(), 1000);
    EXPECT_TRUE(ayuda.endsWith(QChar(0x2026)));
    EXPECT_TRUE(enorme.startsWith(ayuda.chopped(1)));
    QAccessibleInterface* filas = QAccessible::queryAccessibleInterface(b.filas);
    ASSERT_TRUE(filas);
    // Row 0's accessible children sit at the indexes of their parts. The description item's name
    // is the same cut text as the help.
    EXPECT_EQ(filas->child(int(Parte::descripcion))->text(QAccessible::Name), ayuda);
    // A short one is shown and given whole.
    EXPECT_EQ(b.filas->ayudaEn(b.filas->rectParte(1, Parte::descripcion).center()), "Corta");
}

TEST(FilasComentarios, AtTheirMinimumWidthTheButtonsStayWholeAndTheDateIsCut)
{
    Banco b({comentario("MRK-001", QStringLiteral("Junta abierta en el eje C")), comentario("MRK-002")}, 600);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.ventana));
    // The rows' minimum width is more than 40 pixels and at most 160.
    const int minimo = b.filas->minimumSizeHint().width();
    EXPECT_GT(minimo, 2 * 20);
    EXPECT_LE(minimo, 160);

    // The window as narrow as it goes: the layout gives the rows their minimum.
    b.ventana.resize(10, 600);
    // The window is shrunk to 10 pixels, which the layout cannot follow below its minimum. The
    // check waits until the rows are narrower than 200, then that they kept at least their
    // minimum.
    ASSERT_TRUE(testsupport::esperarQue([&] { return b.filas->width() < 200; }));
    EXPECT_GE(b.filas->width(), minimo);
    // `comentario` gives every row the same time, so row 0's date text is the date of every row.
    const QString fecha = b.filas->texto(0, Parte::fecha);
    const QFontMetrics mFecha(b.filas->fuente(Parte::fecha));
    for (int fila = 0; fila < b.filas->cantidad(); ++fila) {
        SCOPED_TRACE(fila);
        for (Parte parte : {Parte::tag, Parte::verDetalle, Parte::eliminar, Parte::autor, Parte::fecha})
            EXPECT_TRUE(b.filas->rect().contains(b.filas->rectParte(fila, parte))) << int(parte);
        EXPECT_LE(b.filas->rectParte(fila, Parte::autor).right(), b.filas->rectParte(fila, Parte::fecha).left());
        // The date is cut with "…" and given whole as help.
        const QRect zona = b.filas->rectParte(fila, Parte::fecha);
        // At this width the date's room is narrower than its text. The painted date therefore ends
        // in "…", and hovering over it gives the whole date.
        EXPECT_LT(zona.width(), mFecha.horizontalAdvance(fecha));
        EXPECT_TRUE(mFecha.elidedText(fecha, Qt::ElideRight, zona.width()).endsWith(QChar(0x2026)));
        EXPECT_EQ(b.filas->ayudaEn(zona.center()), fecha);
    }
}

TEST(FilasComentarios, EachPartOfARowIsAnAccessibleItemAndEachButtonPresses)
{
    Banco b({comentario("MRK-001", QStringLiteral("Junta abierta")), comentario("MRK-002")});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.ventana));
    QAccessibleInterface* filas = QAccessible::queryAccessibleInterface(b.filas);
    ASSERT_TRUE(filas);
    EXPECT_EQ(filas->role(), QAccessible::List);
    // Two rows of six parts: children are indexed `6 * fila + int(parte)`, the formula used below.
    ASSERT_EQ(filas->childCount(), 12);
    const QString fecha = b.filas->texto(0, Parte::fecha);
    const struct {
        int fila;
        Parte parte;
        QAccessible::Role rol;
        QString nombre;
        QString descripcion;
    } casos[] = {
        {0, Parte::tag, QAccessible::StaticText, "MRK-001", {}},
        {0, Parte::verDetalle, QAccessible::Button, "Ver detalle", "MRK-001"},
        {0, Parte::eliminar, QAccessible::Button, "Eliminar comentario", "MRK-001"},
        {0, Parte::descripcion, QAccessible::StaticText, "Junta abierta", {}},
        {0, Parte::autor, QAccessible::StaticText, QString::fromUtf8("Ana Pérez"), {}},
        {0, Parte::fecha, QAccessible::StaticText, fecha, {}},
        {1, Parte::verDetalle, QAccessible::Button, "Ver detalle", "MRK-002"},
        {1, Parte::eliminar, QAccessible::Button, "Eliminar comentario", "MRK-002"},
    };
    for (const auto& c : casos) {
        const int indice = 6 * c.fila + int(c.parte);
        SCOPED_TRACE(indice);
        QAccessibleInterface* hijo = filas->child(indice);
        ASSERT_TRUE(hijo && hijo->isValid());
        EXPECT_EQ(hijo->role(), c.rol);
        EXPECT_EQ(hijo->text(QAccessible::Name), c.nombre);
        EXPECT_EQ(hijo->text(QAccessible::Description), c.descripcion);
        EXPECT_EQ(hijo->parent(), filas);
        EXPECT_EQ(filas->indexOfChild(hijo), indice);
        const QRect donde = b.filas->rectParte(c.fila, c.parte);
        // Accessible rectangles are in global screen coordinates: the part's rectangle mapped to
        // the screen.
        EXPECT_EQ(hijo->rect(), QRect(b.filas->mapToGlobal(donde.topLeft()), donde.size()));
        // Hit testing agrees: the point at an item's centre returns that item.
        EXPECT_EQ(filas->childAt(hijo->rect().center().x(), hijo->rect().center().y()), hijo);
        // Only the two buttons can take focus. Text parts are read, not focused.
        EXPECT_EQ(hijo->state().focusable, c.rol == QAccessible::Button);
    }
    // A row without a description has an empty, invisible item in its place.
    EXPECT_TRUE(filas->child(6 + int(Parte::descripcion))->state().invisible);

    // Pressed by an assistive tool, a button does what a click does.
    QAccessibleActionInterface* menos = filas->child(6 + int(Parte::eliminar))->actionInterface();
    // Row 1's minus item is index 6 + `eliminar`. Its one action, press, marks `comentarios[1]`
    // for deletion as a click would.
    ASSERT_TRUE(menos);
    EXPECT_EQ(menos->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    menos->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(b.estado.comentarioPendElim, b.estado.comentarios[1].id);

    // The button the keyboard is on is the focused item.
    ACTIVAR_VENTANA_O_SALTAR(b.ventana);
    // From `antes`, the first Tab lands on row 0's eye and the second on its minus. The focused
    // child must then be index `int(Parte::eliminar)`, and the eye must not also be marked
    // focused.
    b.antes->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(b.antes, Qt::Key_Tab);
    QTest::keyClick(b.filas, Qt::Key_Tab);
    QAccessibleInterface* enfocado = filas->focusChild();
    ASSERT_TRUE(enfocado);
    EXPECT_EQ(filas->indexOfChild(enfocado), int(Parte::eliminar));
    EXPECT_TRUE(enfocado->state().focused);
    EXPECT_FALSE(filas->child(int(Parte::verDetalle))->state().focused);
}

namespace {

// Five comments, each with a one-line description, for the main window's card.
std::vector<ComentarioMarkup> cinco()
{
    std::vector<ComentarioMarkup> lista;
    for (const char* tag : {"MRK-001", "MRK-002", "MRK-003", "MRK-004", "MRK-005"})
        lista.push_back(comentario(tag, QStringLiteral("Junta abierta")));
    return lista;
}

// The first visible comment rows in the window. It is null until the card has been built and
// shown, so callers wait on it.
FilasComentarios* filasVisibles(ContentView& v)
{
    for (FilasComentarios* f : v.findChildren<FilasComentarios*>())
        if (f->isVisible())
            return f;
    return nullptr;
}

// The first visible message box among the top-level windows: the delete confirmation opened by a
// minus button.
QMessageBox* alertaVisible()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* a = qobject_cast<QMessageBox*>(w); a && a->isVisible())
            return a;
    return nullptr;
}

// The painted rows that hold the window's focus, and the tag and button the keyboard is on.
struct Foco {
    // The row is named by its tag rather than its index, so after a deletion the expected focus
    // still names the right comment.
    QString tag;
    Parte boton;
    bool operator==(const Foco&) const = default;
};
// Lets gtest print a `Foco` on failure. Any button other than minus prints as "eye".
void PrintTo(const Foco& f, std::ostream* os)
{
    *os << f.tag.toStdString() << (f.boton == Parte::eliminar ? " minus" : " eye");
}
// None unless the window's focus widget is visible comment rows with a button focused. The focused
// item uses the accessible numbering: item / 6 is the row, item % 6 the part. For example, item 8
// is row 1, part value 2.
std::optional<Foco> focoEnFilas(ContentView& v)
{
    auto* filas = qobject_cast<FilasComentarios*>(v.focusWidget());
    if (!filas || !filas->isVisible() || filas->focusedItem() < 0)
        return std::nullopt;
    const int item = filas->focusedItem();
    return Foco{filas->texto(item / 6, Parte::tag), Parte(item % 6)};
}

}  // namespace

TEST(FilasComentarios, EveryRowShowsItsWholeDateWhereverTheRowHasRoom)
{
    // Dates whose advances end in different fractions of a pixel, as the user's dates do.
    std::vector<ComentarioMarkup> lista;
    // Five different date-times, so their text widths end in different fractions of a pixel. The
    // tags count from the list's size before each push: MRK-1 to MRK-5.
    for (const QDateTime& fecha : {QDateTime(QDate(2026, 12, 12), QTime(5, 41)), QDateTime(QDate(2025, 3, 1), QTime(9, 30)),
                                   QDateTime(QDate(2024, 11, 28), QTime(17, 8)), QDateTime(QDate(2027, 1, 7), QTime(23, 59)),
                                   QDateTime(QDate(2025, 10, 10), QTime(11, 11))}) {
        lista.push_back(comentario(QStringLiteral("MRK-%1").arg(lista.size() + 1), QStringLiteral("Junta abierta")));
        lista.back().fecha = fecha;
    }
    // As they are painted: cut with "…" only when wider than their room.
    const auto fechasCortadas = [](const FilasComentarios& filas) {
        // Elides each date to its part's width as painting does, and lists each one that changed.
        // An empty string means every date was drawn whole; the joined list names the cut dates in
        // a failure message.
        const QFontMetrics m(filas.fuente(Parte::fecha));
        QStringList cortadas;
        for (int fila = 0; fila < filas.cantidad(); ++fila) {
            const QString fecha = filas.texto(fila, Parte::fecha);
            if (m.elidedText(fecha, Qt::ElideRight, filas.rectParte(fila, Parte::fecha).width()) != fecha)
                cortadas << fecha;
        }
        return cortadas.join(QStringLiteral(" | ")).toStdString();
    };

    {
        // In its own scope, so the main window is destroyed before the windows of the width loop.
        SCOPED_TRACE("the main window at its default size");
        ContentView v;
        v.resize(1440, 900);
        v.markup.comentarios = lista;
        v.show();
        // The comments are set on the markup directly, then `refrescar` rebuilds the card. The
        // next wait expects rows holding all five.
        v.refrescar();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
        FilasComentarios* filas = nullptr;
        ESPERAR_QUE((filas = filasVisibles(v)) != nullptr && filas->cantidad() == int(lista.size()));
        // Pending events are delivered so the rows' layout is final before the dates are measured.
        testsupport::entregarEventos();
        EXPECT_EQ(fechasCortadas(*filas), "");
    }
    for (int ancho : {220, 260, 320, 480, 900}) {
        SCOPED_TRACE(ancho);
        Banco b(lista, ancho);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.ventana));
        EXPECT_EQ(fechasCortadas(*b.filas), "");
    }
}

TEST(FilasComentarios, TheFocusComesBackToTheButtonUsedOnceTheSheetOrTheAlertCloses)
{
    ContentView v;
    v.resize(1440, 900);
    v.markup.comentarios = cinco();
    v.show();
    v.refrescar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    ACTIVAR_VENTANA_O_SALTAR(v);

    enum class Cierre { cerrar, cancelar, eliminar };
    const struct {
        const char* caso;
        QString tag;  // the row used
        Parte boton;
        Qt::Key tecla;
        Cierre cierre;
        Foco despues;
        // The cases run in order on one window, so deletions accumulate: 5, 5, then 4 after
        // MRK-003 goes, then 3 after MRK-005. In the last case, with no next row, focus goes to
        // MRK-004's minus.
        size_t quedan;
    } casos[] = {
        {"eye, sheet closed", "MRK-003", Parte::verDetalle, Qt::Key_Return, Cierre::cerrar,
         {"MRK-003", Parte::verDetalle}, 5},
        {"minus, cancelled", "MRK-003", Parte::eliminar, Qt::Key_Space, Cierre::cancelar, {"MRK-003", Parte::eliminar}, 5},
        {"minus, deleted: the next row's", "MRK-003", Parte::eliminar, Qt::Key_Space, Cierre::eliminar,
         {"MRK-004", Parte::eliminar}, 4},
        {"minus of the last, deleted: the previous row's", "MRK-005", Parte::eliminar, Qt::Key_Space,
         Cierre::eliminar, {"MRK-004", Parte::eliminar}, 3},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Re-activated each time, since the sheet or alert of the previous case took activation.
        ASSERT_TRUE(testsupport::activarVentana(v));
        FilasComentarios* filas = nullptr;
        ESPERAR_QUE((filas = filasVisibles(v)) != nullptr);
        // Tab comes in at the first button and walks to the one used.
        filas->clearFocus();
        // Cleared and refocused with a Tab reason, so focus enters at the first button, row 0's
        // eye, wherever it was left.
        filas->setFocus(Qt::TabFocusReason);
        int fila = 0;
        while (fila < filas->cantidad() && filas->texto(fila, Parte::tag) != c.tag)
            ++fila;
        // Each row has two buttons: 2 * fila Tabs reach its eye, one more its minus. For MRK-003
        // in row 2, minus takes 5 Tabs. In the last case, rows are 001, 002, 004, 005, so MRK-005
        // is row 3 and takes 7.
        for (int k = 0; k < 2 * fila + (c.boton == Parte::eliminar); ++k)
            QTest::keyClick(filas, Qt::Key_Tab);
        ASSERT_EQ(focoEnFilas(v), (Foco{c.tag, c.boton}));
        // Return on the eye opens the detail sheet. Space on minus opens the confirmation alert.
        QTest::keyClick(filas, c.tecla);

        if (c.cierre == Cierre::cerrar) {
            ESPERAR_QUE(v.controladorComentarios().hojaDetalle() && v.controladorComentarios().hojaDetalle()->isVisible());
            // The sheet's close button, found by its object name.
            v.controladorComentarios().hojaDetalle()->findChild<QPushButton*>("cerrar")->click();
        } else {
            QMessageBox* alerta = nullptr;
            ESPERAR_QUE((alerta = alertaVisible()) != nullptr);
            EXPECT_EQ(alerta->windowTitle(), "Eliminar comentario");
            if (c.cierre == Cierre::cancelar)
                alerta->reject();
            else
                alerta->findChild<QPushButton*>("botonConfirmar")->click();
        }
        // The window is settled only when no dialog or sheet is open and the markup holds neither
        // a pending deletion nor a detail. Focus is checked after that.
        ESPERAR_QUE(v.dialogoActivo() == nullptr && v.controladorComentarios().hojaDetalle() == nullptr &&
                    !v.markup.comentarioPendElim && !v.markup.detalleComentario);
        testsupport::entregarEventos();
        EXPECT_EQ(v.markup.comentarios.size(), c.quedan);
        EXPECT_EQ(focoEnFilas(v), c.despues);
        // Back in the window, the keyboard is there.
        ASSERT_TRUE(testsupport::activarVentana(v));
        // Re-activating the window must leave real keyboard focus on a widget, not only a recorded
        // focus widget.
        EXPECT_TRUE(v.focusWidget() && v.focusWidget()->hasFocus());
    }
}

namespace {

// Appends whole pieces until at least `largo` characters, so the result may exceed it by less than
// one piece. For example, a 10-character piece and `largo` 25 give 30. Reserving `largo` plus one
// piece covers that final overshoot.
QString repetido(const QString& trozo, qsizetype largo)
{
    QString t;
    t.reserve(largo + trozo.size());
    while (t.size() < largo)
        t += trozo;
    return t;
}

}  // namespace

TEST(FilasComentarios, TheDetailSheetShowsAndCopiesTheDescriptionExactlyAsItIs)
{
    const QString frases = QStringLiteral("El encuentro entre el muro de fachada y la losa del tercer piso deja una "
                                          "junta abierta; hay que sellarla. ¿Quién lo revisa? ");
    const struct {
        const char* caso;
        QString descripcion;
        // Whether a 900 x 600 sheet must need a vertical scroll to show all of the text.
        bool desplaza;
    } casos[] = {
        {"short", QStringLiteral("Junta abierta"), false},
        {"one long paragraph without spaces", repetido(QStringLiteral("3Kz0f8sVj1$OM2x9Qe7rTté"), 30'000), true},
        {"one long paragraph of sentences", repetido(frases, 60'000), true},
        {"several paragraphs, empty ones and a long one",
         QStringLiteral("\nPrimera línea\n\nTras una vacía\n") + repetido(frases, 20'000) + QStringLiteral("\nfin\n"),
         true},
        {"four million characters", descripcionEnorme(), true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ComentarioMarkup comentarioLargo = comentario("MRK-001", c.descripcion);
        HojaDetalleComentario hoja(comentarioLargo);
        hoja.resize(900, 600);
        hoja.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&hoja, testsupport::kLimiteCuelgue));
        testsupport::entregarEventos();

        // Whatever view shows it: the text it gives assistive tools and what it copies.
        auto* texto = hoja.findChild<QAbstractScrollArea*>("descripcion");
        // Found by object name as a scroll area, so the checks hold whatever text view the sheet
        // uses.
        ASSERT_TRUE(texto && texto->isVisible());
        QAccessibleInterface* accesible = QAccessible::queryAccessibleInterface(texto);
        ASSERT_TRUE(accesible && accesible->textInterface());
        // Comparing inside EXPECT_TRUE keeps a failure from printing both texts, up to four
        // million characters each.
        EXPECT_TRUE(accesible->textInterface()->text(0, accesible->textInterface()->characterCount()) == c.descripcion);
        // Below the tag, inside the sheet; a long one scrolls.
        QWidget* tag = nullptr;
        for (QLabel* l : hoja.findChildren<QLabel*>())
            if (l->text() == "MRK-001")
                tag = l;
        ASSERT_TRUE(tag);
        // Both rectangles are mapped into the sheet's coordinates. The tag must end above the
        // text, and the text must lie wholly inside the sheet.
        const QRect rTag(tag->mapTo(&hoja, QPoint(0, 0)), tag->size());
        const QRect rTexto(texto->mapTo(&hoja, QPoint(0, 0)), texto->size());
        EXPECT_LE(rTag.bottom(), rTexto.top());
        EXPECT_TRUE(hoja.rect().contains(rTexto));
        QScrollBar* barra = texto->verticalScrollBar();
        // A scroll range exists exactly when the case says the text is long enough to scroll.
        EXPECT_EQ(barra->maximum() > 0, c.desplaza);

        // Select all and copy: the description, not a character more or less.
        QApplication::clipboard()->clear();
        // The clipboard was cleared first, so stale contents cannot pass. Ctrl+A then Ctrl+C must
        // copy the description exactly.
        QTest::keyClick(texto, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(texto, Qt::Key_C, Qt::ControlModifier);
        EXPECT_TRUE(QApplication::clipboard()->text() == c.descripcion);

        // Dragged over all that is in view, halfway down and at the end: the text as it is there.
        for (int valor : {barra->maximum() / 2, barra->maximum()}) {
            // Halfway down and at the end of the range. For the short case both values are 0, so
            // the same view is dragged twice.
            barra->setValue(valor);
            testsupport::entregarEventos();
            QWidget* vista = texto->viewport();
            const QPoint fin(vista->width() - 2, vista->height() - 2);
            // A drag from near the top-left, through the middle, to near the bottom-right of the
            // viewport. The copied text must be over 5 characters and found somewhere in the
            // description.
            QTest::mousePress(vista, Qt::LeftButton, {}, QPoint(2, 2));
            QTest::mouseMove(vista, QPoint(vista->width() / 2, vista->height() / 2));
            QTest::mouseMove(vista, fin);
            QTest::mouseRelease(vista, Qt::LeftButton, {}, fin);
            QTest::keyClick(texto, Qt::Key_C, Qt::ControlModifier);
            const QString elegido = QApplication::clipboard()->text();
            EXPECT_GT(elegido.size(), 5);
            EXPECT_GE(c.descripcion.indexOf(elegido), 0);
            EXPECT_FALSE(hoja.grab().isNull());
            // Only what is in view is laid out, however long the text.
            auto* largo = qobject_cast<TextoLargo*>(texto);
            // The view is a `TextoLargo`. However far it scrolled, at most 60,000 characters are
            // laid out.
            ASSERT_TRUE(largo);
            EXPECT_LE(largo->caracteresDispuestos(), 60'000);
        }
        // Closes the sheet before the next case builds its own.
        hoja.reject();
    }
}

namespace {

// Each band of the view a line tall, top to bottom, as the window shows it, and whether it holds
// ink: pixels far from the view's background, its most frequent colour.
std::vector<bool> bandasConTinta(QWidget& ventana, QWidget& vista, int alto)
{
    // The region is grabbed from the window, covering the view, so the pixels are what the window
    // paints there.
    const QImage imagen = ventana.grab(QRect(vista.mapTo(&ventana, QPoint(0, 0)), vista.size()))
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> frecuencia;
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x)
            ++frecuencia[imagen.pixel(x, y)];
    // The background is the most frequent colour. On a tie, `max_element` keeps the first, the
    // lowest `QRgb` in the map.
    const QColor fondo(std::max_element(frecuencia.begin(), frecuencia.end(), [](const auto& a, const auto& b) {
                           return a.second < b.second;
                       })->first);
    std::vector<bool> bandas;
    // Full bands only; a partial band at the bottom is ignored. For example, a 600-pixel view with
    // 17-pixel lines gives 35 bands and leaves 5 rows out.
    for (int y0 = 0; y0 + alto <= imagen.height(); y0 += alto) {
        bool tinta = false;
        for (int y = y0; y < y0 + alto && !tinta; ++y)
            for (int x = 0; x < imagen.width() && !tinta; ++x) {
                const QColor c(imagen.pixel(x, y));
                // Ink is a summed channel difference over 120. Against a background of (30, 30,
                // 32), a grey of (80, 80, 80) differs by 50 + 50 + 48 = 148, so it is ink.
                tinta = std::abs(c.red() - fondo.red()) + std::abs(c.green() - fondo.green()) +
                            std::abs(c.blue() - fondo.blue()) > 120;
            }
        bandas.push_back(tinta);
    }
    return bandas;
}

}  // namespace

TEST(FilasComentarios, TheDetailSheetDrawsEveryLineInViewOnceItsTextIsScrolled)
{
    const QString frases = QStringLiteral("El encuentro entre el muro de fachada y la losa del tercer piso deja una "
                                          "junta abierta; hay que sellarla. ¿Quién lo revisa? ");
    // `repetido` overshoots, so `left` trims the first two texts to exactly 1,214 and 30,000
    // characters.
    const struct {
        const char* caso;
        QString descripcion;
    } largos[] = {
        {"1,214 characters", repetido(frases, 1214).left(1214)},
        {"30,000 characters", repetido(frases, 30'000).left(30'000)},
        {"four million characters", descripcionEnorme()},
    };
    const struct {
        const char* forma;
        std::function<void(QAbstractScrollArea&)> desplazar;
    } formas[] = {
        {"a wheel notch down",
         [](QAbstractScrollArea& t) {
             QWidget* vista = t.viewport();
             const QPointF punto = QRectF(vista->rect()).center();
             // One wheel notch down: an angle delta of -120 with no pixel delta, sent straight to
             // the viewport.
             QWheelEvent rueda(punto, vista->mapToGlobal(punto), QPoint(), QPoint(0, -120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(vista, &rueda);
         }},
        {"Page Down", [](QAbstractScrollArea& t) { QTest::keyClick(&t, Qt::Key_PageDown); }},
        {"Ctrl+End", [](QAbstractScrollArea& t) { QTest::keyClick(&t, Qt::Key_End, Qt::ControlModifier); }},
    };
    // Every length is scrolled in each of the three ways, with a fresh sheet each time.
    for (const auto& l : largos)
        for (const auto& f : formas) {
            SCOPED_TRACE(std::string(l.caso) + ", " + f.forma);
            HojaDetalleComentario hoja(comentario("MRK-001", l.descripcion));
            // Light text on the dark sheet, as the application shows it.
            QPalette oscura = hoja.palette();
            // The sheet's window colour is set dark.
            oscura.setColor(QPalette::Window, QColor(30, 30, 32));
            hoja.setPalette(oscura);
            hoja.resize(900, 600);
            hoja.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&hoja, testsupport::kLimiteCuelgue));
            auto* texto = hoja.findChild<QAbstractScrollArea*>("descripcion");
            ASSERT_TRUE(texto);
            // Focus on the text so Page Down and Ctrl+End reach it.
            texto->setFocus();
            testsupport::entregarEventos();
            // Bands are one line of the text's font tall, so each band holds one line.
            const int alto = QFontMetrics(texto->font()).lineSpacing();
            const std::vector<bool> antes = bandasConTinta(hoja, *texto->viewport(), alto);
            // At least seven bands, all with ink: before scrolling, every line of the first screen
            // is drawn.
            ASSERT_GE(antes.size(), 7u);
            EXPECT_EQ(std::count(antes.begin(), antes.end(), false), 0);

            f.desplazar(*texto);
            testsupport::entregarEventos();
            // The scroll must have moved the text.
            EXPECT_GT(texto->verticalScrollBar()->value(), 0);
            const std::vector<bool> despues = bandasConTinta(hoja, *texto->viewport(), alto);
            // After scrolling, every band still has ink: no line in view is left blank.
            for (size_t b = 0; b < despues.size(); ++b)
                EXPECT_TRUE(despues[b]) << "line " << b << " of " << despues.size() << " is blank";
            hoja.reject();
        }
}
