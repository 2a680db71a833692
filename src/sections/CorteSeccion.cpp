/*
 * Turns the linked discipline models into the pieces of a 2D section drawing: the lines where an
 * axis-aligned plane cuts their triangles, the outlines of boxes behind it, labels for the cut
 * elements, grid lines, and the nodes hidden beyond the plane. Each discipline is walked by
 * recorrerEspecialidad, which carries the world transform, the nearest name and an element number
 * down the tree and hands every geometry node to a callback as a Visitado. cortarModelos and
 * generarEtiquetas walk in the same order, so a given element gets the same number in its cut
 * segments and in its label. aplicarEtiquetasGuardadas relies on that order staying the same
 * between openings.
 */
#include "sections/CorteSeccion.h"

#include "platform/NumberFormat.h"
#include "scene/Node.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

namespace quelva::CorteSeccion {

namespace {

// Axis 0 is x, 1 is y, and any other value is z.
double componente(const scene::Vec3& v, int eje)
{
    return eje == 0 ? v.x : eje == 1 ? v.y : v.z;
}

float componente(const scene::Vec3f& v, int eje)
{
    return eje == 0 ? v.x : eje == 1 ? v.y : v.z;
}

// Exact comparison: a transform that is only close to the identity takes the matrix path, which is
// slower but gives the same result.
bool esIdentidad(const scene::Node& n)
{
    return n.position == scene::Vec3{} && n.scale == scene::Vec3{1, 1, 1} && n.orientation.x == 0 &&
           n.orientation.y == 0 && n.orientation.z == 0 && n.orientation.w == 1;
}

// Transforms all eight corners and keeps their extremes, so a rotated box grows: a unit square
// turned 45° about z becomes about 1.414 wide. The seed is corner 0, so the loop only ever widens
// the box.
scene::Box cajaEnMundo(const scene::Box& local, const scene::Mat4& m)
{
    scene::Box caja{m.transformPoint(local.min), m.transformPoint(local.min)};
    // Bit 0 of i picks max.x, bit 1 picks max.y and bit 2 picks max.z; for example i = 5 is
    // (max.x, min.y, max.z).
    for (int i = 0; i < 8; ++i) {
        const scene::Vec3 e{i & 1 ? local.max.x : local.min.x, i & 2 ? local.max.y : local.min.y,
                            i & 4 ? local.max.z : local.min.z};
        const scene::Vec3 p = m.transformPoint(e);
        caja.min = {std::min(caja.min.x, p.x), std::min(caja.min.y, p.y), std::min(caja.min.z, p.z)};
        caja.max = {std::max(caja.max.x, p.x), std::max(caja.max.y, p.y), std::max(caja.max.z, p.z)};
    }
    return caja;
}

// One node met under a discipline root, with what every step needs of it.
struct Visitado {
    // The references and the pointer refer to locals of the walk, so they hold only while the
    // callback runs and must not be kept.
    scene::Node& nodo;
    const scene::Mat4* transformacion;  // to the world; null when it is the identity
    const std::string& nombre;          // nearest named node, the root left out
    int elemento;                       // that node's number in the walk of its discipline, -1 without one
    scene::Box caja;                    // in the world
};

// Pre-order walk. siguiente is shared by the whole discipline and numbers the named nodes as they
// are met. An unnamed node inherits its parent's name and number. For example, named A gets 0, its
// unnamed geometry child reports "A"/0, and the next named sibling gets 1.
template <typename F>
void recorrer(scene::Node& nodo, const scene::Mat4& padre, bool padreIdentidad, const std::string& nombrePadre,
              int elementoPadre, int& siguiente, F& f)
{
    // Once one ancestor is not the identity, the flag stays false for the rest of that branch, and
    // every node below it multiplies its matrix.
    const bool identidad = padreIdentidad && esIdentidad(nodo);
    const scene::Mat4 m = identidad ? padre : padre * nodo.localTransform();
    const bool conNombre = nodo.name && !nodo.name->empty();
    const std::string& nombre = conNombre ? *nodo.name : nombrePadre;
    // Every named node is an element of its own, even when another one bears the same name.
    const int elemento = conNombre ? siguiente++ : elementoPadre;
    if (nodo.geometry) {
        const scene::Box local = nodo.boundingBox();
        // For an identity chain the local box already is the world box, and the null transform
        // tells LectorVertices to read the vertices raw.
        f(Visitado{nodo, identidad ? nullptr : &m, nombre, elemento, identidad ? local : cajaEnMundo(local, m)});
    }
    for (const scene::NodePtr& hijo : nodo.children())
        recorrer(*hijo, m, identidad, nombre, elemento, siguiente, f);
}

// Every node below the root, depth first in child order, the root itself left out.
template <typename F>
void recorrerEspecialidad(const EspecialidadBIM& esp, F&& f)
{
    if (!esp.nodoRaiz)
        return;
    const scene::Mat4 m = esp.nodoRaiz->worldTransform();
    // The root's own transform is applied, and when it is exactly the identity the walk can skip
    // the multiplications.
    const bool identidad = m.m == scene::Mat4::identity().m;
    // Static, so that the reference stored in Visitado stays valid. Nodes above any named node
    // report this empty name, and generarEtiquetas skips them.
    static const std::string vacio;
    int siguiente = 0;
    for (const scene::NodePtr& hijo : esp.nodoRaiz->children())
        recorrer(*hijo, m, identidad, vacio, -1, siguiente, f);
}

// The disciplines in display order, then any other key; the result is reproducible.
std::vector<std::pair<QString, const EspecialidadBIM*>> enOrden(const TablaEspecialidades& especialidades,
                                                               const QStringList& orden)
{
    // Keys in orden come first, only when present in the table and only once. The rest follow in
    // the table's own iteration order.
    std::vector<std::pair<QString, const EspecialidadBIM*>> lista;
    std::set<QString> vistas;
    for (const QString& key : orden) {
        const auto it = especialidades.find(key);
        if (it != especialidades.end() && vistas.insert(key).second)
            lista.emplace_back(key, &it->second);
    }
    for (const auto& [key, esp] : especialidades)
        if (vistas.insert(key).second)
            lista.emplace_back(key, &esp);
    return lista;
}

// Reads the vertices of a geometry as stored, never outside its data.
class LectorVertices {
public:
    // Uses the first Vertex source, and only one holding at least three 4-byte components with a
    // positive count and non-negative offset and stride. On any rejection cuenta_ stays 0 and no
    // triangle is cut.
    LectorVertices(const scene::Geometry& g, const scene::Mat4* m)
    {
        const scene::GeometrySource* s = nullptr;
        for (const scene::GeometrySource& fuente : g.sources())
            if (fuente.semantic == scene::GeometrySource::Semantic::Vertex) {
                s = &fuente;
                break;
            }
        if (!s || s->componentsPerVector < 3 || s->bytesPerComponent != 4 || s->vectorCount <= 0 ||
            s->dataOffset < 0 || s->dataStride < 0)
            return;
        const long long tamano = static_cast<long long>(s->data.size());
        // Counts the bytes left after the first vertex's 12. For example, 100 bytes at offset 4
        // with stride 12 gives libre 84, so 84/12 + 1 = 8 vertices can be read, the last one
        // ending exactly at byte 100.
        const long long libre = tamano - s->dataOffset - 12;
        if (libre < 0)
            return;
        // A stride of 0 makes every vertex read the same 12 bytes, so all of vectorCount is in
        // range.
        long long legibles = s->dataStride == 0 ? s->vectorCount : libre / s->dataStride + 1;
        cuenta_ = static_cast<int>(std::min<long long>(legibles, s->vectorCount));
        base_ = s->data.data() + s->dataOffset;
        paso_ = s->dataStride;
        // Transforms each vertex once, in double precision, so that triangles sharing a vertex do
        // not transform it again.
        if (m) {
            mundo_.resize(static_cast<size_t>(cuenta_));
            for (int i = 0; i < cuenta_; ++i)
                mundo_[static_cast<size_t>(i)] = scene::toFloat(m->transformPoint(scene::toDouble(crudo(i))));
        }
    }

