// Comments (run under a display, e.g. xvfb-run): the PDF report of 200 comments with 1440 × 900
// pictures, with the file's size against the sum of its JPEGs; saving one comment over a
// 1440 × 900 view; and a description of 200,000 or 4,000,000 characters among 175 comments: the
// sidebar rows built, laid out at three widths and painted, with the help over it, and its detail
// sheet opened and drawn, then its description scrolled to the middle and the end.

#include "comments/ControladorComentarios.h"
#include "comments/ReportePDFComentarios.h"
#include "comments/ui/FilasComentarios.h"
#include "comments/ui/HojaDetalleComentario.h"
#include "comments/ui/MarkupCanvas.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <clocale>

using namespace quelva;

namespace {

// Builds synthetic comments in memory and times the comments feature's heavy paths with Google
// Benchmark under a QApplication. Generated 1440 × 900 pictures and five markup strokes feed two
// paths. One is the PDF report, whose file size is compared with the JPEGs put into it. The other
// is saving through ControladorComentarios, whose snapshot service returns the picture.
// descripcionLarga makes descriptions of 200,000 or 4,000,000 characters, placed in one of 175
// sidebar rows or in a detail sheet that is shown, grabbed and scrolled. main creates the
// QApplication before setting the numeric locale and running the benchmarks.
QImage vista(int semilla)
{
    // The seed shifts red and blue, so each comment gets a different picture, and the x·y term
    // varies it across the frame.
    QImage img(1440, 900, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        // RGB32 rows hold one 32-bit value per pixel, so each scan line is written in place as
        // QRgb.
        auto* fila = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            fila[x] = qRgb((x / 3 + semilla * 17) % 256, (y / 2 + x / 9) % 256, (x * y / 97 + semilla) % 256);
    }
    return img;
}

std::vector<TrazadoMarkup> trazos()
{
    std::vector<TrazadoMarkup> t(5);
    for (std::size_t i = 0; i < t.size(); ++i) {
        // Five strokes of 60 points, 120 px apart, with a small zigzag: stroke 1 at k = 8 gives
        // (220, 226).
        for (int k = 0; k < 60; ++k)
            t[i].puntos.push_back({100.0 + k * 15, 100.0 + i * 120 + (k % 7) * 6});
        t[i].r = 1.0;
        t[i].grosor = 4;
    }
    return t;
}

void BM_PDF200Comentarios(benchmark::State& state)
{
    std::vector<ComentarioMarkup> lista(200);
    qint64 sumaJPEG = 0;
    for (std::size_t i = 0; i < lista.size(); ++i) {
        QByteArray jpeg;
        QBuffer b(&jpeg);
        b.open(QIODevice::WriteOnly);
        // Quality 85 into memory; the size is summed for the pdf_sobre_jpeg counter.
        vista(int(i)).save(&b, "JPEG", 85);
        // Zero-padded to three digits: i = 0 gives "MRK-001", i = 199 gives "MRK-200".
        lista[i].tag = QStringLiteral("MRK-%1").arg(i + 1, 3, 10, QChar('0'));
        lista[i].descripcion = QStringLiteral("Comentario de prueba");
        lista[i].autor = QStringLiteral("Banco");
        lista[i].imagenJPEG = jpeg;
        lista[i].trazados = trazos();
        sumaJPEG += jpeg.size();
    }
    QTemporaryDir dir;
    const QString archivo = dir.filePath("reporte.pdf");
    // Every iteration writes the same file, so the counters read the last one written.
    for (auto _ : state)
        benchmark::DoNotOptimize(escribirPDFComentarios(archivo, lista));
    state.counters["MB_pdf"] = double(QFileInfo(archivo).size()) / 1e6;
    state.counters["MB_jpeg"] = double(sumaJPEG) / 1e6;
    state.counters["pdf_sobre_jpeg"] = double(QFileInfo(archivo).size()) / double(sumaJPEG);
}

void BM_GuardarComentario(benchmark::State& state)
{
    const QImage captura = vista(1);
    EstadoMarkup e;
    ControladorComentarios::Servicios s;
    // The lambda holds captura by reference, so captura must outlive the controller.
    s.snapshot = [&] { return captura; };
    ControladorComentarios c(e, s);
    MarkupCanvasNSView canvas;
    canvas.resize(1440, 900);
    canvas.trazados = trazos();
    e.markupCanvasRef = &canvas;
    for (auto _ : state) {
        // Set again before every save, so each iteration saves the same 300 points.
        e.trazadosActivos = canvas.trazados;
        c.guardarComentario();
        benchmark::DoNotOptimize(e.comentarios.back().imagenJPEG);
        // Emptied so the list doesn't grow and every save starts from no comments.
        e.comentarios.clear();
    }
}

// Words, then one endless run, as a pasted text brings.
QString descripcionLarga(qsizetype largo)
{
    QString d;
    d.reserve(largo);
    // With largo 200,000, phrases are appended until at least 100,000 characters, then 'x' fills
    // the rest to exactly 200,000.
    while (d.size() < largo / 2)
        d += QStringLiteral("la junta del eje C queda abierta ");
    d += QString(largo - d.size(), QLatin1Char('x'));
    return d;
}

void BM_FilasConDescripcionLarga(benchmark::State& state)
{
    EstadoMarkup e;
    ControladorComentarios c(e, {});
    e.comentarios.resize(175);
    for (std::size_t i = 0; i < e.comentarios.size(); ++i) {
        e.comentarios[i].tag = ControladorComentarios::tagParaNumero(qint64(i) + 1);
        e.comentarios[i].autor = QStringLiteral("Banco");
        e.comentarios[i].descripcion = QStringLiteral("Revisar el encuentro del muro con la losa");
    }
    // Only row 3 carries the long text; the other 174 keep a short one.
    e.comentarios[3].descripcion = descripcionLarga(state.range(0));
    for (auto _ : state) {
        FilasComentarios filas(c, e.comentarios);
        // Measured at three widths, then laid out at 300 before painting.
        for (int ancho : {240, 300, 600})
            benchmark::DoNotOptimize(filas.heightForWidth(ancho));
        filas.resize(300, filas.heightForWidth(300));
        benchmark::DoNotOptimize(filas.grab());
        // The help is asked for at the centre of row 3's description part.
        benchmark::DoNotOptimize(filas.ayudaEn(filas.rectParte(3, FilasComentarios::Parte::descripcion).center()));
    }
}

void BM_HojaConDescripcionLarga(benchmark::State& state)
{
    ComentarioMarkup c;
    c.tag = QStringLiteral("MRK-001");
    c.descripcion = descripcionLarga(state.range(0));
    for (auto _ : state) {
        HojaDetalleComentario hoja(c);
        hoja.show();
        // Lets the layout and paint events from show() run before the grab.
        QApplication::processEvents();
        benchmark::DoNotOptimize(hoja.grab());
    }
}

// The sheet open, its description scrolled to the middle and to the end, drawn at each.
void BM_HojaDesplazadaConDescripcionLarga(benchmark::State& state)
{
    ComentarioMarkup c;
    c.tag = QStringLiteral("MRK-001");
    c.descripcion = descripcionLarga(state.range(0));
    HojaDetalleComentario hoja(c);
    hoja.show();
    QApplication::processEvents();
    // Found by object name; when the sheet has no such scroll area, the benchmark is skipped with
    // an error.
    auto* texto = hoja.findChild<QAbstractScrollArea*>(QStringLiteral("descripcion"));
    if (!texto) {
        state.SkipWithError("no description view");
        return;
    }
    QScrollBar* barra = texto->verticalScrollBar();
    for (auto _ : state) {
        // Middle, end, then back to 0, so every iteration starts from the top.
        for (int valor : {barra->maximum() / 2, barra->maximum(), 0}) {
            barra->setValue(valor);
            QApplication::processEvents();
            benchmark::DoNotOptimize(texto->viewport()->grab());
        }
    }
}

}  // namespace

BENCHMARK(BM_FilasConDescripcionLarga)->Arg(200'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HojaConDescripcionLarga)->Arg(200'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HojaDesplazadaConDescripcionLarga)
    ->Arg(200'000)
    ->Arg(4'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PDF200Comentarios)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GuardarComentario)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // QApplication takes the locale from the environment, so LC_NUMERIC is reset to "C" afterwards
    // to keep a dot as the C library's decimal separator.
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
