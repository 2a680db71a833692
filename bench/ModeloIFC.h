#pragma once

// Generated IFC4 buildings for the converter and link benchmarks.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

namespace bench {

// What one version of a building does with the product of a given ordinal (counted over every
// product the grid places, whether written or not): leave it out, or move it along X.
struct ProductoVersion {
    bool incluido = true;
    double dx = 0;  // millimetres
};
using VersionIFC = std::function<ProductoVersion(std::size_t ordinal)>;

// Writes a building of `plantas` storeys on a grid of nx x ny bays: per storey a column at
// every node, a beam on every edge (two mapped representations shared by all beams), a
// wall with a window opening on every edge along X, and a slab per bay. With `recortados` the
// walls' tops slope: each wall is its extrusion clipped by one shared half-space. With `version`
// a product's GlobalId follows its ordinal, so that versions written with other choices share
// the GlobalIds of the products they share.
inline std::size_t generarModeloIFC(const std::filesystem::path& ruta, int plantas, int nx, int ny,
                                    bool recortados = false, const VersionIFC& version = {})
{
    std::ofstream f(ruta);
    int id = 100;
    std::size_t elementos = 0;
    auto nuevo = [&] {
        std::string ref("#");
        return ref += std::to_string(++id);
    };
    auto guid = [&](int n) {
        static const char* alfabeto = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$";
        std::string g(22, '0');
        for (int i = 21; i >= 0 && n > 0; --i, n /= 64)
            g[i] = alfabeto[n % 64];
        return "'" + g + "'";
    };
    f << "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('ViewDefinition [ReferenceView]'),'2;1');\n"
         "FILE_NAME('modelo.ifc','2026-12-10T12:00:00',(''),(''),'','','');\nFILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n"
         "#1=IFCPROJECT('0YvctVUKr0kugbFTf53O9L',$,'Generado',$,$,$,$,(#20),#10);\n"
         "#10=IFCUNITASSIGNMENT((#11,#12));\n#11=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);\n"
         "#12=IFCSIUNIT(*,.PLANEANGLEUNIT.,$,.RADIAN.);\n"
         "#20=IFCGEOMETRICREPRESENTATIONCONTEXT($,'Model',3,1.E-05,#21,$);\n"
         "#21=IFCAXIS2PLACEMENT3D(#22,$,$);\n#22=IFCCARTESIANPOINT((0.,0.,0.));\n"
         "#23=IFCDIRECTION((0.,0.,1.));\n#24=IFCDIRECTION((1.,0.,0.));\n#25=IFCDIRECTION((0.,1.,0.));\n"
         "#26=IFCAXIS2PLACEMENT2D(#27,$);\n#27=IFCCARTESIANPOINT((0.,0.));\n"
         "#30=IFCSITE('2B0YPHDAbDqOSTnpaEFz0C',$,'Sitio',$,$,#31,$,$,.ELEMENT.,$,$,$,$,$);\n"
         "#31=IFCLOCALPLACEMENT($,#32);\n#32=IFCAXIS2PLACEMENT3D(#33,$,$);\n"
         "#33=IFCCARTESIANPOINT((350000.,6250000.,40000.));\n"
         "#35=IFCBUILDING('1kTvXnbbzCWw8lcMd1dR4o',$,'Edificio',$,$,#36,$,$,.ELEMENT.,$,$,$);\n"
         "#36=IFCLOCALPLACEMENT(#31,#21);\n"
         "#40=IFCRELAGGREGATES('3rNg_N55v4CRBpQVbZJoHB',$,$,$,#1,(#30));\n"
         "#41=IFCRELAGGREGATES('2lCZbBuXn7f9eCKZvFmNQV',$,$,$,#30,(#35));\n"
         // shared profiles: column, wall, opening, slab, beam
         "#50=IFCRECTANGLEPROFILEDEF(.AREA.,$,#26,400.,400.);\n"
         "#51=IFCAXIS2PLACEMENT2D(#52,$);\n#52=IFCCARTESIANPOINT((3000.,0.));\n"
         "#53=IFCRECTANGLEPROFILEDEF(.AREA.,$,#51,5600.,200.);\n"
         "#54=IFCRECTANGLEPROFILEDEF(.AREA.,$,#26,1200.,600.);\n"
         "#55=IFCAXIS2PLACEMENT2D(#56,$);\n#56=IFCCARTESIANPOINT((3000.,2500.));\n"
         "#57=IFCRECTANGLEPROFILEDEF(.AREA.,$,#55,6000.,5000.);\n"
         "#58=IFCRECTANGLEPROFILEDEF(.AREA.,$,#26,200.,400.);\n"
         // beam maps: 6 m and 5 m long extrusions along their own Z
         "#60=IFCEXTRUDEDAREASOLID(#58,#21,#23,6000.);\n#61=IFCSHAPEREPRESENTATION(#20,'Body','SweptSolid',(#60));\n"
         "#62=IFCREPRESENTATIONMAP(#21,#61);\n"
         "#63=IFCEXTRUDEDAREASOLID(#58,#21,#23,5000.);\n#64=IFCSHAPEREPRESENTATION(#20,'Body','SweptSolid',(#63));\n"
         "#65=IFCREPRESENTATIONMAP(#21,#64);\n"
         "#66=IFCCARTESIANTRANSFORMATIONOPERATOR3D($,$,#22,$,$);\n"
         // the walls' clipping half-space: the top falls from 2.6 m to 2.0 m along the wall
         "#67=IFCHALFSPACESOLID(#68,.F.);\n#68=IFCPLANE(#69);\n#69=IFCAXIS2PLACEMENT3D(#70,#71,#72);\n"
         "#70=IFCCARTESIANPOINT((0.,0.,2600.));\n#71=IFCDIRECTION((0.1,0.,1.));\n#72=IFCDIRECTION((1.,0.,-0.1));\n";
    std::size_t ordinal = 0;
    const double bx = 6000, by = 5000, alto = 3000;
    std::ostringstream contenido;
    for (int p = 0; p < plantas; ++p) {
        const std::string planta = nuevo();
        const std::string colPlanta = nuevo();
        const std::string ejePlanta = nuevo();
        const std::string ptoPlanta = nuevo();
        contenido << planta << "=IFCBUILDINGSTOREY(" << guid(id) << ",$,'Planta " << p << "',$,$," << colPlanta
                  << ",$,$,.ELEMENT.," << p * alto << ".);\n"
                  << colPlanta << "=IFCLOCALPLACEMENT(#36," << ejePlanta << ");\n"
                  << ejePlanta << "=IFCAXIS2PLACEMENT3D(" << ptoPlanta << ",$,$);\n"
                  << ptoPlanta << "=IFCCARTESIANPOINT((0.,0.," << p * alto << "));\n";
        contenido << nuevo() << "=IFCRELAGGREGATES(" << guid(id) << ",$,$,$,#35,(" << planta << "));\n";
        std::string contenidos;
        auto elemento = [&](const std::string& tipo, const std::string& nombre, double x, double y, double z,
                            const std::string& ejes, const std::string& item, const std::string& tipoRep,
                            const std::string& extra) {
            const ProductoVersion v = version ? version(ordinal) : ProductoVersion{};
            const std::size_t n = ordinal++;
            if (!v.incluido)
                return std::make_pair(std::string(), std::string());
            const std::string e = nuevo(), col = nuevo(), eje = nuevo(), pto = nuevo(), pds = nuevo(), rep = nuevo();
            // Above any line number, so that no other GlobalId meets it.
            contenido << e << "=" << tipo << "(" << guid(version ? int(n) + (1 << 30) : id) << ",$,'" << nombre
                      << "',$,$," << col << "," << pds << ",$" << extra << ");\n"
                      << col << "=IFCLOCALPLACEMENT(" << colPlanta << "," << eje << ");\n"
                      << eje << "=IFCAXIS2PLACEMENT3D(" << pto << ejes << ");\n"
                      << pto << "=IFCCARTESIANPOINT((" << x + v.dx << "," << y << "," << z << "));\n"
                      << pds << "=IFCPRODUCTDEFINITIONSHAPE($,$,(" << rep << "));\n"
                      << rep << "=IFCSHAPEREPRESENTATION(#20,'Body','" << tipoRep << "',(" << item << "));\n";
            contenidos += (contenidos.empty() ? "" : ",") + e;
            ++elementos;
            return std::make_pair(e, col);
        };
        auto extrusion = [&](const std::string& perfil, double largo) {
            const std::string s = nuevo();
            contenido << s << "=IFCEXTRUDEDAREASOLID(" << perfil << ",#21,#23," << largo << ");\n";
            return s;
        };
        auto recortado = [&](const std::string& solido) {
            const std::string r = nuevo();
            contenido << r << "=IFCBOOLEANCLIPPINGRESULT(.DIFFERENCE.," << solido << ",#67);\n";
            return r;
        };
        auto mapeado = [&](const std::string& mapa) {
            const std::string m = nuevo();
            contenido << m << "=IFCMAPPEDITEM(" << mapa << ",#66);\n";
            return m;
        };
        for (int i = 0; i <= nx; ++i)
            for (int j = 0; j <= ny; ++j) {
                const double x = i * bx, y = j * by;
                elemento("IFCCOLUMN", "Pilar-" + std::to_string(p) + "-" + std::to_string(i) + "-" + std::to_string(j), x,
                         y, 0, ",$,$", extrusion("#50", alto - 400), "SweptSolid", ",.COLUMN.");
                if (i < nx) {
                    elemento("IFCBEAM", "Viga-X-" + std::to_string(p) + "-" + std::to_string(i) + "-" + std::to_string(j),
                             x, y, alto - 200, ",#24,#25", mapeado("#62"), "MappedRepresentation", ",.BEAM.");
                    // wall between the columns, with a window opening in its middle
                    const auto [muro, colMuro] =
                        elemento("IFCWALL", "Muro-" + std::to_string(p) + "-" + std::to_string(i) + "-" + std::to_string(j),
                                 x, y, 0, ",$,$",
                                 recortados ? recortado(extrusion("#53", alto - 400)) : extrusion("#53", alto - 400),
                                 recortados ? "Clipping" : "SweptSolid", ",.STANDARD.");
                    if (!muro.empty()) {
                        const std::string h = nuevo(), hcol = nuevo(), heje = nuevo(), hpto = nuevo(), hpds = nuevo(),
                                          hrep = nuevo(), hsol = nuevo(), rel = nuevo();
                        contenido << h << "=IFCOPENINGELEMENT(" << guid(id) << ",$,'Hueco',$,$," << hcol << "," << hpds
                                  << ",$,.OPENING.);\n"
                                  << hcol << "=IFCLOCALPLACEMENT(" << colMuro << "," << heje << ");\n"
                                  << heje << "=IFCAXIS2PLACEMENT3D(" << hpto << ",$,$);\n"
                                  << hpto << "=IFCCARTESIANPOINT((3000.,100.,900.));\n"
                                  << hpds << "=IFCPRODUCTDEFINITIONSHAPE($,$,(" << hrep << "));\n"
                                  << hrep << "=IFCSHAPEREPRESENTATION(#20,'Body','SweptSolid',(" << hsol << "));\n"
                                  << hsol << "=IFCEXTRUDEDAREASOLID(#54,#21,#23,1500.);\n"
                                  << rel << "=IFCRELVOIDSELEMENT(" << guid(id) << ",$,$,$," << muro << "," << h << ");\n";
                    }
                }
                if (j < ny)
                    elemento("IFCBEAM", "Viga-Y-" + std::to_string(p) + "-" + std::to_string(i) + "-" + std::to_string(j),
                             x, y, alto - 200, ",#25,#24", mapeado("#65"), "MappedRepresentation", ",.BEAM.");
                if (i < nx && j < ny)
                    elemento("IFCSLAB", "Losa-" + std::to_string(p) + "-" + std::to_string(i) + "-" + std::to_string(j),
                             x, y, alto - 200, ",$,$", extrusion("#57", 200), "SweptSolid", ",.FLOOR.");
            }
        contenido << nuevo() << "=IFCRELCONTAINEDINSPATIALSTRUCTURE(" << guid(id) << ",$,$,$,(" << contenidos << "),"
                  << planta << ");\n";
    }
    f << contenido.str() << "ENDSEC;\nEND-ISO-10303-21;\n";
    return elementos;
}

// The building of `plantas` storeys on a grid of `lado` x `lado` bays in the temporary folder,
// written once under `nombre` and kept for later runs.
inline std::filesystem::path modeloEnTemporal(const std::string& nombre, int plantas, int lado)
{
    const std::filesystem::path ruta =
        std::filesystem::temp_directory_path() / (nombre + "_" + std::to_string(plantas) + ".ifc");
    const std::filesystem::path listo = std::filesystem::path(ruta).concat(".listo");
    if (!std::filesystem::exists(listo)) {
        generarModeloIFC(ruta, plantas, lado, lado);
        std::ofstream(listo) << "ok";
    }
    return ruta;
}

}  // namespace bench
