#include "platform/Browser.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// xdg-open runs in a background job of a shell that ends at once, in a session of its own: nobody
// waits for the browser it may keep running, the program's end or a Ctrl+C in its terminal does not
// take the browser along, and init reaps the job. Only xdg-open's exit status comes back, on fd 3.
constexpr const char* kOpener = "(xdg-open \"$1\" 3>&-; echo $? >&3) &";

// Spawns the opener; the read end of its status pipe, or -1.
int startOpener(const std::string& url)
{
    int status[2];
    if (pipe2(status, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, status[1], 3);
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const char* argv[] = {"sh", "-c", kOpener, "sh", url.c_str(), nullptr};
    pid_t shell = -1;
    const int spawned = posix_spawn(&shell, "/bin/sh", &files, &attributes, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    close(status[1]);
    if (spawned != 0) {
        close(status[0]);
        return -1;
    }
    // The shell only starts the job.
    int ignored = 0;
    while (waitpid(shell, &ignored, 0) < 0 && errno == EINTR) {}
    return status[0];
}

// Reads the opener's status when it comes and runs notOpened for a failure; gives up after the wait.
class VerdictWatch : public QObject {
public:
    VerdictWatch(int fd, std::function<void()> notOpened)
        : QObject(QCoreApplication::instance()), fd_(fd), notOpened_(std::move(notOpened)),
          readable_(fd, QSocketNotifier::Read, this)
    {
        connect(&readable_, &QSocketNotifier::activated, this, [this] { read(); });
        QTimer::singleShot(DesktopBrowser::kVerdictWaitMs, this, [this] { finish(); });
    }
    ~VerdictWatch() override { close(fd_); }

private:
    void read()
    {
        char piece[16];
        const ssize_t got = ::read(fd_, piece, sizeof piece);
        if (got < 0 && errno == EINTR)
            return;
        if (got > 0 && said_.size() < 16) {
            said_.append(piece, static_cast<size_t>(got));
            if (said_.find('\n') == std::string::npos)
                return;
        }
        finish();
        // A status other than 0: no browser took the address. Nothing said: the job was killed; say nothing.
        // Told last, and once: the caller may show a box, whose event loop must not read the pipe again.
        const std::function<void()> tell = std::move(notOpened_);
        notOpened_ = nullptr;
        if (!said_.empty() && said_.front() != '0' && tell)
            tell();
    }
    void finish()
    {
        readable_.setEnabled(false);
        deleteLater();
    }

    int fd_;
    std::function<void()> notOpened_;
    QSocketNotifier readable_;
    std::string said_;
};

} // namespace

bool DesktopBrowser::openUrl(const std::string& url, std::function<void()> notOpened)
{
    const int verdict = startOpener(url);
    if (verdict < 0)
        return false;
    if (!notOpened || QCoreApplication::instance() == nullptr) {
        close(verdict);
        return true;
    }
    // The watch lives on the GUI thread, whichever thread asked.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [verdict, notOpened = std::move(notOpened)]() mutable { new VerdictWatch(verdict, std::move(notOpened)); },
        QThread::currentThread() == QCoreApplication::instance()->thread() ? Qt::DirectConnection
                                                                           : Qt::QueuedConnection);
    return true;
}
