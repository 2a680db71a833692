#pragma once

// What a user waiting at the window sees: how long until it answers, and the longest time in
// which it could not repaint.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

// The longest stretch without a turn of the GUI thread's event loop: a 5 ms timer stamps every
// turn it gets, so a gap between two stamps is time in which nothing could be repainted.
class Pulso {
public:
    Pulso()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { marcar(); });
    }
    void empezar()
    {
        reloj_.start();
        ultimo_ = 0;
        maximo_ = 0;
        timer_.start(5);
    }
    // Turns the event loop until `listo` holds; the elapsed milliseconds.
    double esperar(const std::function<bool()>& listo)
    {
        // The 5 ms timer wakes the loop: between events the GUI thread sleeps, as in the application.
        while (!listo())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        marcar();
        timer_.stop();
        return double(reloj_.nsecsElapsed()) / 1e6;
    }
    double pausaMaxima() const { return double(maximo_) / 1e6; }

private:
    void marcar()
    {
        const qint64 t = reloj_.nsecsElapsed();
        maximo_ = std::max(maximo_, t - ultimo_);
        ultimo_ = t;
    }

    QTimer timer_;
    QElapsedTimer reloj_;
    qint64 ultimo_ = 0;
    qint64 maximo_ = 0;
};

// Whether windows on screen have been drawn since a moment: a window counts as drawn once a
// repaint pass of it has run after that moment.
class Dibujadas : public QObject {
public:
    explicit Dibujadas(std::vector<QWidget*> ventanas) : ventanas_(std::move(ventanas)), pasadas_(ventanas_.size())
    {
        for (QWidget* v : ventanas_)
            v->installEventFilter(this);
    }
    ~Dibujadas() override
    {
        for (QWidget* v : ventanas_)
            v->removeEventFilter(this);
    }
    // From now: for a change that asks for the repaint itself (the moment it is made).
    void marcar() { std::fill(pasadas_.begin(), pasadas_.end(), 0); }
    // From now, each window asked for a whole repaint.
    void pedir()
    {
        marcar();
        for (QWidget* v : ventanas_)
            v->update();
    }
    // True once every window ran a repaint pass since the mark (checked between turns of the
    // event loop, so the pass is over).
    bool hechas() const
    {
        return std::all_of(pasadas_.begin(), pasadas_.end(), [](int n) { return n > 0; });
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() == QEvent::UpdateRequest)
            for (std::size_t i = 0; i < ventanas_.size(); ++i)
                if (objeto == ventanas_[i])
                    ++pasadas_[i];
        return false;
    }

private:
    std::vector<QWidget*> ventanas_;
    std::vector<int> pasadas_;
};

}  // namespace bench