    int cuenta() const { return cuenta_; }
    // No bounds check is made: callers must keep 0 <= i < cuenta(), as cortarGeometria does.
    scene::Vec3f operator[](int i) const { return mundo_.empty() ? crudo(i) : mundo_[static_cast<size_t>(i)]; }

private:
    scene::Vec3f crudo(int i) const
    {
        float xyz[3];
        // memcpy reads the floats at any offset and stride, whether or not they are aligned.
        std::memcpy(xyz, base_ + static_cast<size_t>(i) * static_cast<size_t>(paso_), sizeof xyz);
        return {xyz[0], xyz[1], xyz[2]};
    }

    const std::uint8_t* base_ = nullptr;
    int paso_ = 0;
    int cuenta_ = 0;
    std::vector<scene::Vec3f> mundo_;
};

// Only Triangles elements are cut. Indices are taken in threes, with any leftover ignored, and a
// triangle with any index outside the readable vertices is skipped.
template <typename F>
void cortarGeometria(const scene::Geometry& g, const scene::Mat4* m, int eje, float plano, F&& agregar)
{
    const LectorVertices v(g, m);
    const int n = v.cuenta();
    if (n == 0)
        return;
    for (const scene::GeometryElement& e : g.elements()) {
        if (e.primitive != scene::GeometryElement::Primitive::Triangles)
            continue;
        const size_t triangulos = e.indices.size() / 3;
        const std::int32_t* idx = e.indices.data();
        for (size_t t = 0; t < triangulos; ++t) {
            const std::int32_t a = idx[3 * t], b = idx[3 * t + 1], c = idx[3 * t + 2];
            if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n)
                continue;
            if (auto s = intersectarTriangulo(eje, v[a], v[b], v[c], plano))
                agregar(s->first, s->second);
        }
    }
}

}  // namespace

