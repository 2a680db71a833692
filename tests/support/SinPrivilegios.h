#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace testsupport {

// Runs `f` on a thread of its own without the capabilities that let root read, search and write
// past a file's permissions, so a chmod 000 file refuses it as it refuses any other user. Linux
// keeps capabilities per thread: the rest of the process keeps its own. False, and nothing run,
// when the system does not let the thread give them up.
inline bool sinPrivilegiosDeArchivos(const std::function<void()>& f)
{
    bool soltados = false;
    std::thread hilo([&] {
        __user_cap_header_struct cabecera{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct datos[_LINUX_CAPABILITY_U32S_3]{};
        if (::syscall(SYS_capget, &cabecera, datos) != 0)
            return;
        for (const int capacidad : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            datos[capacidad / 32].effective &= ~(1u << (capacidad % 32));
        if (::syscall(SYS_capset, &cabecera, datos) != 0)
            return;
        soltados = true;
        f();
    });
    hilo.join();
    return soltados;
}

}  // namespace testsupport
