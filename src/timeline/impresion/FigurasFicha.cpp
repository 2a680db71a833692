/*
 * Builds the separate figures a package card shows from the configuration and one package. These
 * are the parent and the child list, duration and variance labels, two ratios, truncated chips and
 * row stripes. Each function is free-standing, reads only its arguments and keeps no state, so
 * they can be called in any order.
 */
#include "timeline/impresion/FigurasFicha.h"

#include "platform/NumberFormat.h"
#include "platform/SystemColors.h"

#include <algorithm>

namespace quelva {

using platform::SystemColor;
using platform::systemColor;

std::optional<PaqueteAWP> paquetePadre(const TimeLinerConfig& config, const PaqueteAWP& paquete)
{
    // Without a parent code, the search is skipped. Otherwise the match is returned as a copy, and
    // an unknown code also gives nullopt.
    if (!paquete.parentCodigo)
        return std::nullopt;
    for (const PaqueteAWP& p : config.paquetes)
        if (p.codigo == *paquete.parentCodigo)
            return p;
    return std::nullopt;
}

std::vector<PaqueteAWP> hijosFicha(const TimeLinerConfig& config, const PaqueteAWP& paquete)
{
    // Every level but CWA, IWPs included, asks the configuration for IWP children. A CWA joins its
    // CWPs and the IWPs from iwpsDeCWA without removing repeats.
    if (paquete.nivel != NivelAWP::cwa)
        return config.hijos(paquete.codigo, NivelAWP::iwp);
    std::vector<PaqueteAWP> lista = config.hijos(paquete.codigo, NivelAWP::cwp);
    const std::vector<PaqueteAWP> iwps = config.iwpsDeCWA(paquete.codigo);
    lista.insert(lista.end(), iwps.begin(), iwps.end());
    return lista;
}

QString tituloHijos(NivelAWP nivel)
{
    return nivel == NivelAWP::cwa ? QStringLiteral("Construction Work Packages / IWPs")
                                  : QStringLiteral("Installation Work Packages");
}

QString textoDuracion(int dias)
{
    return dias == 1 ? QStringLiteral("1 día") : QStringLiteral("%1 días").arg(dias);
}

TextoColor textoVariacion(int dias)
{
    // Zero counts as an advance: 0 gives "+0 días (adelanto)" in green. A negative value already
    // carries its minus sign from arg.
    if (dias >= 0)
        return {QStringLiteral("+%1 días (adelanto)").arg(dias), systemColor(SystemColor::green)};
    return {QStringLiteral("%1 días (retraso)").arg(dias), systemColor(SystemColor::red)};
}

double cpiFicha(const TimeLinerConfig& config, const PaqueteAWP& paquete)
{
    const double real = config.costoRealAgregado(paquete);
    // A real cost of zero or less falls back to 1.0 rather than dividing. For example, earned 80
    // over real 100 gives 0.8.
    return real > 0 ? config.valorGanadoAgregado(paquete) / real : 1.0;
}

double factorProductividad(const TimeLinerConfig& config, const PaqueteAWP& paquete)
{
    const double real = config.hhRealesAgregadas(paquete);
    return real > 0 ? config.hhGanadasAgregadas(paquete) / real : 1.0;
}

ChipsElementos chipsElementos(const QStringList& nombres)
{
    constexpr qsizetype kMaximo = 40;
    ChipsElementos c;
    // With 45 names, 40 are visible and desborde reads "+ 5 más…". With 40 or fewer, desborde
    // stays empty.
    c.visibles = nombres.mid(0, std::min(kMaximo, nombres.size()));
    if (nombres.size() > kMaximo)
        c.desborde = QStringLiteral("+ %1 más…").arg(nombres.size() - kMaximo);
    return c;
}

EstiloFilaHijo estiloFilaHijo(int i, int n)
{
    // For n = 3, row 0 is plain with a divider, row 1 is tinted with a divider, and row 2 is plain
    // with none.
    return {i % 2 == 1, i < n - 1};
}

}  // namespace quelva