// Any axis other than 0 or 1 projects as Z, which matches componente.
Punto2D proyectar(int eje, const scene::Vec3f& p)
{
    switch (eje) {
    case 0: return {p.y, p.z};
    case 1: return {p.x, p.z};
    default: return {p.x, p.y};
    }
}

// A vertex counts as above the plane only when strictly greater than it; one lying on the plane
// counts as below. The crossing point of each edge whose ends differ is interpolated linearly.
std::optional<std::pair<Punto2D, Punto2D>> intersectarTriangulo(int eje, const scene::Vec3f& a,
                                                                const scene::Vec3f& b, const scene::Vec3f& c3,
                                                                float plano)
{
    const float da = componente(a, eje) - plano;
    const float db = componente(b, eje) - plano;
    const float dc = componente(c3, eje) - plano;
    const bool sa = da > 0, sb = db > 0, sc = dc > 0;
    if (sa == sb && sb == sc)
        return std::nullopt;
    Punto2D puntos[2];
    int n = 0;
    const auto borde = [&](const scene::Vec3f& u, const scene::Vec3f& w, float du, float dw) {
        // The signs differ, so du - dw is never zero. For example, du = 1 and dw = -3 give t =
        // 0.25, a quarter of the way from u to w. A vertex on the plane gives t = 0, which is that
        // vertex itself.
        const float t = du / (du - dw);
        const scene::Vec3f p{u.x + (w.x - u.x) * t, u.y + (w.y - u.y) * t, u.z + (w.z - u.z) * t};
        if (n < 2)
            puntos[n] = proyectar(eje, p);
        ++n;
    };
    if (sa != sb)
        borde(a, b, da, db);
    if (sb != sc)
        borde(b, c3, db, dc);
    if (sc != sa)
        borde(c3, a, dc, da);
    if (n < 2)
        return std::nullopt;
    return std::pair{puntos[0], puntos[1]};
}

std::vector<Segmento2D> rectanguloProyeccion(int eje, const QString& key, const QColor& color, const scene::Box& caja)
{
    // These are the same drawing axes proyectar uses: X maps to (y, z), Y to (x, z) and Z to (x,
    // y).
    const int iu = eje == 0 ? 1 : 0;
    const int iv = eje == 2 ? 1 : 2;
    const auto comp = [](const scene::Vec3& v, int i) { return float(i == 0 ? v.x : i == 1 ? v.y : v.z); };
    const float umin = comp(caja.min, iu), umax = comp(caja.max, iu);
    const float vmin = comp(caja.min, iv), vmax = comp(caja.max, iv);
    // Corners run in order around the rectangle, and the (i + 1) % 4 step closes the loop back to
    // the first corner.
    const Punto2D q[4] = {{umin, vmin}, {umax, vmin}, {umax, vmax}, {umin, vmax}};
    std::vector<Segmento2D> s;
    s.reserve(4);
    for (int i = 0; i < 4; ++i)
        s.push_back(Segmento2D{q[i], q[(i + 1) % 4], key, color, false, QString()});
    return s;
}

