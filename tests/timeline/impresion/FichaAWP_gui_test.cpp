/*
 * Tests for the AWP card widget and the PDF it writes. A fixture demands the poppler tools that
 * read PDFs back, pins LC_ALL and gives each test a temporary folder. cwa() builds the card data:
 * a CWA with a chosen number of IWP children and linked names. The tests check which labels each
 * package level shows and how the duration is worded. They read the PDF back for page size,
 * embedded fonts, text, position and pagination. The last test exports through the sheet that
 * hojasTimeLiner().ficha returns after registrarImpresionTimeLiner.
 */
#include "timeline/HojasTimeLiner.h"
#include "timeline/impresion/FichaAWPView.h"
#include "timeline/impresion/FichaPDF.h"
#include "timeline/impresion/RegistroImpresion.h"

#include "support/Entorno.h"
#include "support/LecturaPDF.h"
#include "support/Esperar.h"
#include "support/Paquetes.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quelva;
using namespace impresion_test;
using tl::paquete;
using tl::utc;

namespace {

class FichaAWP : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The PDF checks read files through these programs, so each test stops in SetUp before its
        // body when one is missing.
        for (const char* programa : {"pdftotext", "pdfinfo", "pdffonts"})
            if (QStandardPaths::findExecutable(programa).isEmpty())
                FAIL() << programa << " is missing: scripts/setup installs poppler-utils";
    }
    // Set for the lifetime of each test; the temporary folder is removed with the fixture.
    testsupport::Entorno entorno_{{"LC_ALL", "es_CL.UTF-8"}};
    QTemporaryDir dir_;
};

// Every non-empty label text of the widget, for checking which texts are present.
QStringList textos(const QWidget& w)
{
    QStringList r;
    for (const QLabel* l : w.findChildren<QLabel*>())
        if (!l->text().isEmpty())
            r.append(l->text());
    return r;
}

// A CWA with `hijos` IWPs under it and `elementos` linked names.
DatosFicha cwa(int hijos, int elementos)
{
    DatosFicha d;
    d.config.moneda = "CLP";
    PaqueteAWP a = paquete("CWA-01", NivelAWP::cwa);
    a.nombre = "Edificio norte";
    for (int i = 0; i < elementos; ++i)
        a.elementosNombre.append(QStringLiteral("Muro_%1").arg(i));
    d.config.paquetes.push_back(a);
    for (int i = 0; i < hijos; ++i) {
        // Codes are zero-padded to three digits, such as IWP-007, and starts run one day apart
        // from 1 June, so the children are distinct and ordered.
        PaqueteAWP h = paquete(QStringLiteral("IWP-%1").arg(i, 3, 10, QChar('0')), NivelAWP::iwp, "CWA-01",
                               utc(2025, 6, 1).addDays(i));
        h.nombre = "Tabiquería";
        h.presupuesto = 1000;
        h.progreso = 0.5;
        d.config.paquetes.push_back(h);
    }
    d.paquete = a;
    return d;
}

}  // namespace

