#include "fraction/key_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace fraction {
namespace {

// What the signal handlers need to put the terminal back. Written before
// the handlers are installed and cleared after they are removed.
volatile sig_atomic_t tty_fd = -1;
termios as_found;
termios one_key;

// Signals that end or stop the process while it waits. The terminal's
// signal keys stay on, so Ctrl-C, Ctrl-\ and Ctrl-Z act as they do anywhere
// else.
constexpr int handled_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
constexpr int handled_count = sizeof handled_signals / sizeof *handled_signals;

// Everything below that runs in a handler is async-signal-safe.
void put_back_terminal() {
    if (tty_fd >= 0) (void)tcsetattr(tty_fd, TCSANOW, &as_found);
}

void raise_with_default_action(int sig) {
    (void)signal(sig, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, sig);
    (void)sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    (void)raise(sig);
}

// Ends the process by the same signal, so that whoever started it sees
// what ended it, but only after the terminal is as it was.
void end_by_signal(int sig) {
    put_back_terminal();
    raise_with_default_action(sig);
}

void catch_signal(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    (void)sigaction(sig, &action, nullptr);
}

// Ctrl-Z: the shell gets its terminal back as it was while the program is
// stopped; after fg the wait goes on in its one-key mode.
void suspend(int sig) {
    const int saved_errno = errno;
    put_back_terminal();
    raise_with_default_action(sig);  // stops here until continued
    catch_signal(sig, suspend);
    if (tty_fd >= 0) (void)tcsetattr(tty_fd, TCSANOW, &one_key);
    errno = saved_errno;
}

// While it lives the terminal reads one key at a time without echo, and
// the signals that could end or stop the process put the terminal back
// first. Signals the process was told to ignore stay ignored.
class one_key_mode {
public:
    explicit one_key_mode(int fd) {
        if (tcgetattr(fd, &as_found) != 0) return;
        one_key = as_found;
        one_key.c_lflag &= ~tcflag_t(ICANON | ECHO);
        one_key.c_cc[VMIN] = 1;
        one_key.c_cc[VTIME] = 0;
        tty_fd = fd;
        for (int i = 0; i < handled_count; ++i) {
            const int sig = handled_signals[i];
            (void)sigaction(sig, nullptr, &previous_[i]);
            if (previous_[i].sa_handler != SIG_IGN)
                catch_signal(sig, sig == SIGTSTP ? suspend : end_by_signal);
        }
        active_ = tcsetattr(fd, TCSANOW, &one_key) == 0;
    }

    ~one_key_mode() {
        if (tty_fd < 0) return;
        put_back_terminal();
        for (int i = 0; i < handled_count; ++i)
            (void)sigaction(handled_signals[i], &previous_[i], nullptr);
        tty_fd = -1;
    }

    one_key_mode(const one_key_mode&) = delete;
    one_key_mode& operator=(const one_key_mode&) = delete;

    bool active() const { return active_; }

private:
    struct sigaction previous_[handled_count] {};
    bool active_ = false;
};

class file_descriptor {
public:
    explicit file_descriptor(int fd) : fd_(fd) {}
    ~file_descriptor() {
        if (fd_ >= 0) (void)close(fd_);
    }
    file_descriptor(const file_descriptor&) = delete;
    file_descriptor& operator=(const file_descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Returns after one read that got at least one byte, or when the terminal
// has gone away.
void read_one_key(int fd) {
    char bytes[64];
    ssize_t got;
    do {
        got = read(fd, bytes, sizeof bytes);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return;

    // An arrow or function key, or a non-ASCII character, arrives as several
    // bytes, not always in one read. Whatever follows within a moment
    // belongs to the same key press; none of it may be left over for the
    // shell to print at its prompt. Bounded, so a held key cannot keep the
    // program here.
    pollfd more{fd, POLLIN, 0};
    for (int reads = 0; reads < 16 && poll(&more, 1, 50) > 0; ++reads) {
        if (read(fd, bytes, sizeof bytes) <= 0) break;
    }
}

}  // namespace

void wait_for_key() {
    // The controlling terminal, whatever standard input is. Without one
    // (a script, a service, CI) there is nobody to press a key.
    const file_descriptor tty(open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC));
    if (tty.get() < 0) return;
    const one_key_mode mode(tty.get());
    if (!mode.active()) return;
    read_one_key(tty.get());
}

}  // namespace fraction