std::vector<Segmento2D> cortarModelos(const TablaEspecialidades& especialidades, const QStringList& orden, int eje,
                                      double posicion, double profundidad)
{
    const float c = float(posicion);
    // Depth band: infinity gives the lowest float, so every box behind the plane qualifies. A
    // finite depth gives c - depth; for example, posicion 3 and profundidad 2 give limite 1.
    float limite = c;
    if (std::isinf(profundidad))
        limite = std::numeric_limits<float>::lowest();
    else if (profundidad != 0)
        limite = float(posicion - profundidad);

    std::vector<Segmento2D> resultado;
    for (const auto& [key, esp] : enOrden(especialidades, orden)) {
        if (!esp->isVisible || !esp->nodoRaiz)
            continue;
        const QColor color = esp->colorOriginal;
        const QString clave = key;
        recorrerEspecialidad(*esp, [&](const Visitado& v) {
            const float kmin = float(componente(v.caja.min, eje));
            const float kmax = float(componente(v.caja.max, eje));
            // A box wholly on one side holds no crossing triangle. Transformed points round
            // differently from their box: leave a margin there.
            const float margen = v.transformacion ? 1e-4f * (1.0f + std::abs(c)) : 0.0f;
            // Box minimum inclusive, maximum exclusive, matching intersectarTriangulo: a box whose
            // maximum lies on the plane counts every vertex as below, so no triangle in it can
            // cross.
            if (kmin <= c + margen && c - margen < kmax) {
                const QString nombre = QString::fromStdString(v.nombre);
                cortarGeometria(*v.nodo.geometry, v.transformacion, eje, c, [&](Punto2D p, Punto2D q) {
                    resultado.push_back(Segmento2D{p, q, clave, color, true, nombre, v.elemento});
                });
            }
            if (profundidad > 0) {
                // The box centre along the axis decides the depth band. With limite 1 and c 3, a
                // centre at 1.5 is outlined, while one at 0.5 or at 3 is not. An element can both
                // be cut and be outlined.
                const float m = float(componente(v.caja.min, eje) + componente(v.caja.max, eje)) * 0.5f;
                if (limite <= m && m < c)
                    for (Segmento2D& s : rectanguloProyeccion(eje, clave, color, v.caja))
                        resultado.push_back(std::move(s));
            }
        });
    }
    return resultado;
}

// The lookup is exact and case-sensitive. For an unknown class, every "IFC" in the text is
// removed, not only a leading one, and the words are recased; for example, "IFCFOO_BAR" becomes
// "Foo_Bar".
QString nombreTipoIFC(const QString& claseIFC)
{
    static const std::unordered_map<std::string, const char*> tabla = {
        {"IFCWALL", "Muro"},
        {"IFCWALLSTANDARDCASE", "Muro"},
        {"IFCSLAB", "Losa"},
        {"IFCBEAM", "Viga"},
        {"IFCCOLUMN", "Columna"},
        {"IFCDOOR", "Puerta"},
        {"IFCWINDOW", "Ventana"},
        {"IFCSTAIR", "Escalera"},
        {"IFCSTAIRFLIGHT", "Tramo de escalera"},
        {"IFCROOF", "Cubierta"},
        {"IFCSPACE", "Espacio"},
        {"IFCFURNISHINGELEMENT", "Mobiliario"},
        {"IFCMEMBER", "Miembro estructural"},
        {"IFCPLATE", "Placa"},
        {"IFCFLOWSEGMENT", "Conducto"},
        {"IFCFLOWTERMINAL", "Terminal"},
        {"IFCFLOWFITTING", "Accesorio"},
        {"IFCPIPESEGMENT", "Tubería"},
        {"IFCPIPEFITTING", "Accs. tubería"},
        {"IFCDUCTSEGMENT", "Conducto aire"},
        {"IFCDUCTFITTING", "Accs. conducto"},
        {"IFCBUILDINGELEMENTPROXY", "Elemento genérico"},
        {"IFCCOVERING", "Revestimiento"},
        {"IFCFOOTING", "Fundación"},
        {"IFCPILE", "Pilote"},
        {"IFCRAILING", "Baranda"},
        // The subtypes IFC 4 exporters write for furniture.
        {"IFCFURNITURE", "Mobiliario"},
        {"IFCSYSTEMFURNITUREELEMENT", "Mobiliario"},
    };
    if (const auto it = tabla.find(claseIFC.toStdString()); it != tabla.end())
        return QString::fromUtf8(it->second);
    if (claseIFC.isEmpty())
        return {};
    QString texto = claseIFC;
    texto.remove(QStringLiteral("IFC"), Qt::CaseSensitive);
    // Capitalised word by word: first letter upper case, the rest lower case.
    bool inicio = true;
    for (QChar& ch : texto) {
        if (ch.isLetterOrNumber()) {
            ch = inicio ? ch.toUpper() : ch.toLower();
            inicio = false;
        } else {
            inicio = true;
        }
    }
    return texto;
}

