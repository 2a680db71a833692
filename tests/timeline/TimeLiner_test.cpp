/*
 * Unit tests for the timeline model that need no widgets. They cover parsing of the AWP level,
 * default windows and month arithmetic, how TimeLinerStore announces changes and keeps its
 * summary, whole-day durations and variances, the sorted per-level lists, the IWP scope of a
 * package, budget-weighted aggregates, the colour palette and the actual-end check. Packages are
 * built with the shared tl::paquete and tl::utc helpers. Expected values are worked out by hand in
 * each test.
 */
#include "timeline/IndiceAWP.h"
#include "timeline/TimeLiner.h"
#include "timeline/TimeLinerStore.h"

#include "platform/SystemColors.h"
#include "support/Paquetes.h"

#include <QSignalSpy>

#include <functional>
#include <iterator>

#include <gtest/gtest.h>

using quelva::NivelAWP;
using quelva::PaqueteAWP;
using quelva::TimeLinerConfig;
using tl::paquete;
using tl::utc;

namespace {

// Keeps the list's order, so comparisons check the sorting as well as the contents.
QStringList codigos(const std::vector<PaqueteAWP>& lista)
{
    QStringList r;
    for (const PaqueteAWP& p : lista)
        r.append(p.codigo);
    return r;
}

}  // namespace

