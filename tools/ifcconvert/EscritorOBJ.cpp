/*
 * Writes OBJ text through a 1 MiB in-memory buffer into a temporary file made by mkstemp beside
 * the destination. abrir must run first. Each escribirGrupo call then appends a group line, the
 * piece's vertex text, and its normal and face lines. Face indices are offset by the running
 * totals vertices_ and normales_, so groups number on from one another. terminar flushes, syncs,
 * closes and renames the temporary into place, or unlinks it on any failure. The destructor
 * discards the temporary if terminar never ran.
 */
#include "EscritorOBJ.h"

#include "PiezaOBJ.h"
#include "SalidaPorSenal.h"
#include "platform/SystemErrorWords.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace quelva::ifcconvert {

namespace {

// Reserved with 4096 extra bytes, so an append that crosses this threshold usually fits without
// reallocating.
constexpr std::size_t kTamBufer = 1 << 20;

std::string describirError(int codigo)
{
    return platform::systemErrorWords(codigo, platform::FileAccess::writing);
}

}  // namespace

EscritorOBJ::EscritorOBJ(std::string destino) : destino_(std::move(destino)) {}

EscritorOBJ::~EscritorOBJ()
{
    // archivo_ is still set only when terminar never ran, so the partial output is removed.
    if (archivo_) {
        fijarArchivoParcial(nullptr);
        std::fclose(archivo_);
        ::unlink(temporal_.c_str());
    }
}

bool EscritorOBJ::abrir()
{
    std::string plantilla = destino_ + ".parcial-XXXXXX";
    const int fd = ::mkstemp(plantilla.data());
    if (fd < 0) {
        error_ = describirError(errno);
        return false;
    }
    // mkstemp makes the file private; give it the permissions a plain create would
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    ::fchmod(fd, 0666 & ~mascara);
    archivo_ = ::fdopen(fd, "wb");
    if (!archivo_) {
        error_ = describirError(errno);
        ::close(fd);
        ::unlink(plantilla.c_str());
        return false;
    }
    temporal_ = plantilla;
    fijarArchivoParcial(temporal_.c_str());
    bufer_.reserve(kTamBufer + 4096);
    static const char cabecera[] = "# QUELVA IfcConvert\n";
    escribir(cabecera, sizeof cabecera - 1);
    return true;
}

void EscritorOBJ::escribir(const char* datos, std::size_t n)
{
    bufer_.append(datos, n);
    // After a failed write fallo_ keeps the first error, and later data is still cleared but no
    // longer written.
    if (bufer_.size() >= kTamBufer) {
        if (!fallo_ && std::fwrite(bufer_.data(), 1, bufer_.size(), archivo_) != bufer_.size()) {
            fallo_ = true;
            error_ = describirError(errno);
        }
        bufer_.clear();
    }
}

void EscritorOBJ::escribirGrupo(const std::string& nombre, const PiezaOBJ& pieza)
{
    escribir("g ", 2);
    // a line feed would end the group line early; the loader splits lines at line feeds only
    for (std::size_t desde = 0; desde < nombre.size();) {
        // For the name "a\nb" this writes "a", then " ", then "b", giving "g a b".
        const std::size_t salto = std::min(nombre.find('\n', desde), nombre.size());
        escribir(nombre.data() + desde, salto - desde);
        if (salto < nombre.size())
            escribir(" ", 1);
        desde = salto + 1;
    }
    escribir("\n", 1);
    escribir(pieza.textoVertices.data(), pieza.textoVertices.size());

    // UINT32_MAX matches no normal, so the first face always writes its normal line.
    std::uint32_t normalEscrita = UINT32_MAX;
    // a face line: "f" and three " a//n" of at most 20 digits each
    char texto[1 + 3 * (1 + 20 + 2 + 20) + 1];
    auto entero = [](char* p, std::uint64_t valor) { return std::to_chars(p, p + 20, valor).ptr; };
    // caras holds four entries per face: three piece-local vertex indices and a normal index. A
    // trailing incomplete group is skipped.
    for (std::size_t t = 0; t + 3 < pieza.caras.size(); t += 4) {
        const std::uint32_t normal = pieza.caras[t + 3];
        if (normal != normalEscrita) {
            // finNormales[k] is where normal k's text ends in textoNormales. With finNormales {30,
            // 62}, normal 1 spans bytes 30 to 62.
            const std::uint32_t desde = normal == 0 ? 0 : pieza.finNormales[normal - 1];
            escribir(pieza.textoNormales.data() + desde, pieza.finNormales[normal] - desde);
            // Counts normal lines across all groups, so it is now the 1-based OBJ index of the
            // line just written. Consecutive faces with the same normal reuse it.
            ++normales_;
            normalEscrita = normal;
        }
        char* p = texto;
        *p++ = 'f';
        for (int k = 0; k < 3; ++k) {
            *p++ = ' ';
            // Local vertex 0, with 100 vertices written by earlier groups, becomes OBJ index 101.
            p = entero(p, vertices_ + pieza.caras[t + k] + 1);
            *p++ = '/';
            *p++ = '/';
            p = entero(p, normales_);
        }
        *p++ = '\n';
        escribir(texto, static_cast<std::size_t>(p - texto));
    }
    vertices_ += pieza.vertices;
}

bool EscritorOBJ::terminar()
{
    if (!archivo_)
        return false;
    if (!fallo_ && !bufer_.empty() && std::fwrite(bufer_.data(), 1, bufer_.size(), archivo_) != bufer_.size()) {
        fallo_ = true;
        error_ = describirError(errno);
    }
    bufer_.clear();
    if (!fallo_ && (std::fflush(archivo_) != 0 || ::fsync(::fileno(archivo_)) != 0)) {
        fallo_ = true;
        error_ = describirError(errno);
    }
    fijarArchivoParcial(nullptr);
    // archivo_ is cleared even if fclose fails, so the destructor never closes it again.
    const int cierre = std::fclose(archivo_);
    archivo_ = nullptr;
    if (!fallo_ && cierre != 0) {
        fallo_ = true;
        error_ = describirError(errno);
    }
    // The rename happens only when every step succeeded; otherwise the destination is untouched.
    if (!fallo_ && std::rename(temporal_.c_str(), destino_.c_str()) != 0) {
        fallo_ = true;
        error_ = describirError(errno);
    }
    if (fallo_)
        ::unlink(temporal_.c_str());
    return !fallo_;
}

}  // namespace quelva::ifcconvert