namespace {

// The key must already be lower case, and the words are lower case, so the match ignores case.
bool contiene(const QString& claveMinusculas, const char* palabra)
{
    return claveMinusculas.contains(QLatin1String(palabra));
}

// The first property in key order that `acepta`, or empty.
template <typename F>
QString primeraPropiedad(const PropiedadesElementoIFC& props, F acepta)
{
    for (const auto& [clave, valor] : props) {
        if (clave.rfind("__", 0) == 0)
            continue;
        if (acepta(QString::fromStdString(clave).toLower()))
            return QString::fromStdString(valor);
    }
    return {};
}

// Labels with an anchor u below the mean go to the left column and the rest go to the right, so if
// all u are equal, all go right. Each column is sorted by descending v, and the stable sort keeps
// walk order for equal v.
void distribuirEnColumnas(std::vector<Etiqueta2D>& etiquetas)
{
    if (etiquetas.empty())
        return;
    double suma = 0;
    for (const Etiqueta2D& e : etiquetas)
        suma += e.ancla.u;
    const double media = suma / double(etiquetas.size());
    std::vector<size_t> izquierda, derecha;
    for (size_t i = 0; i < etiquetas.size(); ++i)
        (etiquetas[i].ancla.u < media ? izquierda : derecha).push_back(i);
    const auto colocar = [&](std::vector<size_t>& columna, float x) {
        std::stable_sort(columna.begin(), columna.end(),
                         [&](size_t i, size_t j) { return etiquetas[i].ancla.v > etiquetas[j].ancla.v; });
        const long long n = static_cast<long long>(columna.size());
        for (long long k = 0; k < n; ++k) {
            // Integer n / 2 centres the column. For n = 4 the y offsets are -3, -1.5, 0 and 1.5;
            // for n = 3 they are -1.5, 0 and 1.5.
            const float y = n == 1 ? 0.0f : float(k - n / 2) * 1.5f;
            etiquetas[columna[static_cast<size_t>(k)]].offsetTexto = {x, y};
        }
    };
    colocar(izquierda, -4.0f);
    colocar(derecha, 1.5f);
}

}  // namespace

