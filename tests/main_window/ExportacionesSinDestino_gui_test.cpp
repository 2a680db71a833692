// Every export aimed where it cannot write: a folder that does not exist, and a "folder" that is a
// regular file (which fails for root too, unlike a read-only folder). Nothing is written, the
// export says it failed, and its message names the file and the system's reason in Spanish.

#include "clash/BCFExporter.h"
#include "clash/ReporteHTML.h"
#include "comments/PaqueteBCFComentarios.h"
#include "comments/ReportePDFComentarios.h"
#include "platform/SystemErrors.h"
#include "project/ArchivoProyecto.h"
#include "project/PaqueteCompartible.h"
#include "qto/ExportarCSV.h"
#include "sections/Vista2DView.h"
#include "support/Esperar.h"
#include "timeline/csv/ArchivoCSV.h"
#include "timeline/impresion/FichaPDF.h"
#include "timeline/impresion/PaginaGanttPDF.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>
#include <variant>

#include <gtest/gtest.h>

using namespace quelva;

namespace {

// Reduces a result holding either a value of T or an error text to just the error text, so exports
// that return a variant fit the table's optional-message signature; any T value counts as success
// and gives nullopt.
template <class T>
std::optional<QString> motivo(const std::variant<T, QString>& resultado)
{
    if (const QString* error = std::get_if<QString>(&resultado))
        return *error;
    return std::nullopt;
}

// Runs the clash BCF export, which reports through callbacks: the first answers the save-path
// question with ruta, the second receives nullopt or the failure message and marks the export
// finished.
std::optional<QString> exportarBCFClash(const QString& ruta)
{
    BCFExporter e;
    e.analisis.nombre = QString::fromUtf8("Revisión");
    bool terminado = false;
    std::optional<QString> error;
    e.exportar([&](const QString&) { return std::optional<QString>(ruta); },
               [&](const std::optional<QString>& m) {
                   terminado = true;
                   error = m;
               });
    // The completion callback may arrive later from the event loop, so the wait keeps turning it
    // until terminado is set or the helper gives up.
    EXPECT_TRUE(testsupport::esperarQue([&] { return terminado; }));
    // If the export never finished, "sin respuesta" is returned so that the caller's checks for
    // the path and the system reason fail too, instead of reading an unset error.
    return terminado ? error : QStringLiteral("sin respuesta");
}

}  // namespace

