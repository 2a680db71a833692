/*
 * Checks the IFC property reader against fixture files and against small STEP texts built in the
 * test. The reader produces a table keyed by element name. Each entry maps "set name, separator,
 * property name" to a cleaned value, plus the reserved key __tipoIFC that holds the entity type.
 * Helpers wrap bare DATA lines in a minimal ISO-10303-21 frame, so a test only has to write
 * records. Later tests bound the work with a budget and a statistics struct, merge tables from two
 * files, and feed unreadable files, expecting an empty table.
 */
#include "federation/ifc/IfcProperties.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <set>
#include <vector>

using namespace quelva;

namespace {

// Separator that joins a set name and a property name into one key. The merge test writes the same
// " › " spacing literally, so keys built either way compare equal.
const std::string kSep = " \u203A ";

// Turns a name inside the federation fixture folder into a filesystem path. QString's toStdString
// yields UTF-8, so accented names survive the conversion.
std::filesystem::path rutaFixture(const char* nombre)
{
    return testsupport::fixturePath(QString("federation/") + nombre).toStdString();
}

// Puts the given records between an empty HEADER and the closing ENDSEC and END-ISO-10303-21
// lines, then parses from memory rather than from a file. Each record passed in must therefore end
// with ';' and a newline.
TablaPropiedadesIFC desdeTexto(const std::string& datos)
{
    return parsearPropiedadesIFC(TablaRegistrosSTEP::desdeTexto("ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n" + datos
                                                                + "ENDSEC;\nEND-ISO-10303-21;\n"));
}

TEST(IfcProperties, ReadsPropertySetsOfNamedElements)
{
    const auto tabla = parsearPropiedadesIFC(rutaFixture("propiedades.ifc"));

    // Gathers the keys into a std::set so the comparison does not depend on the table's iteration
    // order.
    std::set<std::string> nombres;
    for (const auto& [nombre, _] : tabla)
        nombres.insert(nombre);
    // No opening, curtain wall or storey; the unnamed slab and the beam named '' stand under
    // their GlobalIds, as their nodes are named.
    EXPECT_EQ(nombres, (std::set<std::string>{"Muro b\u00e1sico", "Puerta P-1", "Sala", "Pilar",
                                              "1Ye8VnIyH9ngoM6U4$4ffA", "0wGmXMiQ1BpQ2f7Fo9vbZT"}));
    EXPECT_EQ(tabla.at("1Ye8VnIyH9ngoM6U4$4ffA").at("Pset_WallCommon" + kSep + "Espesor"), "0.2");
    EXPECT_EQ(tabla.at("0wGmXMiQ1BpQ2f7Fo9vbZT").at("__tipoIFC"), "IFCBEAM");

    // Expected entry for the door. Its set is Pset_WallCommon even though the element is a door. A
    // property with no value is kept with an empty string. The material text keeps its parentheses
    // and comma after cleaning.
    const PropiedadesElementoIFC puerta = {
        {"__tipoIFC", "IFCDOOR"},
        {"Pset_WallCommon" + kSep + "IsExternal", ".T."},
        {"Pset_WallCommon" + kSep + "Material", "Hormig\u00f3n (armado), gris"},
        {"Pset_WallCommon" + kSep + "Espesor", "0.2"},
        {"Pset_WallCommon" + kSep + "Sin valor", ""},
    };
    EXPECT_EQ(tabla.at("Puerta P-1"), puerta);
    EXPECT_EQ(tabla.at("Sala").at("__tipoIFC"), "IFCSPACE");
    // Five keys: __tipoIFC plus four properties.
    EXPECT_EQ(tabla.at("Sala").size(), 5u);
    // A quantity set adds nothing.
    EXPECT_EQ(tabla.at("Pilar"), (PropiedadesElementoIFC{{"__tipoIFC", "IFCCOLUMN"}}));
}

TEST(IfcProperties, ElementsSharingANameShareOneEntry)
{
    const auto tabla = parsearPropiedadesIFC(rutaFixture("propiedades.ifc"));
    // More than one element carries this name and they share this single entry, so the test
    // accepts either wall type under __tipoIFC.
    const auto& muro = tabla.at("Muro b\u00e1sico");
    EXPECT_TRUE(muro.at("__tipoIFC") == "IFCWALL" || muro.at("__tipoIFC") == "IFCWALLSTANDARDCASE");
    EXPECT_EQ(muro.at("Pset_WallCommon" + kSep + "IsExternal"), ".T.");
    // Leading and trailing spaces inside the quoted value survive cleaning.
    EXPECT_EQ(muro.at("X" + kSep + "Nota"), "  con espacios  ");
    // Numeric values are kept as their file text, not reformatted.
    EXPECT_EQ(muro.at("X" + kSep + "Factor"), "-1.5E-3");
    // A property called like the reserved key stays under its set.
    EXPECT_EQ(muro.at("X" + kSep + "__tipoIFC"), "falso");
}

TEST(IfcProperties, CrLfFileGivesTheSameTable)
{
    // Whole-table equality: CRLF line ends must not change any key or value.
    EXPECT_EQ(parsearPropiedadesIFC(rutaFixture("propiedades_crlf.ifc")),
              parsearPropiedadesIFC(rutaFixture("propiedades.ifc")));
}

TEST(IfcProperties, UnsetSetNameAndLaterPropertyValues)
{
    // #2 and #3 both name property A in set p, whose name is unset ($). The key is therefore the
    // separator followed by A, and the later value 2 replaces 1. #6 points its set attribute at
    // the element itself. #7 lists itself and a relation as properties, and #8 lists itself as a
    // related object. The expected entry shows that none of these adds anything and the parse
    // still ends.
    const auto tabla = desdeTexto(
        "#1=IFCBUILDINGELEMENTPROXY('g',$,'Caja',$,$,$,$,$,$);\n"
        "#2=IFCPROPERTYSINGLEVALUE('A',$,IFCINTEGER(1),$);\n"
        "#3=IFCPROPERTYSINGLEVALUE('A',$,IFCINTEGER(2),$);\n"
        "#4=IFCPROPERTYSET('p',$,$,$,(#2,#3));\n"
        "#5=IFCRELDEFINESBYPROPERTIES('r',$,$,$,(#1),#4);\n"
        "#6=IFCRELDEFINESBYPROPERTIES('r',$,$,$,#1,#1);\n"  // a relation to itself: skipped
        "#7=IFCPROPERTYSET('q',$,'Ciclo',$,(#7,#8));\n"
        "#8=IFCRELDEFINESBYPROPERTIES('r',$,$,$,(#1,#8),#7);\n");
    EXPECT_EQ(tabla.at("Caja"), (PropiedadesElementoIFC{{"__tipoIFC", "IFCBUILDINGELEMENTPROXY"}, {kSep + "A", "2"}}));
}

TEST(IfcProperties, ElementTypesAreTheTwentyEightOnly)
{
    // The first twenty-eight types count as elements and the last seven must be skipped. Each
    // record's name is its own type, so the table's keys show which ones were taken.
    const char* tipos[] = {"IFCWALL", "IFCWALLSTANDARDCASE", "IFCSLAB", "IFCBEAM", "IFCCOLUMN", "IFCDOOR",
                           "IFCWINDOW", "IFCSTAIR", "IFCSTAIRFLIGHT", "IFCROOF", "IFCSPACE",
                           "IFCFURNISHINGELEMENT", "IFCMEMBER", "IFCPLATE", "IFCFLOWSEGMENT", "IFCFLOWTERMINAL",
                           "IFCFLOWFITTING", "IFCPIPESEGMENT", "IFCPIPEFITTING", "IFCDUCTSEGMENT",
                           "IFCDUCTFITTING", "IFCBUILDINGELEMENTPROXY", "IFCCOVERING", "IFCFOOTING", "IFCPILE",
                           "IFCRAILING", "IFCFURNITURE", "IFCSYSTEMFURNITUREELEMENT",
                           // not elements
                           "IFCSLABSTANDARDCASE", "IFCCURTAINWALL", "IFCOPENINGELEMENT", "IFCBUILDINGSTOREY",
                           "IFCFLOWCONTROLLER", "IFCSITE", "IFCPROPERTYSET"};
    std::string datos;
    int n = 1;
    for (const char* tipo : tipos) {
        // Four attributes are enough, because the element name is the third one.
        datos += "#" + std::to_string(n) + "=" + tipo + "('g',$,'" + tipo + "',$);\n";
        ++n;
    }
    const auto tabla = desdeTexto(datos);
    EXPECT_EQ(tabla.size(), 28u);
    // Only the first 28 array entries are element types. The later ones must have no key.
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(tabla.count(tipos[i]), 1u) << tipos[i];
}

TEST(IfcProperties, WorkIsBoundedWhenEveryElementMeetsEveryProperty)
{
    // 20 elements related to one set of 10 properties: 200 values in full.
    std::string datos;
    std::string elementos;
    std::string propiedades;
    for (int i = 1; i <= 20; ++i) {
        datos += "#" + std::to_string(i) + "=IFCWALL('g',$,'Muro " + std::to_string(i) + "',$);\n";
        elementos += (i > 1 ? ",#" : "#") + std::to_string(i);
    }
    for (int i = 101; i <= 110; ++i) {
        datos += "#" + std::to_string(i) + "=IFCPROPERTYSINGLEVALUE('P" + std::to_string(i) + "',$,IFCINTEGER(1),$);\n";
        propiedades += (i > 101 ? ",#" : "#") + std::to_string(i);
    }
    datos += "#200=IFCPROPERTYSET('s',$,'Set',$,(" + propiedades + "));\n";
    datos += "#201=IFCRELDEFINESBYPROPERTIES('r',$,$,$,(" + elementos + "),#200);\n";
    // A bare DATA section with no ISO frame or header is enough for the record reader.
    const auto tabla = TablaRegistrosSTEP::desdeTexto("DATA;\n" + datos + "ENDSEC;\n");

    // Counts property values across a table, leaving out the __tipoIFC key that every entry
    // carries.
    auto contar = [](const TablaPropiedadesIFC& t) {
        size_t valores = 0;
        for (const auto& [nombre, props] : t)
            valores += props.size() - 1;  // without __tipoIFC
        return valores;
    };
    EXPECT_EQ(contar(parsearPropiedadesIFC(tabla)), 200u);
    // The second argument is a budget of 55. With 20 × 10 = 200 possible values the parse must
    // stop early, yet every element still keeps its entry with at least its type.
    const auto acotada = parsearPropiedadesIFC(tabla, 55);
    EXPECT_EQ(acotada.size(), 20u);  // every element keeps its entry
    EXPECT_GT(contar(acotada), 0u);
    // The exact count is left open. Only the upper bound and a non-zero result are required.
    EXPECT_LE(contar(acotada), 55u);
}

TEST(IfcProperties, LongNamesAreDecodedOnceHoweverManyRelationsUseThem)
{
    // a set with a long name used by many relations, and a property with a long name shared
    // by many sets: each record is split and decoded once, and the copies count in the budget
    const std::string largo(100'000, 'n');
    std::string datos = "#1=IFCWALL('g',$,'Muro',$);\n#2=IFCPROPERTYSINGLEVALUE('" + largo +
                        "',$,IFCLABEL('v'),$);\n#3=IFCPROPERTYSINGLEVALUE('Corta',$,IFCINTEGER(7),$);\n"
                        "#10=IFCPROPERTYSET('s',$,'" + largo + "',$,(#3));\n";
    // Each round adds one relation from the wall to #10 and one new set 'Corto' holding #2, plus
    // that set's relation. #2's long name is thus reached through 2000 sets. Numbers step by 3
    // from 100, so they never collide with each other or with 1, 2, 3 and 10.
    for (int i = 0; i < 2000; ++i) {
        const std::string n = std::to_string(100 + 3 * i);
        datos += "#" + n + "=IFCRELDEFINESBYPROPERTIES('r',$,$,$,(#1),#10);\n";
        datos += "#" + std::to_string(101 + 3 * i) + "=IFCPROPERTYSET('s',$,'Corto',$,(#2));\n";
        datos += "#" + std::to_string(102 + 3 * i) + "=IFCRELDEFINESBYPROPERTIES('r',$,$,$,(#1),#" +
                 std::to_string(101 + 3 * i) + ");\n";
    }
    const std::string texto = "DATA;\n" + datos + "ENDSEC;\n";
    const auto tabla = TablaRegistrosSTEP::desdeTexto(texto);
    EstadisticaPropiedades estadistica;
    // limiteAsignacionesIFC derives the budget from the table. The statistics pointer lets the
    // test read the bytes decoded and the work units spent.
    const auto resultado = parsearPropiedadesIFC(tabla, limiteAsignacionesIFC(tabla), &estadistica);
    EXPECT_LE(estadistica.bytesLeidos, 2 * texto.size());
    EXPECT_LE(estadistica.unidadesTrabajo, limiteAsignacionesIFC(tabla));
    ASSERT_EQ(resultado.count("Muro"), 1u);
    const auto& muro = resultado.at("Muro");
    // A long set name with a short property gives the key largo, separator, Corta.
    EXPECT_EQ(muro.at(largo + kSep + "Corta"), "7");
    // A short set name with the long property name gives the reverse key.
    EXPECT_EQ(muro.at("Corto" + kSep + largo), "v");
}

// A second file of a discipline: its elements replace entries of the same name as a whole,
// whichever table is the larger.
TEST(IfcProperties, MergeReplacesWholeEntriesWhicheverTableIsLarger)
{
    const PropiedadesElementoIFC viejo{{"Pset_A \u203A Material", "Ladrillo"}, {"Pset_A \u203A Color", "Rojo"}};
    const PropiedadesElementoIFC nuevo{{"Pset_B \u203A Acabado", "Pintura"}};
    const PropiedadesElementoIFC otro{{"Pset_A \u203A Material", "Acero"}};
    struct Caso {
        const char* nombre;
        TablaPropiedadesIFC destino, nuevas, esperado;
    };
    // In the "smaller" case Pilar keeps viejo because nuevas has no Pilar. Muro becomes nuevo
    // alone: the old Material and Color do not stay beside Acabado.
    const std::vector<Caso> casos = {
        {"into an empty table", {}, {{"Muro", nuevo}}, {{"Muro", nuevo}}},
        {"an empty table", {{"Muro", viejo}}, {}, {{"Muro", viejo}}},
        {"new table larger",
         {{"Muro", viejo}, {"Losa", otro}},
         {{"Muro", nuevo}, {"Viga", otro}, {"Pilar", nuevo}},
         {{"Muro", nuevo}, {"Losa", otro}, {"Viga", otro}, {"Pilar", nuevo}}},
        {"new table smaller",
         {{"Muro", viejo}, {"Losa", otro}, {"Pilar", viejo}},
         {{"Muro", nuevo}, {"Viga", otro}},
         {{"Muro", nuevo}, {"Losa", otro}, {"Pilar", viejo}, {"Viga", otro}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Copies the destination so every case starts fresh, because fusionarPropiedadesIFC
        // changes its first argument in place.
        TablaPropiedadesIFC tabla = c.destino;
        fusionarPropiedadesIFC(tabla, c.nuevas);
        EXPECT_EQ(tabla, c.esperado);
    }
}

TEST(IfcProperties, BadInputGivesAnEmptyTable)
{
    // A path that cannot be opened gives an empty table, not an error.
    EXPECT_TRUE(parsearPropiedadesIFC(std::filesystem::path("/nonexistent/a.ifc")).empty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Empty content, a Latin-1 é byte that is not valid UTF-8, binary bytes with embedded NULs,
    // and a record cut inside a string. The explicit size 20 keeps the NUL bytes in the
    // QByteArray.
    const struct {
        const char* nombre;
        QByteArray contenido;
    } archivos[] = {
        {"vacio.ifc", QByteArray()},
        {"latin1.ifc", QByteArray("DATA;\n#1=IFCWALL('g',$,'Mur\xe9',$);\nENDSEC;\n")},
        {"binario.ifc", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR#1=(", 20)},
        {"truncado.ifc", QByteArray("DATA;\n#1=IFCWALL('g',$,'Muro")},
    };
    for (const auto& a : archivos) {
        const QString ruta = dir.filePath(a.nombre);
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(a.contenido);
        f.close();
        // Each file is written, closed and then parsed. None holds a complete element record, so
        // every table must be empty.
        EXPECT_TRUE(parsearPropiedadesIFC(std::filesystem::path(ruta.toStdString())).empty()) << a.nombre;
    }
}

}  // namespace
