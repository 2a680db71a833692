/*
 * Traces the S-curve: geometry comes from the data and size, then each of the four series has its
 * points smoothed into cubic or straight segments, with an optional filled area and an end dot.
 */
#include "timeline/analitica/TrazadoCurvaS.h"

namespace quelva {

TrazadoCurvaS trazarCurvaS(const TimeLinerConfig& config, int modo, QSize tamano)
{
    return trazarCurvaS(datosCurvaS(config, modo), tamano);
}

TrazadoCurvaS trazarCurvaS(DatosCurvaS datos, QSize tamano)
{
    const int modo = datos.modo;
    TrazadoCurvaS r;
    r.datos = std::move(datos);
    r.geometria = geometriaCurvaS(r.datos, QSizeF(tamano));
    const SerieCurvaS orden[] = {SerieCurvaS::costoPlan, SerieCurvaS::valorGanado, SerieCurvaS::hhPlan,
                                 SerieCurvaS::hhGanadas};
    for (std::size_t i = 0; i < 4; ++i) {
        TrazoSerie& s = r.series[i];
        // An invalid geometry leaves every series at its defaults, with dibujar false.
        if (!r.geometria.valida())
            continue;
        const std::vector<QPointF> puntos = puntosParaTrazo(puntosSerie(r.datos, r.geometria, orden[i]));
        s.estilo = estiloSerie(orden[i], modo);
        s.dibujar = puntos.size() >= 2;
        if (!s.dibujar)
            continue;
        s.trazo.moveTo(puntos.front());
        for (const TramoCurvaS& t : tramosSuaves(puntos)) {
            if (t.curva)
                s.trazo.cubicTo(t.c1, t.c2, t.hasta);
            else
                s.trazo.lineTo(t.hasta);
        }
        if (s.estilo.relleno) {
            s.area = s.trazo;
            // The area runs down to the baseline b, back to the left edge, and closes.
            s.area.lineTo(puntos.back().x(), r.geometria.b);
            s.area.lineTo(GeometriaCurvaS::izquierda, r.geometria.b);
            s.area.closeSubpath();
        }
        // No end dot when the curve ends on the left edge.
        if (puntos.back().x() > GeometriaCurvaS::izquierda)
            s.punto = puntos.back();
    }
    return r;
}

}  // namespace quelva
