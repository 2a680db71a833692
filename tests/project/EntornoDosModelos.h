#pragma once

// A project of two models, one in ARQ and one in EST, restored in a main window with the stand-in
// converter from sources in a folder of the test's own, and a data folder of its own: what the
// project and package window tests start from.

#include "federation/EntornoConversor.h"
#include "main_window/ContentView.h"
#include "project/CodificacionProyecto.h"
#include "support/Entorno.h"
#include "support/Esperar.h"
#include "support/ZipArmado.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace quelva::testproject {

class EntornoDosModelos : public testfed::EntornoConversor {
protected:
    void SetUp() override
    {
        EntornoConversor::SetUp();
        fijar("QUELVA_CONV_OBJ", conv("dos_muros.obj"));
        const QByteArray datos = QFile::encodeName(dir_.filePath("datos"));
        datos_.emplace(std::initializer_list<std::pair<const char*, const char*>>{{"XDG_DATA_HOME", datos.constData()}});
        ASSERT_TRUE(QDir().mkpath(dir_.filePath("fuentes")));
        ASSERT_TRUE(testsupport::escribirArchivo(fuente("planta.ifc"), testsupport::leerArchivo(conv("muros_a.ifc"))));
        ASSERT_TRUE(
            testsupport::escribirArchivo(fuente("estructura.ifc"), testsupport::leerArchivo(conv("muros_b.ifc"))));
    }
    void TearDown() override
    {
        EntornoConversor::TearDown();
        datos_.reset();
    }
    QString fuente(const QString& nombre) const { return dir_.filePath("fuentes/" + nombre); }

    static std::size_t modelosEnEscena(const ContentView& v)
    {
        std::size_t n = 0;
        for (const auto& [key, esp] : v.federacion.especialidades)
            n += esp.modelos.size();
        return n;
    }

    // The two models, converted and in the scene, at `transparencia`.
    void proyectoConDosModelos(ContentView& v, double transparencia = 0)
    {
        ProyectoQUELVA p;
        p.ordenEspecialidades = {"ARQ", "EST"};
        for (const auto& [key, nombre] : {std::pair{"ARQ", "planta.ifc"}, std::pair{"EST", "estructura.ifc"}}) {
            EspecialidadGuardada e;
            e.key = key;
            e.nombre = key;
            e.icono = "folder";
            e.colorR = 0.5;
            ModeloGuardado m;
            m.nombre = nombre;
            m.rutaAbsoluta = fuente(nombre);
            m.transparencia = transparencia;
            e.modelos.push_back(m);
            p.especialidades.push_back(e);
        }
        v.restaurarProyecto(p, std::nullopt);
        ESPERAR_QUE(modelosEnEscena(v) == 2);
    }

    QTemporaryDir dir_;
    std::optional<testsupport::Entorno> datos_;  // a data folder of the test's own
};

}  // namespace quelva::testproject