TEST_F(FichaAWP, SectionsFollowThePackage)
{
    // A nameless CWA without parent, real dates or man-hours.
    DatosFicha d = cwa(0, 0);
    // Without a name, the subtitle holds only the code.
    d.paquete.nombre.clear();
    {
        FichaAWPView ficha(d);
        EXPECT_EQ(ficha.size(), QSize(780, 660));
        const QStringList t = textos(ficha);
        EXPECT_TRUE(t.contains("Construction Work Area"));
        EXPECT_EQ(ficha.findChild<QLabel*>("subtituloFicha")->text(), "CWA-01");
        EXPECT_FALSE(t.contains("Paquete Padre"));
        EXPECT_FALSE(t.contains("OBJETIVO DEL CWA"));
        EXPECT_TRUE(t.contains("Sin fecha real de inicio"));
        EXPECT_TRUE(t.contains("Sin fecha real de término"));
        EXPECT_TRUE(t.contains("CPI"));
        EXPECT_TRUE(t.contains("1.00"));
        EXPECT_FALSE(t.contains("HH Planificadas"));
        EXPECT_FALSE(t.join('|').contains("ELEMENTOS VINCULADOS"));
        EXPECT_FALSE(t.join('|').contains("CONSTRUCTION WORK PACKAGES"));
    }

    // An IWP under that CWA, named, late and with a little planned man-hours.
    PaqueteAWP i = paquete("IWP-001", NivelAWP::iwp, "CWA-01", utc(2025, 6, 10), utc(2025, 6, 20));
    i.nombre = "Tabiques piso 2";
    // Even a small positive figure brings out the man-hours section.
    i.hh = 0.5;
    i.fechaInicioReal = utc(2025, 6, 13);
    i.fechaFinReal = utc(2025, 6, 18);
    i.elementosNombre = {"Muro_1", "Muro_2"};
    d.config.paquetes.push_back(i);
    d.paquete = i;
    FichaAWPView ficha(d);
    const QStringList t = textos(ficha);
    EXPECT_TRUE(t.contains("Construction Work Package"));
    EXPECT_EQ(ficha.findChild<QLabel*>("subtituloFicha")->text(), QString::fromUtf8("IWP-001 — Tabiques piso 2"));
    EXPECT_TRUE(t.contains("Paquete Padre"));
    EXPECT_TRUE(t.contains("OBJETIVO DEL IWP"));
    EXPECT_TRUE(t.contains(QString::fromUtf8("-3 días (retraso)")));
    EXPECT_TRUE(t.contains(QString::fromUtf8("+2 días (adelanto)")));
    EXPECT_TRUE(t.contains(QString::fromUtf8("10 días")));
    EXPECT_TRUE(t.contains("HH Planificadas"));
    EXPECT_TRUE(t.contains("ELEMENTOS VINCULADOS (2)"));
}

