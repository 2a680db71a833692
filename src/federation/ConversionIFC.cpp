#include "federation/ConversionIFC.h"

#include "federation/obj/ObjLoader.h"
#include "platform/Cancellation.h"
#include "platform/ProcessRunner.h"
#include "platform/Queues.h"
#include "platform/SystemErrors.h"
#include "platform/TemporaryFiles.h"
#include "viewport/NormalizarMateriales.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quelva {

namespace {

namespace fs = std::filesystem;

fs::path rutaSistema(const QString& ruta)
{
    const QByteArray bytes = QFile::encodeName(ruta);
    return fs::path(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void eliminarSinError(const QString& ruta)
{
    std::error_code ec;
    fs::remove(rutaSistema(ruta), ec);
}

// The converter writes "<OBJ>.parcial-XXXXXX" beside its output and renames it at the end.
void eliminarParciales(const QString& rutaOBJ)
{
    const fs::path obj = rutaSistema(rutaOBJ);
    const std::string prefijo = obj.filename().string() + ".parcial-";
    std::error_code ec;
    for (fs::directory_iterator it(obj.parent_path(), ec), fin; !ec && it != fin; it.increment(ec)) {
        if (it->path().filename().string().rfind(prefijo, 0) == 0) {
            std::error_code ignorado;
            fs::remove(it->path(), ignorado);
        }
    }
}

QString mensajeSenal(std::int32_t senal)
{
    return QStringLiteral("El conversor IFC se detuvo inesperadamente (señal %1).").arg(senal);
}

// Copies the chosen file to the work copy: the message of what failed, or none. It names the
// chosen file and the reason, worded for the side that failed: the project opener's words for a
// file that cannot be read or is not a file at all (a FIFO or a device is refused unread, before
// it can block the run or fill the disk), the work folder for a copy that cannot be written.
std::optional<QString> copiarAlTrabajo(const QString& archivo, const QString& copia)
{
    using platform::FileAccess;
    const QString nombre = QDir::toNativeSeparators(archivo);
    auto sinLeer = [&](int error) {
        return QStringLiteral("No se pudo leer «%1»: %2.")
            .arg(nombre, platform::systemErrorText(error, FileAccess::reading));
    };
    auto noEsArchivo = [&] { return QStringLiteral("«%1» no es un archivo.").arg(nombre); };
    const int origen = ::open(QFile::encodeName(archivo).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (origen < 0)
        return errno == EISDIR ? noEsArchivo() : sinLeer(errno);
    struct Cerrar {
        int fd;
        ~Cerrar() { ::close(fd); }
    } cerrarOrigen{origen};
    struct stat info {};
    if (::fstat(origen, &info) != 0)
        return sinLeer(errno);
    if (!S_ISREG(info.st_mode))
        return noEsArchivo();
    if (const int banderas = ::fcntl(origen, F_GETFL); banderas >= 0)
        ::fcntl(origen, F_SETFL, banderas & ~O_NONBLOCK);

    auto sinCopiar = [&](int error) {
        eliminarSinError(copia);  // a copy cut short by a full disk
        return QStringLiteral("No se pudo copiar «%1» a la carpeta de trabajo «%2»: %3.")
            .arg(nombre, QDir::toNativeSeparators(QFileInfo(copia).absolutePath()),
                 platform::systemErrorText(error, FileAccess::writing));
    };
    const int destino =
        ::open(QFile::encodeName(copia).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (destino < 0)
        return sinCopiar(errno);
    Cerrar cerrarDestino{destino};
    // The kernel copies while it can. Where it cannot (another file system) or fails, the rest goes
    // through a buffer from where it stopped, which tells a read from a write.
    for (;;) {
        const ssize_t n = ::copy_file_range(origen, nullptr, destino, nullptr, std::size_t(1) << 30, 0);
        if (n > 0)
            continue;
        if (n == 0)
            return std::nullopt;
        if (errno != EINTR)
            break;
    }
    std::vector<char> bufer(std::size_t(1) << 20);
    for (;;) {
        const ssize_t leidos = ::read(origen, bufer.data(), bufer.size());
        if (leidos == 0)
            break;
        if (leidos < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            eliminarSinError(copia);
            return sinLeer(error);
        }
        for (ssize_t hecho = 0; hecho < leidos;) {
            const ssize_t n = ::write(destino, bufer.data() + hecho, size_t(leidos - hecho));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return sinCopiar(n < 0 ? errno : ENOSPC);
            hecho += n;
        }
    }
    return std::nullopt;
}

void reemplazarTodo(std::string& texto, const std::string& buscado, const std::string& nuevo)
{
    if (buscado.empty())
        return;
    for (size_t i = texto.find(buscado); i != std::string::npos; i = texto.find(buscado, i + nuevo.size()))
        texto.replace(i, buscado.size(), nuevo);
}

// Another project has replaced the one the run is for, or the application quits: with nobody to
// take its result, a large model's run would go on for seconds.
bool cancelada(const platform::Cancellation* cancelacion)
{
    return cancelacion ? cancelacion->cancelled() : platform::quitting();
}

// What went wrong in the common part of a run.
struct Fallo {
    enum class Tipo { copia, arranque, salida, senal, geometria, cancelada };
    Tipo tipo;
    QString descripcion;       // a copy failure's whole sentence; a launch failure's reason
    std::int32_t codigo = 0;   // exit status
    std::string errorSalida;   // the converter's standard error

    static Fallo de(Tipo tipo, QString descripcion = {})
    {
        Fallo f;
        f.tipo = tipo;
        f.descripcion = std::move(descripcion);
        return f;
    }
};

// The steps every run shares: copy, convert, read the copy (whatever the exit status), remove
// the copy, load and normalise the OBJ. A failed or cancelled run leaves no work file behind.
std::variant<scene::NodePtr, Fallo> convertir(const QString& archivo, const QString& motor,
                                              const QString& rutaOBJ, const platform::Cancellation* cancelacion,
                                              const std::function<void(const fs::path&)>& leerIFC)
{
    const auto abandonada = [cancelacion] { return cancelada(cancelacion); };
    const auto abandonar = [&](const QString& copia) {
        eliminarSinError(copia);
        eliminarParciales(rutaOBJ);
        eliminarSinError(rutaOBJ);
        return Fallo::de(Fallo::Tipo::cancelada);
    };
    if (abandonada())
        return Fallo::de(Fallo::Tipo::cancelada);

    const QString copia = platform::temporaryWorkPath(QStringLiteral(".ifc"));
    if (std::optional<QString> error = copiarAlTrabajo(archivo, copia))
        return Fallo::de(Fallo::Tipo::copia, std::move(*error));

    platform::ProcessOptions opciones;
    opciones.cancellation = cancelacion;
    platform::ProcessResult proceso = platform::runProcess(motor, argumentosConversor(copia, rutaOBJ), opciones);
    if (proceso.stopped || abandonada())
        return abandonar(copia);
    if (!proceso.started) {
        eliminarSinError(copia);
        eliminarSinError(rutaOBJ);
        return Fallo::de(Fallo::Tipo::arranque, proceso.startError);
    }

    leerIFC(rutaSistema(copia));
    if (abandonada())
        return abandonar(copia);
    eliminarSinError(copia);

    if (!proceso.exitedNormally && proceso.exitStatus > 0) {
        // a converter that died cannot have cleaned up its half-written output
        eliminarParciales(rutaOBJ);
        eliminarSinError(rutaOBJ);
        Fallo f = Fallo::de(Fallo::Tipo::senal);
        f.codigo = proceso.exitStatus;
        return f;
    }
    if (!proceso.succeeded()) {
        eliminarSinError(rutaOBJ);
        Fallo f = Fallo::de(Fallo::Tipo::salida);
        f.codigo = proceso.exitStatus != 0 ? proceso.exitStatus : -1;
        f.errorSalida = std::move(proceso.standardError);
        // The converter names the file it was given; the user knows their own, not the work copy.
        reemplazarTodo(f.errorSalida, QFile::encodeName(copia).toStdString(), QFile::encodeName(archivo).toStdString());
        reemplazarTodo(f.errorSalida, QFile::encodeName(QFileInfo(copia).fileName()).toStdString(),
                       QFile::encodeName(QFileInfo(archivo).fileName()).toStdString());
        return f;
    }

    scene::NodePtr nodo = cargarOBJ(rutaSistema(rutaOBJ), abandonada);
    if (abandonada())
        return abandonar(copia);
    if (!nodo) {
        eliminarSinError(rutaOBJ);
        return Fallo::de(Fallo::Tipo::geometria);
    }
    nodo->visitDescendants([](scene::Node& n) {
        normalizarMateriales(n);
        return false;
    });
    // Every geometry measures its bounds here, off the GUI thread, and keeps them: the floor and
    // the framing ask for the model's box as soon as it is placed.
    nodo->boundingBox();
    return nodo;
}

// Reads properties, GlobalIds and grid axes from one reading of the file; a file too large for
// memory reads as empty, and a cancelled reading stops within a few thousand records.
void leerTablaIFC(const fs::path& copia, const platform::Cancellation* cancelacion, TablaPropiedadesIFC& propiedades,
                  MapaGlobalIds& globalIds, std::vector<EjeGrilla>& grillas)
{
    const auto abandonada = [cancelacion] { return cancelada(cancelacion); };
    try {
        const TablaRegistrosSTEP tabla = leerArchivoSTEP(copia, abandonada);
        propiedades = parsearPropiedadesIFC(tabla, abandonada);
        globalIds = parsearGlobalIdsUnivocos(tabla, abandonada);
        if (abandonada())
            return;
        grillas = parsearGrillasIFC(tabla);
    } catch (const std::bad_alloc&) {
        propiedades = {};
        globalIds = {};
        grillas = {};
    }
}

std::optional<QString> decodificarUTF8(const std::string& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decoder.hasError())
        return std::nullopt;
    return texto;
}

}  // namespace

QStringList argumentosConversor(const QString& copiaIFC, const QString& rutaOBJ)
{
    return {copiaIFC, rutaOBJ, QStringLiteral("--use-world-coords"), QStringLiteral("--use-element-names")};
}

SalidaConversion<ResultadoVinculo> convertirIFC(const QString& archivo, const QString& motor,
                                                const QString& rutaOBJ, const platform::Cancellation* cancelacion)
{
    ResultadoVinculo r;
    auto salida = convertir(archivo, motor, rutaOBJ, cancelacion, [&](const fs::path& copia) {
        leerTablaIFC(copia, cancelacion, r.propiedades, r.globalIds, r.grillas);
    });
    if (const Fallo* f = std::get_if<Fallo>(&salida)) {
        switch (f->tipo) {
        case Fallo::Tipo::copia:
            return f->descripcion;
        case Fallo::Tipo::arranque:
            return QStringLiteral("No se pudo ejecutar IfcConvert: ") + f->descripcion;
        case Fallo::Tipo::senal:
            return mensajeSenal(f->codigo);
        case Fallo::Tipo::salida:
            return QStringLiteral("IfcConvert falló (código %1):\n").arg(f->codigo)
                + decodificarUTF8(f->errorSalida).value_or(QStringLiteral("Sin detalle"));
        case Fallo::Tipo::geometria:
            return QStringLiteral("No se pudo cargar la geometría. El archivo generado puede estar vacío o corrupto.");
        case Fallo::Tipo::cancelada:
            return QStringLiteral("La conversión se canceló.");
        }
    }
    r.nodo = std::get<scene::NodePtr>(std::move(salida));
    r.archivo = archivo;
    r.rutaOBJ = rutaOBJ;
    return r;
}

SalidaConversion<ResultadoSlot> cargarSlotTRELM(const QString& archivo, const QString& motor,
                                                const QString& rutaOBJ, const QString& slot,
                                                const QString& fileName, const platform::Cancellation* cancelacion)
{
    ResultadoSlot r;
    auto salida = convertir(archivo, motor, rutaOBJ, cancelacion, [&](const fs::path& copia) {
        r.globalIds = parsearGlobalIds(copia, [cancelacion] { return cancelada(cancelacion); });
    });
    if (const Fallo* f = std::get_if<Fallo>(&salida)) {
        switch (f->tipo) {
        case Fallo::Tipo::copia:
            return f->descripcion;
        case Fallo::Tipo::arranque:
            return QStringLiteral("Error ejecutando IfcConvert: ") + f->descripcion;
        case Fallo::Tipo::senal:
            return mensajeSenal(f->codigo);
        case Fallo::Tipo::salida:
            return QStringLiteral("IfcConvert falló:\n") + decodificarUTF8(f->errorSalida).value_or(QString());
        case Fallo::Tipo::geometria:
            return QStringLiteral("No se pudo cargar la geometría TRELM.");
        case Fallo::Tipo::cancelada:
            return QStringLiteral("La conversión se canceló.");
        }
    }
    eliminarSinError(rutaOBJ);
    r.nodo = std::get<scene::NodePtr>(std::move(salida));
    r.slot = slot;
    r.fileName = fileName;
    return r;
}

std::optional<ResultadoRestauracion> convertirEnSegundoPlano(const EntradaRestauracion& entrada)
{
    ResultadoRestauracion r;
    const platform::Cancellation* cancelacion = entrada.cancelacion.get();
    auto salida = convertir(entrada.fuente, entrada.motor, entrada.rutaOBJ, cancelacion, [&](const fs::path& copia) {
        leerTablaIFC(copia, cancelacion, r.propiedades, r.globalIds, r.grillas);
    });
    if (std::holds_alternative<Fallo>(salida))
        return std::nullopt;
    eliminarSinError(entrada.rutaOBJ);
    r.nodo = std::get<scene::NodePtr>(std::move(salida));
    r.key = entrada.key;
    r.orden = entrada.orden;
    r.transformacion = entrada.transformacion;
    r.nombre = entrada.nombre;
    r.isVisible = entrada.isVisible;
    r.transparencia = entrada.transparencia;
    r.ruta = entrada.ruta;
    return r;
}

}  // namespace quelva
