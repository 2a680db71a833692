#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace testsupport {

// A user account of its own while it lives: HOME and the XDG configuration point into a
// fresh folder, which has no "Documents" until a test makes one, as on an account without a
// desktop. `sinCarpeta` points HOME at a folder that does not exist.
class CasaTemporal {
public:
    explicit CasaTemporal(bool sinCarpeta = false)
        : home_(qgetenv("HOME")), config_(qgetenv("XDG_CONFIG_HOME"))
    {
        const QString casa = sinCarpeta ? dir_.filePath("no-existe") : dir_.path();
        qputenv("HOME", QFile::encodeName(casa));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(casa + "/.config"));
    }
    ~CasaTemporal()
    {
        restaurar("HOME", home_);
        restaurar("XDG_CONFIG_HOME", config_);
    }
    CasaTemporal(const CasaTemporal&) = delete;
    CasaTemporal& operator=(const CasaTemporal&) = delete;

    QString ruta() const { return QString::fromLocal8Bit(qgetenv("HOME")); }

private:
    static void restaurar(const char* nombre, const QByteArray& valor)
    {
        if (valor.isNull())
            qunsetenv(nombre);
        else
            qputenv(nombre, valor);
    }

    QTemporaryDir dir_;
    QByteArray home_;
    QByteArray config_;
};

}  // namespace testsupport
