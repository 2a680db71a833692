/*
 * Builds the TimeLiner card's content once, from the store's summary: when there is at least one
 * IWP, a count line, a thin progress bar and a percentage, and in every case a button that opens
 * the TimeLiner window through the view. Nothing is kept from the summary after construction; only
 * the button's lambda holds a pointer to the view.
 */
#include "main_window/sidebar/TarjetaTimeLiner.h"

#include "main_window/ContentView.h"
#include "platform/NumberFormat.h"
#include "platform/Symbols.h"
#include "platform/SystemColors.h"
#include "timeline/TimeLinerStore.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelva {

TarjetaTimeLiner::TarjetaTimeLiner(ContentView& vista, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TarjetaTimeLiner"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);

    const ResumenTimeLiner& r = vista.timeLinerStore()->resumen();
    // With no IWPs the whole summary block is left out and only the button shows.
    if (r.iwps > 0) {
        const double avance = r.avance;
        auto* resumen = new QWidget(this);
        resumen->setObjectName(QStringLiteral("resumenTimeLiner"));
        auto* filas = new QVBoxLayout(resumen);
        filas->setContentsMargins(0, 0, 0, 4);
        filas->setSpacing(2);
        auto* conteo = new QLabel(platform::qformat("%lld", static_cast<long long>(r.iwps)) +
                                      QStringLiteral(" IWP · ") +
                                      platform::qformat("%lld", static_cast<long long>(r.cwas)) +
                                      QStringLiteral(" CWA"),
                                  resumen);
        conteo->setObjectName(QStringLiteral("conteo"));
        conteo->setStyleSheet(QStringLiteral("font-size: 11px;"));
        filas->addWidget(conteo);
        auto* barra = new QProgressBar(resumen);
        barra->setObjectName(QStringLiteral("barraAvance"));
        // A range of 0 to 1000 gives tenth-of-a-percent steps; avance is clamped to [0, 1] first,
        // so 0.4567 gives 456 and 1.3 gives 1000.
        barra->setRange(0, 1000);
        barra->setValue(int(std::clamp(avance, 0.0, 1.0) * 1000));
        barra->setTextVisible(false);
        barra->setFixedHeight(5);
        // Green only once avance reaches 1.0, blue below; the same color name is also kept in the
        // "tinte" property.
        const QColor tinte = platform::systemColor(avance >= 1.0 ? platform::SystemColor::green
                                                                 : platform::SystemColor::blue);
        barra->setProperty("tinte", tinte.name());
        barra->setStyleSheet(QStringLiteral("QProgressBar { background: rgba(255,255,255,30); border: none;"
                                            " border-radius: 2px; } QProgressBar::chunk { background: %1;"
                                            " border-radius: 2px; }")
                                 .arg(tinte.name()));
        filas->addWidget(barra);
        // The text uses the unclamped value, rounded to a whole percent: 0.4567 shows "Avance:
        // 46%".
        auto* texto = new QLabel(platform::qformat("Avance: %.0f%%", avance * 100), resumen);
        texto->setObjectName(QStringLiteral("avance"));
        texto->setStyleSheet(QStringLiteral("font-size: 10px; color: rgba(235,235,245,150);"));
        filas->addWidget(texto);
        col->addWidget(resumen);
    }

    auto* abrir = new QPushButton(platform::symbolIcon(QStringLiteral("calendar.badge.clock"), Qt::white),
                                  QStringLiteral("Abrir Timeline"), this);
    abrir->setObjectName(QStringLiteral("botonAbrirTimeline"));
    abrir->setCursor(Qt::PointingHandCursor);
    const QColor azul = platform::systemColor(platform::SystemColor::blue);
    abrir->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                        " padding: 6px; font-size: 13px; font-weight: 600; }"
                                        "QPushButton:hover { background: %2; }")
                             .arg(azul.name(), azul.lighter(115).name()));
    connect(abrir, &QPushButton::clicked, &vista, [v = &vista] { v->abrirVentanaTimeLiner(); });
    col->addWidget(abrir);
}

}  // namespace quelva
