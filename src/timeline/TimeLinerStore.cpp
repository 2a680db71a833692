/*
 * Holds the timeline config; every change bumps version_ before configChanged is emitted, and
 * resumen() is rebuilt lazily only when its stored version differs.
 */
#include "timeline/TimeLinerStore.h"

namespace quelva {

TimeLinerStore::TimeLinerStore(QObject* parent) : QObject(parent) {}

TimeLinerStore::TimeLinerStore(TimeLinerConfig config, QObject* parent)
    : QObject(parent), config_(std::move(config))
{
}

void TimeLinerStore::setConfig(TimeLinerConfig config)
{
    config_ = std::move(config);
    ++version_;
    emit configChanged();
}

void TimeLinerStore::modificar(const std::function<void(TimeLinerConfig&)>& cambio)
{
    cambio(config_);
    ++version_;
    emit configChanged();
}

void TimeLinerStore::modificar(const std::function<void(TimeLinerConfig&)>& cambio, const ResumenTimeLiner& resumen)
{
    cambio(config_);
    ++version_;
    // Stored under the new version, so resumen() returns it without walking the packages.
    resumen_.emplace(version_, resumen);
    emit configChanged();
}

const ResumenTimeLiner& TimeLinerStore::resumen() const
{
    // Absent or stale: recomputed and kept.
    if (!resumen_ || resumen_->first != version_)
        resumen_.emplace(version_, resumenTimeLiner(config_));
    return resumen_->second;
}

}  // namespace quelva
