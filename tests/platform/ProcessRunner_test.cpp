/*
 * Exercises runProcess, which starts a program with the given arguments and returns whether it
 * started, how it ended, its status, and the captured standard error (and standard output when
 * ProcessOptions asks for it). The tests cover pipes filled far past their buffers, exit codes and
 * ending signals, start failures told in Spanish, arguments passed through unchanged, runs on a
 * thread with no event loop, and cancellation through platform::Cancellation. The cancellation
 * test runs two children at once on QtConcurrent threads and paces them with marker files in a
 * temporary folder.
 */
#include "platform/ProcessRunner.h"

#include "platform/Cancellation.h"
#include "support/Esperar.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <csignal>

using platform::ProcessOptions;
using platform::runProcess;

namespace {
// Every test runs its child through this shell with -c, so each behaviour is a short script.
const QString sh = QStringLiteral("/bin/sh");
}

TEST(ProcessRunner, DrainsMegabytesOfStandardErrorWithoutBlocking)
{
    // 8 MB is far beyond a pipe's buffer: an undrained pipe would hang here.
    const auto r = runProcess(sh, {"-c", "head -c 8388608 /dev/zero | tr '\\000' x >&2; exit 3"});
    // started is asserted first so no later check reads the result of a child that never ran;
    // startError then says why.
    ASSERT_TRUE(r.started) << r.startError.toStdString();
    EXPECT_TRUE(r.exitedNormally);
    EXPECT_EQ(r.exitStatus, 3);
    EXPECT_FALSE(r.succeeded());
    // 8u * 1024 * 1024 is the 8388608 bytes head writes, so any lost chunk shows as a short size;
    // the next check confirms every byte came through as 'x'.
    ASSERT_EQ(r.standardError.size(), 8u * 1024 * 1024);
    EXPECT_EQ(r.standardError.find_first_not_of('x'), std::string::npos);
}

// Both streams carry 3000000 bytes, each past a pipe's buffer, so the runner has to read both
// while the child is still writing.
TEST(ProcessRunner, DrainsCapturedStandardOutputAndErrorTogether)
{
    const auto r = runProcess(sh, {"-c", "head -c 3000000 /dev/zero; head -c 3000000 /dev/zero >&2"},
                              ProcessOptions{.captureStandardOutput = true});
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(r.succeeded());
    EXPECT_EQ(r.standardOutput.size(), 3000000u);
    EXPECT_EQ(r.standardError.size(), 3000000u);
}

TEST(ProcessRunner, ExitStatusIsTheChildsCode)
{
    // Each script comes with the status it should report and whether succeeded() holds; only
    // status 0 counts as success, and text on standard error does not change that.
    const struct { const char* script; std::int32_t status; bool ok; } cases[] = {
        {"exit 0", 0, true},
        {"exit 1", 1, false},
        {"echo 'falla' >&2; exit 255", 255, false},
    };
    for (const auto& c : cases) {
        const auto r = runProcess(sh, {"-c", c.script});
        ASSERT_TRUE(r.started) << c.script;
        EXPECT_TRUE(r.exitedNormally) << c.script;
        EXPECT_EQ(r.exitStatus, c.status) << c.script;
        EXPECT_EQ(r.succeeded(), c.ok) << c.script;
    }
}

// kill -SIG $$ makes the shell signal itself, so it ends by that signal instead of exiting.
TEST(ProcessRunner, EndingBySignalIsAFailure)
{
    for (const char* sig : {"SEGV", "KILL", "TERM"}) {
        // A signal that ends the child with no error text and no exit code.
        const auto r = runProcess(sh, {"-c", QStringLiteral("kill -%1 $$").arg(sig)});
        ASSERT_TRUE(r.started) << sig;
        EXPECT_FALSE(r.exitedNormally) << sig;
        // Only a nonzero status is required here; the cancellation test shows the status holds the
        // signal number when exitedNormally is false.
        EXPECT_NE(r.exitStatus, 0) << sig;
        EXPECT_FALSE(r.succeeded()) << sig;
    }
}

TEST(ProcessRunner, MissingOrUnrunnableProgramSaysWhyInSpanish)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notExecutable = dir.filePath("IfcConvert");
    QFile f(notExecutable);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    // Owner read and write only: the file exists and holds a script but cannot be executed.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // An absent path in an existing folder, a bare name with no folder, a file without execute
    // permission, and an empty program name, each with a fragment its error text must contain.
    const struct { QString program; const char* fragment; } cases[] = {
        {dir.filePath("no-existe"), "no se encontró"},
        {QStringLiteral("quelva-programa-que-no-existe"), "no se encontró"},
        {notExecutable, "permiso"},
        {QString(), "ningún programa"},
    };
    for (const auto& c : cases) {
        const auto r = runProcess(c.program, {"a"});
        EXPECT_FALSE(r.started) << c.program.toStdString();
        EXPECT_FALSE(r.succeeded());
        EXPECT_TRUE(r.startError.contains(QString::fromUtf8(c.fragment))) << r.startError.toStdString();
    }
}