TEST(Exportaciones, AFolderThatCannotBeWrittenIsNamedWithTheReasonAndNothingIsWritten)
{
    DatosPlano2D plano;
    plano.titulo = QStringLiteral("Plano 2D");
    // The section exports go through this view, which the lambdas below capture by reference, so
    // it is built before the table and outlives every call.
    Vista2DView vista(plano, nullptr, nullptr);

    // Each export writes `archivo` into `carpeta` (the HTML page takes the folder, the others the path).
    const struct {
        // Label used only in the trace of a failing case.
        const char* exportacion;
        // File name expected at the end of the reported path; for the HTML page it is the name the
        // page gets inside the folder.
        const char* archivo;
        // Returns nullopt on success or the failure message; it receives both the folder and the
        // full path so each export can take whichever its own call wants.
        std::function<std::optional<QString>(const QString& carpeta, const QString& ruta)> exportar;
    } exportaciones[] = {
        {"clash HTML report", "Revisión.html",
         [](const QString& carpeta, const QString&) {
             AnalisisInterferencias a;
             a.nombre = QString::fromUtf8("Revisión");
             const auto r = escribirReporteHTML(a, {}, carpeta);  // the page's path, or why not
             // Alternative 1 of the result holds the failure text; alternative 0, the page's path,
             // means the write succeeded and maps to nullopt.
             return r.index() == 1 ? std::optional<QString>(std::get<1>(r)) : std::nullopt;
         }},
        {"clash BCF", "Revisión.bcf", [](const QString&, const QString& ruta) { return exportarBCFClash(ruta); }},
        {"section DXF", "Plano.dxf", [&](const QString&, const QString& ruta) { return vista.exportarDXFA(ruta); }},
        {"section PDF", "Plano.pdf", [&](const QString&, const QString& ruta) { return vista.exportarPDFA(ruta); }},
        {"QTO CSV", "QUELVA_QTO_1.csv",
         [](const QString&, const QString& ruta) { return escribirCSV(ruta, "Nombre\nMuro\n"); }},
        {"shareable package", "Obra.quelvapkg",
         [](const QString&, const QString& ruta) -> std::optional<QString> {
             // Only the ErrorPaquete alternative counts as a failure, and its descripcion is the
             // message checked below.
             const auto r = exportarPaquete(ruta, ProyectoQUELVA{}, {});
             if (const ErrorPaquete* e = std::get_if<ErrorPaquete>(&r))
                 return e->descripcion;
             return std::nullopt;
         }},
        {"project file", "Obra.quelva",
         [](const QString&, const QString& ruta) { return motivo(guardarArchivoProyecto(ProyectoQUELVA{}, ruta)); }},
        {"comments BCF", "Comentarios_QUELVA.bcf",
         [](const QString&, const QString& ruta) { return escribirBCFComentarios(ruta, {}); }},
        {"comments PDF", "Reporte_Comentarios_QUELVA.pdf",
         [](const QString&, const QString& ruta) { return escribirPDFComentarios(ruta, {}); }},
        {"Gantt PDF", "Gantt_202503.pdf",
         [](const QString&, const QString& ruta) { return escribirPDFGantt(ruta, PaginaGantt{}); }},
        {"card PDF", "Ficha_AWP.pdf", [](const QString&, const QString& ruta) { return escribirPDFFicha(ruta, DatosFicha{}); }},
        {"timeline CSV", "TimeLiner_AWP_QUELVA.csv",
         [](const QString&, const QString& ruta) { return escribirArchivoCSV(ruta, {}); }},
    };
    // Two unwritable destinations, each with the errno whose system text the message must include.
    const struct {
        const char* destino;
        const char* carpeta;
        int error;
    } destinos[] = {
        {"missing folder", "no-existe", ENOENT},
        {"a file as the folder", "archivo.txt", ENOTDIR},
    };
    // Every export is tried against every destination: 12 exports by 2 destinations give 24 traced
    // cases.
    for (const auto& d : destinos) {
        for (const auto& e : exportaciones) {
            SCOPED_TRACE(std::string(e.exportacion) + " into a " + d.destino);
            // A fresh temporary folder for each case, so a file left by one export cannot affect
            // the next case's listing check.
            QTemporaryDir raiz;
            {
                // archivo.txt is both the regular file used as a folder by the second destination
                // and a sentinel whose content must survive; the inner block closes it before the
                // export runs.
                QFile archivo(raiz.filePath("archivo.txt"));
                ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
                archivo.write("intacto");
            }
            // Either a path that does not exist or the path of archivo.txt itself.
            const QString carpeta = raiz.filePath(QString::fromLatin1(d.carpeta));
            // For example raiz/no-existe/Plano.dxf or raiz/archivo.txt/Plano.dxf; the HTML export
            // never sees this path but must report the same one.
            const QString ruta = QDir(carpeta).filePath(QString::fromUtf8(e.archivo));

            const std::optional<QString> error = e.exportar(carpeta, ruta);
            ASSERT_TRUE(error.has_value()) << "reported as a success";
            // The path must be quoted between « and » with the platform's separators, as the user
            // would see it.
            EXPECT_TRUE(error->contains(QStringLiteral("«%1»").arg(QDir::toNativeSeparators(ruta))))
                << error->toStdString();
            // The reason must be the very text the platform layer gives for that errno when
            // writing: ENOENT for the missing folder, ENOTDIR under the file.
            EXPECT_TRUE(error->contains(platform::systemErrorText(d.error, platform::FileAccess::writing)))
                << error->toStdString();

            // Hidden entries are listed too, so any partial or temporary file or newly created
            // folder left by a failed export breaks this check.
            EXPECT_EQ(QDir(raiz.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{"archivo.txt"});
            // The sentinel must still hold exactly what was written before the export.
            QFile archivo(raiz.filePath("archivo.txt"));
            ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
            EXPECT_EQ(archivo.readAll(), "intacto");
        }
    }
}
