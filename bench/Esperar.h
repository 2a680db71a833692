#pragma once

// Turning the event loop of a benchmark until what it waits for has happened.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace bench {

// Runs the event loop until `hecho`; false after `limiteMs`, so a hang ends the run instead of
// holding it. Between events the GUI thread sleeps, as it does in the application: a timer wakes
// it every 20 ms to look at `hecho` again. (processEvents with a time limit never waits for an
// event: a loop of it kept the GUI thread busy on a whole processor.)
template <class F>
bool esperar(F hecho, int limiteMs = 600'000)
{
    QElapsedTimer guardia;
    guardia.start();
    QTimer despertador;
    despertador.start(20);
    while (!hecho()) {
        if (guardia.elapsed() > limiteMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace bench