std::vector<Etiqueta2D> generarEtiquetas(const TablaEspecialidades& especialidades, const QStringList& orden, int eje,
                                         const PropiedadesPorEspecialidad& propiedades, double posicion)
{
    // Unlike the cut, which excludes the box maximum, the label box test below includes both ends
    // of the box.
    const float plano = float(posicion);
    static const PropiedadesElementoIFC sinPropiedades;
    static const TablaPropiedadesIFC tablaVacia;
    std::vector<Etiqueta2D> etiquetas;
    for (const auto& [key, esp] : enOrden(especialidades, orden)) {
        if (!esp->isVisible || !esp->nodoRaiz)
            continue;
        const auto itTabla = propiedades.find(key);
        const TablaPropiedadesIFC& tabla = itTabla != propiedades.end() ? itTabla->second : tablaVacia;
        // Element numbers restart for each discipline, so the set does too.
        std::set<int> vistos;  // elements, not names: one name may stand for several
        // Named copies: clang 14 cannot capture structured bindings.
        const auto& claveEsp = key;
        const auto& espActual = esp;
        recorrerEspecialidad(*esp, [&](const Visitado& v) {
            if (v.nombre.empty() || !vistos.insert(v.elemento).second)
                return;
            const scene::Box& caja = v.caja;
            if (!(float(componente(caja.min, eje)) <= plano && plano <= float(componente(caja.max, eje))))
                return;
            const int iu = eje == 0 ? 1 : 0;
            const int iv = eje == 2 ? 1 : 2;
            const auto comp = [](const scene::Vec3& p, int i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; };
            Etiqueta2D e;
            // The anchor is the box centre in the drawing.
            e.ancla = {float(comp(caja.min, iu) + comp(caja.max, iu)) * 0.5f,
                       float(comp(caja.min, iv) + comp(caja.max, iv)) * 0.5f};
            // For example, a box 4.25 wide along u and 3 along v reads "4.25 × 3.00 m".
            e.dimensiones = platform::qformat("%.2f", comp(caja.max, iu) - comp(caja.min, iu)) +
                            QStringLiteral(" × ") +
                            platform::qformat("%.2f m", comp(caja.max, iv) - comp(caja.min, iv));
            const auto itProps = tabla.find(v.nombre);
            // An element missing from the properties table still gets a label, with an empty
            // material and level.
            const PropiedadesElementoIFC& props = itProps != tabla.end() ? itProps->second : sinPropiedades;
            const auto itTipo = props.find(kClaveTipoIFC);
            e.tipoIFC = nombreTipoIFC(itTipo != props.end() ? QString::fromStdString(itTipo->second) : QString());
            e.material = primeraPropiedad(props, [](const QString& k) { return contiene(k, "material"); });
            e.nivel = primeraPropiedad(props, [](const QString& k) {
                return contiene(k, "storey") || contiene(k, "nivel") || contiene(k, "level") ||
                       contiene(k, "floor") || contiene(k, "piso");
            });
            e.nombre = QString::fromStdString(v.nombre);
            // Every label starts hidden; aplicarEtiquetasGuardadas restores the stored visibility.
            e.visible = false;
            e.key = claveEsp;
            e.color = espActual->colorOriginal;
            e.elemento = v.elemento;
            etiquetas.push_back(std::move(e));
        });
    }
    distribuirEnColumnas(etiquetas);
    return etiquetas;
}

// New labels without a stored match keep their hidden state and their column offset. Stored labels
// left over are dropped. Only visibility and the text offset are carried over.
std::vector<Etiqueta2D> aplicarEtiquetasGuardadas(std::vector<Etiqueta2D> nuevas,
                                                  const std::vector<Etiqueta2D>& guardadas)
{
    // Elements sharing a name and discipline are labelled in the same walk order at every opening
    // of a section: the k-th label of a key takes the k-th stored one of that key.
    std::map<QString, std::vector<const Etiqueta2D*>> porClave;
    for (const Etiqueta2D& g : guardadas)
        porClave[g.claveFusion()].push_back(&g);
    std::map<QString, size_t> tomadas;
    for (Etiqueta2D& e : nuevas) {
        const QString clave = e.claveFusion();
        const auto it = porClave.find(clave);
        if (it == porClave.end())
            continue;
        const size_t k = tomadas[clave]++;
        if (k < it->second.size()) {
            e.visible = it->second[k]->visible;
            e.offsetTexto = it->second[k]->offsetTexto;
        }
    }
    return nuevas;
}

// A line of n points gives n - 1 segments, so an axis with fewer than two points draws nothing.
std::vector<Segmento2D> segmentosGrilla(const std::vector<EjeGrilla>& ejes, int eje)
{
    const QColor gris = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.55f);
    std::vector<Segmento2D> segmentos;
    for (const EjeGrilla& g : ejes) {
        const QString tag = QString::fromStdString(g.tag);
        for (size_t i = 0; i + 1 < g.puntos.size(); ++i)
            segmentos.push_back(Segmento2D{proyectar(eje, g.puntos[i]), proyectar(eje, g.puntos[i + 1]),
                                           QStringLiteral("GRILLA"), gris, false, tag});
    }
    return segmentos;
}

