#include "platform/ProcessRunner.h"

#include "platform/Cancellation.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <vector>

extern char** environ;

namespace platform {

namespace {

// A stopped child gets SIGTERM, and SIGKILL when it has not ended this long after.
constexpr int kStopGraceMilliseconds = 300;

QString describeStartError(int error, const QString& program)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("no se encontró el programa «%1».").arg(program);
    case EACCES:
    case EPERM:
        return QStringLiteral("no hay permiso para ejecutar «%1».").arg(program);
    case ENOEXEC:
        return QStringLiteral("«%1» no es un programa ejecutable.").arg(program);
    case ENOTDIR:
        return QStringLiteral("la ruta de «%1» no es válida.").arg(program);
    case ENOMEM:
    case EAGAIN:
        return QStringLiteral("no hay recursos suficientes para iniciar «%1».").arg(program);
    case ECANCELED:
        return QStringLiteral("la aplicación se está cerrando.");
    case ECONNABORTED:  // its cancellation was given
        return QStringLiteral("la conversión se canceló.");
    default:
        return QStringLiteral("no se pudo iniciar «%1» (error del sistema %2).").arg(program).arg(error);
    }
}

struct Pipe {
    int read = -1;
    int write = -1;
    bool open() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    static void closeFd(int& fd) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    ~Pipe() {
        closeFd(read);
        closeFd(write);
    }
};

// A child being waited for: what stops it, and how its waiting thread is woken to see the stop
// through.
struct Child {
    const Cancellation* cancellation = nullptr;
    int wake = -1;  // an eventfd the waiting thread polls
};

// The children being waited for. A child stays listed until it has ended and before it is
// reaped, so its id cannot have gone to another process when it is stopped.
struct Children {
    std::mutex mutex;
    std::map<pid_t, Child> running;
    bool stopped = false;
};

Children& children()
{
    static Children c;
    return c;
}

// With the children's lock held. Its waiting thread kills it if it does not end in time. The
// waiting thread is told first: woken by the child's end, it then finds the child stopped, not
// ended by itself.
void stop(pid_t pid, const Child& child)
{
    const std::uint64_t one = 1;
    (void)!::write(child.wake, &one, sizeof one);
    ::kill(pid, SIGTERM);
}

}  // namespace

void stopChildProcesses()
{
    Children& c = children();
    std::lock_guard lock(c.mutex);
    c.stopped = true;
    for (const auto& [pid, child] : c.running)
        stop(pid, child);
}

void stopChildProcesses(const Cancellation& cancellation)
{
    Children& c = children();
    std::lock_guard lock(c.mutex);
    for (const auto& [pid, child] : c.running)
        if (child.cancellation == &cancellation)
            stop(pid, child);
}

void allowChildProcesses()
{
    Children& c = children();
    std::lock_guard lock(c.mutex);
    c.stopped = false;
}

ProcessResult runProcess(const QString& program, const QStringList& arguments, const ProcessOptions& options)
{
    ProcessResult result;
    if (program.isEmpty()) {
        result.startError = QStringLiteral("no se indicó ningún programa.");
        return result;
    }

    std::vector<std::string> argStorage;
    argStorage.reserve(static_cast<size_t>(arguments.size()) + 1);
    argStorage.push_back(program.toStdString());
    for (const QString& a : arguments)
        argStorage.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& a : argStorage)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    Pipe err;
    Pipe out;
    if (!err.open() || (options.captureStandardOutput && !out.open())) {
        result.startError = describeStartError(errno, program);
        return result;
    }
    struct Wake {
        int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        ~Wake()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } wake;
    if (wake.fd < 0) {
        result.startError = describeStartError(errno, program);
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    if (options.captureStandardOutput)
        posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);

    pid_t pid = -1;
    int spawnError = 0;
    {
        // Started and listed in one step: a stop meanwhile cannot miss the child.
        Children& c = children();
        std::lock_guard lock(c.mutex);
        if (c.stopped) {
            spawnError = ECANCELED;
        } else if (options.cancellation && options.cancellation->cancelled()) {
            spawnError = ECONNABORTED;
        } else {
            // A program name without a slash is looked up in PATH, as a shell would.
            const bool searchPath = !program.contains('/');
            spawnError = searchPath ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ)
                                    : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
            if (spawnError == 0)
                c.running.emplace(pid, Child{options.cancellation, wake.fd});
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    Pipe::closeFd(err.write);
    Pipe::closeFd(out.write);
    if (spawnError != 0) {
        result.startError = describeStartError(spawnError, program);
        result.stopped = spawnError == ECANCELED || spawnError == ECONNABORTED;
        return result;
    }
    result.started = true;

    // Drain both pipes until the child (and anything it left holding them) closes them, or until
    // a stopped child has ended: what it started may hold them on.
    using Clock = std::chrono::steady_clock;
    Clock::time_point killAt;
    bool killed = false;
    std::vector<pollfd> fds;
    fds.push_back({wake.fd, POLLIN, 0});
    fds.push_back({err.read, POLLIN, 0});
    if (options.captureStandardOutput)
        fds.push_back({out.read, POLLIN, 0});
    char buffer[65536];
    size_t openCount = fds.size() - 1;
    while (openCount > 0) {
        int timeout = -1;
        if (result.stopped) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(killAt - Clock::now()).count();
            timeout = killed ? 20 : int(std::clamp<long long>(left, 0, kStopGraceMilliseconds));
        }
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents != 0) {
            std::uint64_t count = 0;
            (void)!::read(wake.fd, &count, sizeof count);
            if (!result.stopped) {
                result.stopped = true;
                killAt = Clock::now() + std::chrono::milliseconds(kStopGraceMilliseconds);
            }
        }
        if (result.stopped) {
            siginfo_t ended{};
            if (::waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                ended.si_pid == pid)
                break;
            if (!killed && Clock::now() >= killAt) {
                ::kill(pid, SIGKILL);
                killed = true;
            }
        }
        for (size_t k = 1; k < fds.size(); ++k) {
            pollfd& p = fds[k];
            if (p.fd < 0 || p.revents == 0)
                continue;
            const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
            if (n > 0) {
                std::string& sink = (p.fd == err.read) ? result.standardError : result.standardOutput;
                sink.append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                p.fd = -1;  // closed; the Pipe closes the descriptor
                --openCount;
            }
        }
    }

    // Ended but not yet reaped, it leaves the list while its id is still its own.
    siginfo_t ended{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    {
        Children& c = children();
        std::lock_guard lock(c.mutex);
        c.running.erase(pid);
    }

    int status = 0;
    pid_t waited = -1;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);

    if (waited < 0) {
        result.exitedNormally = false;
        result.exitStatus = -1;
    } else if (WIFEXITED(status)) {
        result.exitedNormally = true;
        result.exitStatus = static_cast<std::int32_t>(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        result.exitedNormally = false;
        result.exitStatus = static_cast<std::int32_t>(WTERMSIG(status));
    }
    return result;
}

}  // namespace platform
