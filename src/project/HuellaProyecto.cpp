#include "project/HuellaProyecto.h"

#include "platform/Queues.h"
#include "project/CodificacionProyecto.h"

#include <xxhash.h>

#include <mutex>
#include <new>

namespace quelva {

struct DispositivoHuella::Estado {
    XXH3_state_t* xxh = XXH3_createState();
    ~Estado() { XXH3_freeState(xxh); }
};

DispositivoHuella::DispositivoHuella(QIODevice* destino) : destino_(destino), hash_(std::make_unique<Estado>())
{
    if (!hash_->xxh)
        throw std::bad_alloc();
    XXH3_128bits_reset(hash_->xxh);
    open(QIODevice::WriteOnly);
}

DispositivoHuella::~DispositivoHuella() = default;

QByteArray DispositivoHuella::resultado() const
{
    XXH128_canonical_t forma;
    XXH128_canonicalFromHash(&forma, XXH3_128bits_digest(hash_->xxh));
    return QByteArray(reinterpret_cast<const char*>(forma.digest), sizeof forma.digest);
}

qint64 DispositivoHuella::writeData(const char* datos, qint64 n)
{
    if (destino_ && destino_->write(datos, n) != n) {
        setErrorString(destino_->errorString());  // the disk's reason, not a generic one
        return -1;
    }
    XXH3_128bits_update(hash_->xxh, datos, std::size_t(n));
    return n;
}

std::optional<QByteArray> huellaProyecto(const ProyectoQUELVA& proyecto)
{
    DispositivoHuella dispositivo;
    if (escribirProyectoQUELVA(proyecto, dispositivo))
        return std::nullopt;
    return dispositivo.resultado();
}

struct HuellaDiferida::Calculo {
    std::once_flag una;
    ProyectoQUELVA documento;
    QByteArray huella;

    void hacer()
    {
        std::call_once(una, [this] {
            huella = huellaProyecto(documento).value_or(QByteArray());
            documento = {};  // its share of the texts and pictures goes now
        });
    }
};

HuellaDiferida HuellaDiferida::conocida(QByteArray huella)
{
    HuellaDiferida h;
    h.calculo_ = std::make_shared<Calculo>();
    std::call_once(h.calculo_->una, [&] { h.calculo_->huella = std::move(huella); });
    return h;
}

HuellaDiferida HuellaDiferida::calcularAparte(ProyectoQUELVA documento)
{
    HuellaDiferida h;
    h.calculo_ = std::make_shared<Calculo>();
    h.calculo_->documento = std::move(documento);
    // On the background pool, which the quit waits for (a thread of its own would outlive the
    // application). Should other work hold it back, the first question works it out.
    platform::BackgroundQueue::post([calculo = h.calculo_] { calculo->hacer(); });
    return h;
}

QByteArray HuellaDiferida::valor() const
{
    if (!calculo_)
        return {};
    calculo_->hacer();
    return calculo_->huella;
}

}  // namespace quelva