// Iterates the table directly, since min and max do not depend on order. The result is empty when
// no visible discipline has a geometry node.
std::optional<std::pair<float, float>> rangoModelos(const TablaEspecialidades& especialidades, int eje)
{
    std::optional<std::pair<float, float>> rango;
    for (const auto& [key, esp] : especialidades) {
        if (!esp.isVisible || !esp.nodoRaiz)
            continue;
        recorrerEspecialidad(esp, [&](const Visitado& v) {
            const float lo = float(componente(v.caja.min, eje));
            const float hi = float(componente(v.caja.max, eje));
            if (!rango)
                rango = std::pair{lo, hi};
            else
                rango = std::pair{std::min(rango->first, lo), std::max(rango->second, hi)};
        });
    }
    return rango;
}

namespace {
constexpr float kToleranciaApoyo = 1e-3f;  // metres; far below what the card shows or steps
}  // namespace

// Unlike the cut and the labels, this covers disciplines that are not visible too.
void ocultarMasAllaDelCorte(const TablaEspecialidades& especialidades, bool activa, int eje, double posicion)
{
    const float plano = float(posicion);
    for (const auto& [key, esp] : especialidades) {
        if (!esp.nodoRaiz)
            continue;
        if (!activa) {
            esp.nodoRaiz->visitDescendants([](scene::Node& n) {
                if (n.geometry)
                    n.hidden = false;
                return false;
            });
            continue;
        }
        // An element standing on the plane stays: a wall based at the level of the cut comes out
        // of the conversion and the placement a hair above it, and hiding it would leave the
        // storey below standing where the card says the cut is.
        recorrerEspecialidad(esp, [&](const Visitado& v) {
            // For example, with the plane at 3, a box starting at 3.0008 stays shown and one
            // starting at 3.002 is hidden. A node with a lower minimum is shown again, so moving
            // the plane up reveals it.
            v.nodo.hidden = float(componente(v.caja.min, eje)) - plano > kToleranciaApoyo;
        });
    }
}

// For example, eje 1, posicion 2.5, mode 1 and depth 4 give "Plano 2D — Eje Y = 2.50 m · 4.0 m
// prof.". Any axis above 1 reads "Z", and any other mode adds no suffix.
QString tituloPlano(int eje, double posicion, int modoProfundidad, double profundidad)
{
    const char* letra = eje == 0 ? "X" : eje == 1 ? "Y" : "Z";
    QString titulo = QStringLiteral("Plano 2D — Eje ") + QLatin1String(letra) + QStringLiteral(" = ") +
                     platform::qformat("%.2f m", posicion);
    if (modoProfundidad == 1)
        titulo += QStringLiteral(" · ") + platform::qformat("%.1f m", profundidad) + QStringLiteral(" prof.");
    else if (modoProfundidad == 2)
        titulo += QStringLiteral(" · ilimitado");
    return titulo;
}

// Maps the mode onto cortarModelos' depth argument. Mode 1 passes the depth through, mode 2
// outlines everything behind the plane, and any other mode, giving 0, draws the cut lines only.
double profundidadDeModo(int modoProfundidad, double profundidad)
{
    if (modoProfundidad == 1)
        return profundidad;
    if (modoProfundidad == 2)
        return std::numeric_limits<double>::infinity();
    return 0;
}

// For example, with two saved sections, a blank name gives "Sección 3" and a taken "Planta" gives
// "Planta 3". The comparison is made on the trimmed name and is exact.
QString nombreSeccionNueva(const std::vector<SeccionGuardada>& guardadas, const QString& nombre)
{
    const QString n = QString::number(static_cast<long long>(guardadas.size()) + 1);
    const QString recortado = nombre.trimmed();
    if (recortado.isEmpty())
        return QStringLiteral("Sección ") + n;
    for (const SeccionGuardada& s : guardadas)
        if (s.nombre == recortado)
            return recortado + QLatin1Char(' ') + n;
    return recortado;
}

}  // namespace quelva::CorteSeccion