TEST(ProcessRunner, ArgumentsReachTheProgramUnchanged)
{
    // Spaces, quotes, shell metacharacters, a glob, an empty string, non-ASCII letters and a
    // newline: any expansion, splitting or quoting would change at least one of them.
    const QStringList args = {"con espacio", "comilla\"doble", "'simple'", "$HOME", "*", "", "a;b|c && d",
                              "ñandú/á", "línea\nnueva", "`date`", "\\"};
    // Each argument back on standard output, NUL-terminated.
    const auto r = runProcess(sh, QStringList{"-c", "for a in \"$@\"; do printf '%s\\000' \"$a\"; done", "sh"} + args,
                              ProcessOptions{.captureStandardOutput = true});
    ASSERT_TRUE(r.succeeded()) << r.standardError;
    QStringList back;
    std::string::size_type start = 0;
    // Splits at each NUL, which no argument can hold, unlike the newline in one of them; for
    // "a\0\0b\0" this gives "a", "" and "b", so the empty argument survives.
    for (auto end = r.standardOutput.find('\0'); end != std::string::npos;
         start = end + 1, end = r.standardOutput.find('\0', start))
        back << QString::fromStdString(r.standardOutput.substr(start, end - start));
    EXPECT_EQ(back, args);
}

TEST(ProcessRunner, RunsOnABackgroundThreadWithoutEventLoop)
{
    // The lambda runs on a pool thread where no Qt event loop is running.
    auto future = QtConcurrent::run([] { return runProcess(sh, {"-c", "echo hola >&2; exit 7"}); });
    const auto r = future.result();
    EXPECT_EQ(r.exitStatus, 7);
    EXPECT_EQ(r.standardError, "hola\n");
}

// A cancelled run's child ends at once: one deaf to SIGTERM is killed, and a process it left holding
// its output holds the run up no longer. A run under another cancellation goes on; a cancelled
// one starts nothing.
TEST(ProcessRunner, ACancellationStopsItsOwnChildrenOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString listo = dir.filePath("listo"), nieto = dir.filePath("nieto"), puerta = dir.filePath("puerta");
    platform::Cancellation mia, otra;
    // The script ignores SIGTERM, leaves a background sleep holding the shell's output, writes
    // that sleep's PID to nieto, touches listo when ready, then loops forever.
    const QString sorda = QStringLiteral("trap '' TERM; sleep 1000 & echo $! > '%1'; touch '%2'; "
                                         "while :; do sleep 0.05; done")
                              .arg(nieto, listo);
    auto detenida = QtConcurrent::run([&] { return runProcess(sh, {"-c", sorda}, {.cancellation = &mia}); });
    // Waits for puerta and then exits with 4, so it is still running when mia is cancelled.
    const QString paciente = QStringLiteral("while [ ! -e '%1' ]; do sleep 0.02; done; exit 4").arg(puerta);
    auto seguida = QtConcurrent::run([&] { return runProcess(sh, {"-c", paciente}, {.cancellation = &otra}); });

    // Cancelling only after listo exists makes sure the TERM trap is set and the background sleep
    // has started.
    ESPERAR_QUE(QFile::exists(listo));
    mia.cancel();
    ESPERAR_QUE(detenida.isFinished());
    const platform::ProcessResult r = detenida.result();
    QFile pidNieto(nieto);
    // The leftover sleep is killed by its PID so it does not outlive the test.
    if (pidNieto.open(QIODevice::ReadOnly))
        ::kill(pidNieto.readAll().trimmed().toInt(), SIGKILL);
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.exitedNormally);
    // SIGKILL as the status shows the shell that ignored SIGTERM was killed.
    EXPECT_EQ(r.exitStatus, SIGKILL);

    // Creating puerta releases the second run only after the first has ended, so its normal exit
    // with 4 shows another cancellation left it alone.
    QFile(puerta).open(QIODevice::WriteOnly);
    ESPERAR_QUE(seguida.isFinished());
    EXPECT_FALSE(seguida.result().stopped);
    EXPECT_TRUE(seguida.result().exitedNormally);
    EXPECT_EQ(seguida.result().exitStatus, 4);

    // mia is still cancelled, so a new run under it starts nothing and reports stopped with a "se
    // canceló" error.
    const auto rechazada = runProcess(sh, {"-c", "exit 0"}, {.cancellation = &mia});
    EXPECT_FALSE(rechazada.started);
    EXPECT_TRUE(rechazada.stopped);
    EXPECT_TRUE(rechazada.startError.contains(QStringLiteral("se canceló"))) << rechazada.startError.toStdString();
}
