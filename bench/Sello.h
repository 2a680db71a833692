#pragma once

// Stamps of the GUI thread: a 5 ms timer notes every turn of the event loop it gets, so that a
// gap between two stamps is time in which the window could not answer.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

class Sello {
public:
    Sello()
    {
        timer_.setInterval(5);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { sellos_.push_back(reloj_.nsecsElapsed()); });
        reloj_.start();
        timer_.start();
    }
    qint64 ahora() const { return reloj_.nsecsElapsed(); }
    // Longest gap between stamps within [desde, hasta], the ends counting as stamps.
    double pausaMaxMs(qint64 desde, qint64 hasta) const
    {
        qint64 ultimo = desde, maximo = 0;
        for (qint64 s : sellos_) {
            if (s <= desde)
                continue;
            if (s > hasta)
                break;
            maximo = std::max(maximo, s - ultimo);
            ultimo = s;
        }
        return double(std::max(maximo, hasta - ultimo)) / 1e6;
    }

    // The gaps over `umbralMs` within [desde, hasta], each as its start on the system's monotonic
    // clock (the clock `perf record -k CLOCK_MONOTONIC` stamps with) and its length, in seconds:
    // to find them in a trace.
    std::vector<std::pair<double, double>> pausasSobre(qint64 desde, qint64 hasta, double umbralMs) const
    {
        std::vector<std::pair<double, double>> pausas;
        const double origen = double(reloj_.msecsSinceReference()) / 1e3;
        qint64 ultimo = desde;
        auto anotar = [&](qint64 s) {
            if (double(s - ultimo) / 1e6 > umbralMs)
                pausas.emplace_back(origen + double(ultimo) / 1e9, double(s - ultimo) / 1e9);
            ultimo = s;
        };
        for (qint64 s : sellos_)
            if (s > desde && s <= hasta)
                anotar(s);
        anotar(hasta);
        return pausas;
    }

    // With QUELVA_PAUSAS_SOBRE_MS set, each gap longer than that within [desde, hasta] goes to the
    // standard error, to look for in a trace.
    void informarPausas(qint64 desde, qint64 hasta) const
    {
        if (const char* umbral = std::getenv("QUELVA_PAUSAS_SOBRE_MS"))
            for (const auto& [inicio, largo] : pausasSobre(desde, hasta, std::atof(umbral)))
                std::fprintf(stderr, "pausa %.1f ms desde %.6f (CLOCK_MONOTONIC, s)\n", largo * 1e3, inicio);
    }

private:
    QTimer timer_;
    QElapsedTimer reloj_;
    std::vector<qint64> sellos_;
};

}  // namespace bench
