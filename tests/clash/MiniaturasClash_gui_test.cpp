// Clash thumbnails, drawn as the report draws them, show both elements: red and blue pixels for
// every kind of pair (a wall on a slab, a thin element inside a large one, a beam against a
// column...), and for elements that the 3D view hides or fades.

#include "clash/MiniaturasClash.h"
#include "render/Thumbnails.h"
#include "support/Esperar.h"
#include "support/ParesClash.h"

#include <QDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

using namespace quelva;
namespace pares = quelva::testsupport;

namespace {

struct Conteo {
    int rojos = 0, azules = 0;
};

// Every other pixel of each colour by its hue: a face in shadow, or one element seen through the
// other, is still its colour.
Conteo contar(const QImage& imagen)
{
    Conteo c;
    for (int y = 0; y < imagen.height(); y += 2)
        for (int x = 0; x < imagen.width(); x += 2) {
            const QColor p = imagen.pixelColor(x, y);
            if (p.alpha() < 200)
                continue;
            c.rojos += p.red() > 40 && p.red() > 1.25 * std::max(p.green(), p.blue());
            c.azules += p.blue() > 40 && p.blue() > 1.25 * std::max(p.red(), p.green());
        }
    return c;
}

// The thumbnails of the clashes, drawn on the shared thumbnailer's thread, as the report does.
std::vector<QImage> dibujar(const std::vector<Interferencia>& interferencias)
{
    QObject receptor;
    std::vector<std::optional<QImage>> llegadas(interferencias.size());
    for (size_t k = 0; k < interferencias.size(); ++k) {
        const VistaMiniatura v = vistaMiniatura(interferencias[k], nullptr);
        render::sharedThumbnailer().renderLater(v.elementos, v.camara, &receptor,
                                                [&llegadas, k](QImage imagen) { llegadas[k] = std::move(imagen); });
    }
    const bool llegaron = ::testsupport::esperarQue(
        [&] { return std::all_of(llegadas.begin(), llegadas.end(), [](const auto& i) { return i.has_value(); }); });
    EXPECT_TRUE(llegaron);
    std::vector<QImage> imagenes;
    for (auto& i : llegadas)
        imagenes.push_back(i.value_or(QImage()));
    return imagenes;
}

// Both colours cover at least 1 % of the picture; with QUELVA_CAPTURAS set, the picture is kept
// there to be looked at.
void muestraAmbos(const QImage& imagen, QString nombre)
{
    SCOPED_TRACE(nombre.toStdString());
    ASSERT_EQ(imagen.size(), render::kThumbnailSize);
    const Conteo c = contar(imagen);
    const int minimo = imagen.width() * imagen.height() / 4 / 100;
    EXPECT_GT(c.rojos, minimo) << c.rojos << " " << c.azules;
    EXPECT_GT(c.azules, minimo) << c.rojos << " " << c.azules;
    if (const QString dir = qEnvironmentVariable("QUELVA_CAPTURAS"); !dir.isEmpty())
        imagen.save(QDir(dir).filePath(QStringLiteral("miniatura_%1.png").arg(nombre.replace(' ', '_'))));
}

}  // namespace

TEST(MiniaturasClash, EveryKindOfPairShowsBothColours)
{
    if (!render::sharedThumbnailer().isValid())
        GTEST_SKIP() << "no OpenGL 3.3 context on this display";
    const std::vector<pares::ParClash> tabla = pares::paresClash();
    std::vector<Interferencia> interferencias;
    for (const pares::ParClash& par : tabla)
        interferencias.push_back(pares::interferenciaDe(par));
    const std::vector<QImage> imagenes = dibujar(interferencias);
    for (size_t k = 0; k < tabla.size(); ++k)
        muestraAmbos(imagenes[k], QString::fromUtf8(tabla[k].nombre));
}

TEST(MiniaturasClash, ElementsTheViewHidesOrFadesAreShownWhole)
{
    if (!render::sharedThumbnailer().isValid())
        GTEST_SKIP() << "no OpenGL 3.3 context on this display";
    // The wall of a wall standing on a slab, as the 3D view may be showing it.
    struct Estado {
        const char* nombre;
        bool oculto;
        double opacidad;
    };
    const Estado estados[] = {
        {"oculto por un corte en planta", true, 1.0},
        {"antes de su inicio en 4D", false, 0.0},
        {"visto a traves al enfocar otra colision", false, 0.35},
    };
    const pares::ParClash muroSobreLosa = [] {
        for (const pares::ParClash& par : pares::paresClash())
            if (std::string_view(par.nombre) == "muro sobre losa")
                return par;
        return pares::ParClash{};
    }();
    ASSERT_TRUE(muroSobreLosa.nombre);
    std::vector<Interferencia> interferencias;
    for (const Estado& e : estados) {
        Interferencia i = pares::interferenciaDe(muroSobreLosa);
        i.nodoA->hidden = e.oculto;
        i.nodoA->opacity = e.opacidad;
        interferencias.push_back(i);
    }
    const std::vector<QImage> imagenes = dibujar(interferencias);
    for (size_t k = 0; k < interferencias.size(); ++k) {
        muestraAmbos(imagenes[k], QString::fromUtf8(estados[k].nombre));
        // The view keeps showing it as it did.
        EXPECT_EQ(interferencias[k].nodoA->hidden, estados[k].oculto);
        EXPECT_EQ(interferencias[k].nodoA->opacity, estados[k].opacidad);
    }
}
