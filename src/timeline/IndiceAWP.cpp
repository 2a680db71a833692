/*
 * Builds the grouped lists in one pass over the packages, storing each package's planned start as
 * an integer key at its position so later sorts compare numbers rather than dates. CWAs are then
 * put in order by code and the IWP list and every child list by start. Queries return references
 * into these lists, or one shared empty list for a code with no children. iwpsDeCWA merges the
 * lists of several parent codes, and resumenTimeLiner averages progress over the IWPs.
 */
#include "timeline/IndiceAWP.h"

#include <algorithm>
#include <set>
#include <string>

namespace quelva {

namespace {

// One static empty list lets hijos return a reference for an unknown code without building a
// temporary.
const IndiceAWP::Lista& vacia()
{
    static const IndiceAWP::Lista v;
    return v;
}

}  // namespace

IndiceAWP::IndiceAWP(const TimeLinerConfig& config) : IndiceAWP(config.paquetes) {}

// Every stored pointer points into `paquetes`; posicion subtracts base_ to find the slot in
// inicios_.
IndiceAWP::IndiceAWP(const std::vector<PaqueteAWP>& paquetes) : base_(paquetes.data())
{
    inicios_.reserve(paquetes.size());
    for (const PaqueteAWP& p : paquetes) {
        inicios_.push_back(claveOrdenFecha(p.fechaInicio));
        if (p.nivel == NivelAWP::cwa)
            cwas_.push_back(&p);
        else if (p.nivel == NivelAWP::iwp)
            iwps_.push_back(&p);
        if (p.parentCodigo)
            hijos_[*p.parentCodigo][std::size_t(p.nivel)].push_back(&p);
    }
    // Codes are compared as UTF-32 code points. The stable sort keeps equal codes in file order.
    std::vector<std::pair<std::u32string, const PaqueteAWP*>> porCodigo;
    porCodigo.reserve(cwas_.size());
    for (const PaqueteAWP* p : cwas_)
        porCodigo.emplace_back(p->codigo.toStdU32String(), p);  // scalar values, no locale
    std::stable_sort(porCodigo.begin(), porCodigo.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The sorted pointers are written back over cwas_, which has the same length.
    for (std::size_t i = 0; i < porCodigo.size(); ++i)
        cwas_[i] = porCodigo[i].second;
    ordenarPorInicio(iwps_);
    for (auto& porNivel : hijos_)
        for (Lista& l : porNivel)
            ordenarPorInicio(l);
}

void IndiceAWP::ordenarPorInicio(Lista& lista) const
{
    // Lists are in file order: a stable sort keeps ties there.
    std::stable_sort(lista.begin(), lista.end(), [this](const PaqueteAWP* a, const PaqueteAWP* b) {
        return inicios_[posicion(a)] < inicios_[posicion(b)];
    });
}

const IndiceAWP::Lista& IndiceAWP::hijos(const QString& codigo, NivelAWP nivel) const
{
    const auto it = hijos_.constFind(codigo);
    return it == hijos_.cend() ? vacia() : (*it)[std::size_t(nivel)];
}

IndiceAWP::Lista IndiceAWP::iwpsDeCWA(const QString& codigo) const
{
    // Each parent code once: a CWP may share its code with the CWA or with another CWP.
    std::set<QString> padres{codigo};
    for (const PaqueteAWP* cwp : hijos(codigo, NivelAWP::cwp))
        padres.insert(cwp->codigo);
    Lista r;
    for (const QString& padre : padres) {
        const Lista& l = hijos(padre, NivelAWP::iwp);
        r.insert(r.end(), l.begin(), l.end());
    }
    // With a single parent the list from hijos is already in start order. Several concatenated
    // lists need a new sort, with ties broken by address, which is file position because all of
    // them point into one vector.
    if (padres.size() > 1) {
        std::sort(r.begin(), r.end(), [this](const PaqueteAWP* a, const PaqueteAWP* b) {
            const qint64 ia = inicios_[posicion(a)], ib = inicios_[posicion(b)];
            return ia != ib ? ia < ib : a < b;
        });
    }
    return r;
}

// A CWA yields every IWP beneath it, a CWP its direct IWPs, and an IWP or PWP only itself.
IndiceAWP::Lista IndiceAWP::alcanceIWP(const PaqueteAWP& paquete) const
{
    switch (paquete.nivel) {
    case NivelAWP::cwa: return iwpsDeCWA(paquete.codigo);
    case NivelAWP::cwp: return hijos(paquete.codigo, NivelAWP::iwp);
    case NivelAWP::iwp:
    case NivelAWP::pwp: break;
    }
    return {&paquete};
}

ResumenTimeLiner resumenTimeLiner(const IndiceAWP& indice)
{
    ResumenTimeLiner r;
    r.iwps = indice.iwps().size();
    r.cwas = indice.cwas().size();
    double suma = 0;
    for (const PaqueteAWP* p : indice.iwps())
        suma += p->progreso;
    // With no IWPs the average is 0 instead of a division by zero. For example, progress 0.2 and
    // 0.6 give 0.4.
    r.avance = r.iwps > 0 ? suma / double(r.iwps) : 0;
    return r;
}

}  // namespace quelva