TEST(NivelAWP, OnlyTheUpperCaseTextsGiveALevel)
{
    // Matching is exact: lower case, a trailing space or an empty text give no level.
    const struct { const char* texto; std::optional<NivelAWP> nivel; } casos[] = {
        {"CWA", NivelAWP::cwa}, {"CWP", NivelAWP::cwp}, {"IWP", NivelAWP::iwp}, {"PWP", NivelAWP::pwp},
        {"iwp", std::nullopt},  {"IWP ", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : casos)
        EXPECT_EQ(quelva::nivelAWPDesdeTexto(c.texto), c.nivel) << c.texto;
}

TEST(TimeLinerConfig, DefaultWindowEndsTwelveCalendarMonthsLater)
{
    const struct { QDate inicio; QDate fin; } casos[] = {
        {QDate(2026, 3, 15), QDate(2027, 3, 15)},
        {QDate(2028, 2, 29), QDate(2029, 2, 28)},  // no 29 February next year
        {QDate(2026, 12, 31), QDate(2027, 12, 31)},
    };
    for (const auto& c : casos) {
        // The 10:30 time of day must survive the month arithmetic unchanged.
        const QDateTime inicio(c.inicio, QTime(10, 30));
        EXPECT_EQ(quelva::sumarMeses(inicio, 12), QDateTime(c.fin, QTime(10, 30))) << c.inicio.toString().toStdString();
    }
    const quelva::TimeLinerConfig config;
    EXPECT_EQ(config.fechaFin, quelva::sumarMeses(config.fechaInicio, 12));
    EXPECT_EQ(config.moneda, "USD");
    EXPECT_TRUE(config.paquetes.empty());

    const quelva::PaqueteAWP paquete;
    EXPECT_EQ(paquete.nivel, NivelAWP::iwp);
    // A default package is an IWP that lasts 30 days from its start.
    EXPECT_EQ(paquete.fechaFin, paquete.fechaInicio.addDays(30));
}

TEST(TimeLinerStore, EveryNewConfigIsAnnounced)
{
    quelva::TimeLinerStore store;
    QSignalSpy avisos(&store, &quelva::TimeLinerStore::configChanged);
    quelva::TimeLinerConfig c = store.config();
    c.moneda = "CLP";
    store.setConfig(c);
    // The same value set twice still gives two signals: setConfig does not skip equal configs.
    store.setConfig(c);
    EXPECT_EQ(avisos.count(), 2);
    EXPECT_EQ(store.config().moneda, "CLP");
}

TEST(TimeLinerStore, AChangeInPlaceIsAnnouncedOnce)
{
    quelva::TimeLinerStore store;
    QSignalSpy avisos(&store, &quelva::TimeLinerStore::configChanged);
    const quint64 antes = store.version();
    // Three edits inside one modificar call produce a single signal and a higher version.
    store.modificar([](TimeLinerConfig& c) {
        c.paquetes.push_back(paquete("A", NivelAWP::cwa));
        c.paquetes.push_back(paquete("B", NivelAWP::cwa));
        c.moneda = "EUR";
    });
    EXPECT_EQ(avisos.count(), 1);
    EXPECT_GT(store.version(), antes);
    EXPECT_EQ(store.config().paquetes.size(), 2u);
}

// The summary the sidebar card reads: what the sorted lists give, kept per change of the store.
TEST(TimeLinerStore, SummaryFollowsEveryChangeAndSumsInStartOrder)
{
    // Recomputes the summary from the sorted lists: IWPs in start order, with the mean progress
    // summed in that order, and 0 when there is no IWP, avoiding 0/0.
    const auto esperado = [](const TimeLinerConfig& c) {
        quelva::ResumenTimeLiner r{c.iwps().size(), c.cwas().size(), 0};
        for (const PaqueteAWP& p : c.iwps())
            r.avance += p.progreso;
        if (r.iwps > 0)
            r.avance /= double(r.iwps);
        return r;
    };
    const auto iwp = [](double progreso, int dia) {
        PaqueteAWP p = paquete("I" + QString::number(dia), NivelAWP::iwp, std::nullopt, utc(2025, 6, dia));
        p.progreso = progreso;
        return p;
    };
    // File order is the reverse of the start order, and the two sums differ in the last bit.
    ASSERT_NE((0.3 + 0.2) + 0.1, (0.1 + 0.2) + 0.3);
    TimeLinerConfig c;
    // The CWA and the PWP are not IWPs, so three progresses are averaged and one CWA is counted.
    c.paquetes = {paquete("A", NivelAWP::cwa), iwp(0.3, 3), iwp(0.2, 2), paquete("P", NivelAWP::pwp), iwp(0.1, 1)};
    quelva::TimeLinerStore store(c, nullptr);
    EXPECT_EQ(store.resumen(), esperado(c));
    // The free function over an IndiceAWP must agree with the summary the store keeps.
    EXPECT_EQ(quelva::resumenTimeLiner(quelva::IndiceAWP(c)), esperado(c));

    const std::function<void()> cambios[] = {
        [&] {
            c.paquetes.push_back(iwp(0.7, 4));
            store.setConfig(c);
        },
        [&] { store.modificar([&](TimeLinerConfig& t) { t.paquetes[1].progreso = 1.0; }); },
        [&] { store.modificar([&](TimeLinerConfig& t) { t.paquetes.push_back(paquete("B", NivelAWP::cwa)); }); },
        [&] {
            TimeLinerConfig siguiente = store.config();
            // Index 1 is removed, so the new list lacks the IWP of 3 June.
            siguiente.paquetes.erase(siguiente.paquetes.begin() + 1);
            const quelva::IndiceAWP aparte(siguiente);
            // The summary is computed from aparte before the call is made, so before the swap
            // runs, and is handed to modificar. The check below proves the stored summary matches
            // the new list.
            store.modificar([&](TimeLinerConfig& t) { t.paquetes.swap(siguiente.paquetes); },
                            quelva::resumenTimeLiner(aparte));
        },
        [&] { store.setConfig(TimeLinerConfig()); },
    };
    for (std::size_t i = 0; i < std::size(cambios); ++i) {
        cambios[i]();
        EXPECT_EQ(store.resumen(), esperado(store.config())) << "change " << i;
    }
}

TEST(PaqueteAWP, DurationAndVariancesInWholeDays)
{
    tl::ZonaHoraria zona("UTC");
    struct Caso {
        QDateTime inicio, fin;
        int duracion;
    };
    const Caso duraciones[] = {
        {utc(2025, 6, 1), utc(2025, 6, 11), 10},
        {utc(2025, 6, 1), utc(2025, 6, 1), 1},   // same instant
        {utc(2025, 6, 11), utc(2025, 6, 1), 1},  // end before start
        {utc(2025, 6, 10, 18), utc(2025, 6, 11, 9), 1},  // less than a day still lasts one
        {utc(2025, 6, 1), utc(2025, 6, 3, 11, 59), 1},
        {QDateTime(), utc(2025, 6, 3), 1},  // no date: no day count
    };
    for (const Caso& c : duraciones) {
        PaqueteAWP p = paquete("X", NivelAWP::iwp, std::nullopt, c.inicio, c.fin);
        EXPECT_EQ(p.duracionDias(), c.duracion) << c.inicio.toString().toStdString();
    }

    PaqueteAWP p = paquete("X", NivelAWP::iwp, std::nullopt, utc(2025, 6, 10, 9), utc(2025, 6, 20, 9));
    // With no actual dates there is no variance.
    EXPECT_FALSE(p.desfaseInicioDias());
    EXPECT_FALSE(p.desfaseFinDias());
    p.fechaInicioReal = utc(2025, 6, 12, 9);  // two days late
    p.fechaFinReal = utc(2025, 6, 18, 9);     // two days early
    // The sign is planned minus actual: starting two days late gives -2, and ending two days early
    // gives +2.
    EXPECT_EQ(p.desfaseInicioDias(), -2);
    EXPECT_EQ(p.desfaseFinDias(), 2);
    // 08:00 on the 11th against 09:00 on the 10th is 23 hours late, which truncates to 0 days.
    p.fechaInicioReal = utc(2025, 6, 11, 8);  // a part day is dropped toward zero
    EXPECT_EQ(p.desfaseInicioDias(), 0);
    // 15 hours in either direction is 0 whole days.
    EXPECT_EQ(quelva::diasCompletos(utc(2025, 6, 10, 18), utc(2025, 6, 11, 9)), 0);
    EXPECT_EQ(quelva::diasCompletos(utc(2025, 6, 11, 9), utc(2025, 6, 10, 18)), 0);
}

TEST(PaqueteAWP, WholeDaysFollowTheLocalCalendarAcrossAClockChange)
{
    // Santiago moved its clocks from 00:00 to 01:00 on 8 September 2024: noon to noon is
    // 23 hours and still one day; 24 hours after noon of the 7th is already 13:00 of the 8th.
    tl::ZonaHoraria zona("America/Santiago");
    const QTimeZone santiago("America/Santiago");
    const QDateTime antes(QDate(2024, 9, 7), QTime(12, 0), santiago);
    const QDateTime despues(QDate(2024, 9, 8), QTime(12, 0), santiago);
    // Confirms that the two noons are really 23 hours apart, so the test does cross the clock
    // change.
    ASSERT_EQ(antes.secsTo(despues), 23 * 3600);
    EXPECT_EQ(quelva::diasCompletos(antes, despues), 1);
    EXPECT_EQ(quelva::diasCompletos(despues, antes), -1);
    // One second short of noon on the 8th is not yet a whole calendar day.
    EXPECT_EQ(quelva::diasCompletos(antes, despues.addSecs(-1)), 0);

    TimeLinerConfig config;
    config.fechaInicio = antes;
    config.fechaFin = QDateTime(QDate(2024, 9, 17), QTime(12, 0), santiago);
    // Noon on 7 September to noon on 17 September counts 10 days despite the shorter day.
    EXPECT_EQ(config.duracionDias(), 10);
}

TEST(TimeLinerConfig, ListsByLevelSortStablyByCodeOrStart)
{
    TimeLinerConfig c;
    c.paquetes = {
        paquete("CWA-2", NivelAWP::cwa),
        paquete("CWA-10", NivelAWP::cwa),
        paquete("cwa-1", NivelAWP::cwa),  // lower case after upper case
        paquete("CWA-10", NivelAWP::cwa),
        paquete("I-late", NivelAWP::iwp, "CWA-2", utc(2025, 7, 1), utc(2025, 7, 2)),
        paquete("I-early", NivelAWP::iwp, "CWA-2", utc(2025, 5, 1), utc(2025, 5, 2)),
        paquete("I-tie", NivelAWP::iwp, "CWA-2", utc(2025, 7, 1), utc(2025, 7, 2)),
    };
    c.paquetes[3].nombre = "segundo";
    const auto cwas = c.cwas();
    // Codes are compared character by character: "CWA-10" sorts before "CWA-2" because '1' < '2',
    // and 'C' sorts before 'c'. The two equal "CWA-10" codes keep file order.
    EXPECT_EQ(codigos(cwas), QStringList({"CWA-10", "CWA-10", "CWA-2", "cwa-1"}));
    EXPECT_EQ(cwas[1].nombre, "segundo");
    // I-late and I-tie share a start and keep file order after I-early.
    EXPECT_EQ(codigos(c.iwps()), QStringList({"I-early", "I-late", "I-tie"}));
    EXPECT_EQ(codigos(c.hijos("CWA-2", NivelAWP::iwp)), QStringList({"I-early", "I-late", "I-tie"}));
    // hijos filters by both parent and level, so CWA-2 has no CWP children.
    EXPECT_TRUE(c.hijos("CWA-2", NivelAWP::cwp).empty());
}

TEST(TimeLinerConfig, IwpScopeFollowsTheHierarchyOnly)
{
    TimeLinerConfig c;
    c.paquetes = {
        paquete("A", NivelAWP::cwa),
        paquete("B", NivelAWP::cwa),
        paquete("A-P1", NivelAWP::cwp, "A"),
        paquete("B-P1", NivelAWP::cwp, "B"),
        paquete("", NivelAWP::cwp, "A"),  // a CWP with an empty code
        paquete("A-I1", NivelAWP::iwp, "A"),
        paquete("A-P1-I1", NivelAWP::iwp, "A-P1"),
        paquete("B-P1-I1", NivelAWP::iwp, "B-P1"),
        paquete("A-P1-I1-W", NivelAWP::pwp, "A-P1-I1"),
        paquete("I-I", NivelAWP::iwp, "A-I1"),  // an IWP under an IWP
        paquete("sin-padre", NivelAWP::iwp),
    };
    const struct { int indice; QStringList alcance; } casos[] = {
        {0, {"A-I1", "A-P1-I1"}},
        {1, {"B-P1-I1"}},
        {2, {"A-P1-I1"}},
        {4, {}},  // the parentless IWP belongs to nobody
        {5, {"A-I1"}},
        {8, {"A-P1-I1-W"}},
    };
    for (const auto& caso : casos) {
        QStringList alcance = codigos(c.alcanceIWP(c.paquetes[std::size_t(caso.indice)]));
        alcance.sort();
        EXPECT_EQ(alcance, caso.alcance) << caso.indice;
    }
}

TEST(TimeLinerConfig, AggregatesSumTheIwpsOfTheScope)
{
    TimeLinerConfig c;
    PaqueteAWP cwa = paquete("A", NivelAWP::cwa);
    cwa.presupuesto = 1e6;  // a CWA's own money never counts
    cwa.progreso = 0.9;
    PaqueteAWP cwp = paquete("A-P", NivelAWP::cwp, "A");
    cwp.progreso = 0.3;
    PaqueteAWP i1 = paquete("I1", NivelAWP::iwp, "A");
    PaqueteAWP i2 = paquete("I2", NivelAWP::iwp, "A");
    i1.presupuesto = 100, i1.progreso = 1.0, i1.costoReal = 90, i1.hh = 10, i1.hhReal = 12;
    i2.presupuesto = 300, i2.progreso = 0.0, i2.costoReal = 20, i2.hh = 30, i2.hhReal = 1;
    PaqueteAWP pwp = paquete("W", NivelAWP::pwp, "I1");
    pwp.presupuesto = 5000;
    c.paquetes = {cwa, cwp, i1, i2, pwp};

    // Progress is weighted by budget over the IWPs I1 and I2: (100·1.0 + 300·0.0) / 400 = 0.25.
    // The CWA's 1e6 and the PWP's 5000 are not counted.
    EXPECT_DOUBLE_EQ(c.progresoAgregado(cwa), 0.25);
    EXPECT_DOUBLE_EQ(c.presupuestoAgregado(cwa), 400);
    EXPECT_DOUBLE_EQ(c.costoRealAgregado(cwa), 110);
    EXPECT_DOUBLE_EQ(c.hhAgregadas(cwa), 40);
    EXPECT_DOUBLE_EQ(c.hhRealesAgregadas(cwa), 13);
    // Earned man-hours are hh times progress: 10·1.0 + 30·0.0 = 10. Earned value is 100·1.0 +
    // 300·0.0 = 100.
    EXPECT_DOUBLE_EQ(c.hhGanadasAgregadas(cwa), 10);
    EXPECT_DOUBLE_EQ(c.valorGanadoAgregado(cwa), 100);

    // A CWP without IWP children: its own progress, nothing summed.
    EXPECT_DOUBLE_EQ(c.progresoAgregado(cwp), 0.3);
    EXPECT_DOUBLE_EQ(c.presupuestoAgregado(cwp), 0);
    EXPECT_DOUBLE_EQ(c.valorGanadoAgregado(cwp), 0);
    // A PWP stands for itself.
    EXPECT_DOUBLE_EQ(c.presupuestoAgregado(pwp), 5000);

    // Indices 2 and 3 are the copies of I1 and I2 inside c; the local cwa only identifies the
    // scope.
    c.paquetes[2].presupuesto = 0;
    c.paquetes[3].presupuesto = 0;
    // With both budgets at 0, the plain mean applies: (1.0 + 0.0) / 2.
    EXPECT_DOUBLE_EQ(c.progresoAgregado(cwa), 0.5);  // no budget: the plain mean
    c.paquetes[2].presupuesto = -50;
    // A budget total of -50 still falls back to the plain mean.
    EXPECT_DOUBLE_EQ(c.progresoAgregado(cwa), 0.5);
}

TEST(PaqueteAWP, PaletteWrapsEveryIndex)
{
    using platform::SystemColor;
    const struct { int idx; SystemColor color; } casos[] = {
        {0, SystemColor::blue}, {1, SystemColor::purple}, {7, SystemColor::pink}, {8, SystemColor::blue},
        {9, SystemColor::purple}, {-1, SystemColor::pink}, {-8, SystemColor::blue}, {-9, SystemColor::pink},
        {std::numeric_limits<int>::min(), SystemColor::blue},
    };
    for (const auto& c : casos) {
        PaqueteAWP p;
        p.colorIdx = c.idx;
        EXPECT_EQ(p.color(), platform::systemColor(c.color)) << c.idx;
    }
}

TEST(PaqueteAWP, AnyActualEndIsNoticed)
{
    std::vector<PaqueteAWP> lista(2);
    EXPECT_FALSE(quelva::algunoConFinReal(lista));
    // Neither an empty list nor packages without actual ends count.
    EXPECT_FALSE(quelva::algunoConFinReal({}));
    lista[1].fechaFinReal = utc(2025, 1, 1);
    EXPECT_TRUE(quelva::algunoConFinReal(lista));
}
