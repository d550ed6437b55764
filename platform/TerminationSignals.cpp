/*
 * Turns termination signals into a call on the GUI thread. The signal handler only writes a byte
 * into a non-blocking pipe, and a QSocketNotifier on the pipe's read end runs the handler from the
 * event loop. The pipe is made on the first call; each later call replaces atOnce and adds another
 * notifier on the same pipe.
 */
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
std::atomic<void (*)()> signalledAtOnce{nullptr};

void writeToPipe(int)
{
    // The interrupted code may read errno right after the signal, and write can change it.
    const int savedErrno = errno;
    if (void (*const atOnce)() = signalledAtOnce.load())
        atOnce();
    const char byte = 1;
    // If the pipe is full, the byte is dropped; the bytes already waiting still wake the notifier.
    [[maybe_unused]] const ssize_t ignored = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

void onTerminationSignal(std::function<void()> handler, void (*atOnce)())
{
    signalledAtOnce = atOnce;
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // Owned by the application object, so it goes when the application does.
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [handler = std::move(handler)] {
        char bytes[16];
        // Draining every byte lets several quick signals end in one handler call and keeps the
        // notifier from firing again at once.
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {}
        handler();
    });
    struct sigaction action {};
    action.sa_handler = writeToPipe;
    sigemptyset(&action.sa_mask);
    // Without SA_RESTART, a system call that the signal interrupts would fail with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}
