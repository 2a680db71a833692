#pragma once

#include "timeline/TimeLiner.h"

#include <QObject>

#include <functional>
#include <optional>
#include <utility>

namespace quelva {

// The open project's one timeline; every change of config is announced.
class TimeLinerStore : public QObject {
    Q_OBJECT
public:
    explicit TimeLinerStore(QObject* parent = nullptr);
    TimeLinerStore(TimeLinerConfig config, QObject* parent);

    const TimeLinerConfig& config() const { return config_; }
    void setConfig(TimeLinerConfig config);
    // Changes config in place (the binding editors write through) and announces it once.
    void modificar(const std::function<void(TimeLinerConfig&)>& cambio);
    // The same, given resumen() of the config the change leaves, worked out aside (a large import
    // prepares it off the GUI thread).
    void modificar(const std::function<void(TimeLinerConfig&)>& cambio, const ResumenTimeLiner& resumen);

    // Grows with every announced change: views keep what they derive from config by it.
    quint64 version() const { return version_; }
    // resumenTimeLiner of config, made once per version: views rebuilt on every refresh of the
    // window read it without walking hundreds of thousands of packages each time.
    const ResumenTimeLiner& resumen() const;

signals:
    void configChanged();

private:
    TimeLinerConfig config_;
    quint64 version_ = 0;
    mutable std::optional<std::pair<quint64, ResumenTimeLiner>> resumen_;
};

}  // namespace quelva
