#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Sets environment variables (locale, TZ) for the life of the object. Through Qt's own calls, which
// hold the lock its threads read the environment under: Qt's pool threads start as the application
// object is made and read it as they start.
class Entorno {
public:
    Entorno(std::initializer_list<std::pair<const char*, const char*>> valores)
    {
        for (const auto& [nombre, valor] : valores) {
            const std::optional<std::string> antes = qEnvironmentVariableIsSet(nombre)
                ? std::optional<std::string>(qgetenv(nombre).toStdString())
                : std::nullopt;
            antes_.push_back({nombre, antes});
            if (valor)
                qputenv(nombre, QByteArray(valor));
            else
                qunsetenv(nombre);
        }
        tzset();
    }
    ~Entorno()
    {
        for (const auto& [nombre, valor] : antes_) {
            if (valor)
                qputenv(nombre.c_str(), QByteArray::fromStdString(*valor));
            else
                qunsetenv(nombre.c_str());
        }
        tzset();
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> antes_;
};

}  // namespace testsupport