TEST_F(FichaAWP, TheDurationSaysDayForOneAndDaysOtherwise)
{
    // What the card writes beside "Duración:".
    const auto duracion = [](const FichaAWPView& ficha) {
        for (const QLabel* etiqueta : ficha.findChildren<QLabel*>())
            if (etiqueta->text() == QString::fromUtf8("Duración:"))
                for (const QLabel* valor : etiqueta->parentWidget()->findChildren<QLabel*>())
                    if (valor != etiqueta)
                        return valor->text();
        return QStringLiteral("<ninguna>");
    };
    const struct {
        const char* caso;
        QDateTime fin;
        const char* texto;
    } casos[] = {
        {"ending the day it starts", utc(2025, 6, 10, 18), "1 día"},
        {"one day", utc(2025, 6, 11), "1 día"},
        {"two days", utc(2025, 6, 12), "2 días"},
        {"ten days", utc(2025, 6, 20), "10 días"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        DatosFicha d = cwa(0, 0);
        d.paquete = paquete("IWP-001", NivelAWP::iwp, "CWA-01", utc(2025, 6, 10), c.fin);
        d.config.paquetes.push_back(d.paquete);
        FichaAWPView ficha(d);
        EXPECT_EQ(duracion(ficha), QString::fromUtf8(c.texto));
    }
}

TEST_F(FichaAWP, PdfPageHoldsTheSectionsWithEmbeddedFonts)
{
    // Three IWPs and 250 linked names, more than the card lists; the rest are summarised as "+ 210
    // más…".
    const DatosFicha d = cwa(3, 250);
    const QString archivo = dir_.filePath("Ficha_AWP_CWA-01.pdf");
    ASSERT_EQ(escribirPDFFicha(archivo, d), std::nullopt);
    const std::vector<QSizeF> tam = paginas(archivo);
    ASSERT_FALSE(tam.empty());
    for (const QSizeF& s : tam)
        EXPECT_EQ(s, QSizeF(732, 1200));

    const QString fuentes = salida("pdffonts", {archivo});
    EXPECT_TRUE(fuentes.contains("DejaVu")) << fuentes.toStdString();
    // In pdffonts output, the column after the font's type and encoding says whether it is
    // embedded. The regex matches any row where that column is "no".
    EXPECT_FALSE(fuentes.contains(QRegularExpression("\\bno\\s+(yes|no)\\s+(yes|no)\\s+\\d+"))) << fuentes.toStdString();

    const QString texto = salida("pdftotext", {archivo, "-"});
    for (const char* titulo : {"OBJETIVO DEL CWA", "FECHAS", "RECURSOS", "ELEMENTOS VINCULADOS (250)",
                               "CONSTRUCTION WORK PACKAGES / IWPS", "+ 210 más…", "PROGRAMADAS", "Presupuesto"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(titulo))) << titulo;
    // The sheet's header is not part of the page.
    EXPECT_FALSE(texto.contains("Exportar PDF"));
    EXPECT_FALSE(texto.contains("Construction Work Area"));
    // The summary band starts the page, 24 points in.
    const auto codigo = buscar(palabras(archivo), QString::fromUtf8("Código"));
    ASSERT_FALSE(codigo.empty());
    EXPECT_EQ(codigo.front().pagina, 1);
    // The first "Código" lies near the top of page 1 and past the 24-point margin.
    EXPECT_LT(codigo.front().yMin, 60);
    EXPECT_GT(codigo.front().xMin, 24);
}

TEST_F(FichaAWP, ALongCardGoesOnOverFurtherPagesLosingNoRow)
{
    // Sixty IWP rows cannot fit on one page, so the card must continue.
    const DatosFicha d = cwa(60, 250);
    const QString archivo = dir_.filePath("larga.pdf");
    ASSERT_EQ(escribirPDFFicha(archivo, d), std::nullopt);
    const std::vector<QSizeF> tam = paginas(archivo);
    ASSERT_GE(tam.size(), 2u);
    for (const QSizeF& s : tam)
        EXPECT_EQ(s, QSizeF(732, 1200));
    const std::vector<Palabra> ps = palabras(archivo);
    for (int i = 0; i < 60; ++i) {
        const QString codigo = QStringLiteral("IWP-%1").arg(i, 3, 10, QChar('0'));
        const auto encontradas = buscar(ps, codigo);
        // Exactly one hit per code means no row is lost or repeated at a page break.
        ASSERT_EQ(encontradas.size(), 1u) << codigo.toStdString();
        // Whole on its page, not cut at an edge.
        EXPECT_GE(encontradas[0].yMin, 0);
        EXPECT_LE(encontradas[0].yMax, 1200);
    }
}

TEST_F(FichaAWP, ExportProposesTheCodeAndWritesTheCardAsItWas)
{
    // The tests rely on this so that hojasTimeLiner().ficha returns a FichaAWPView.
    registrarImpresionTimeLiner();
    QWidget ventana;
    ventana.show();
    DatosFicha d = cwa(1, 3);
    QDialog* hoja = hojasTimeLiner().ficha(&ventana, d.paquete, d.config, std::nullopt);
    ASSERT_NE(hoja, nullptr);
    auto* ficha = qobject_cast<FichaAWPView*>(hoja);
    ASSERT_NE(ficha, nullptr);
    ficha->show();
    ficha->findChild<QPushButton*>("exportarPDF")->click();
    QFileDialog* dialogo = ficha->dialogoPDF();
    ASSERT_NE(dialogo, nullptr);
    // The proposed file name is built from the package code.
    EXPECT_EQ(QFileInfo(dialogo->selectedFiles().value(0)).completeBaseName(), "Ficha_AWP_CWA-01");

    // "Cerrar" before choosing: the card as it was is still written.
    ficha->findChild<QPushButton*>("cerrar")->click();
    // The card is deleted before a file is chosen; the dialog stays usable, and choosing still
    // writes the data the card was opened with.
    delete ficha;
    const QString archivo = dir_.filePath("Ficha_AWP_CWA-01.pdf");
    emit dialogo->fileSelected(archivo);
    // Polled, because the file may appear only after the event loop has run.
    ESPERAR_QUE(QFile::exists(archivo));
    EXPECT_TRUE(salida("pdftotext", {archivo, "-"}).contains("CWA-01"));
    EXPECT_EQ(ventana.findChild<QMessageBox*>("alertaErrorPDF"), nullptr);  // no message on success

    // A folder that is gone: the alert, with the reason.
    emit dialogo->fileSelected(dir_.filePath("ya-no-existe/Ficha.pdf"));
    QMessageBox* alerta = nullptr;
    ESPERAR_QUE((alerta = ventana.findChild<QMessageBox*>("alertaErrorPDF")) != nullptr);
    ASSERT_NE(alerta, nullptr);
    EXPECT_TRUE(alerta->text().startsWith("Error al exportar el PDF: "));
    alerta->close();
    dialogo->close();
}
