#include "fraction/key_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace fraction {
namespace {

// How far apart the bytes of one key may come (an arrow over a slow link),
// and how long a held key or a long paste may keep the program draining.
constexpr int key_gap_ms = 200;
constexpr int drain_limit_ms = 1000;

// The signals that end the process by default, the catchable ones; the
// real-time signals are added at run time.
constexpr int ending_signals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

bool ends_the_process(int sig) {
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    if (sig >= SIGRTMIN && sig <= SIGRTMAX) return true;
#endif
    for (const int ending : ending_signals)
        if (sig == ending) return true;
    return false;
}

// What the signal handlers share with the wait, set up before any handler
// is installed. Everything here and below that runs in a handler is
// async-signal-safe.
volatile sig_atomic_t tty_fd = -1;
volatile sig_atomic_t mode_is_set = 0;  // the terminal is in the mode set here
volatile sig_atomic_t line_open = 0;    // standard output's last line has no end yet
bool found_known = false;  // as_found holds what this wait found
termios as_found;  // the terminal as it was before the wait changed it
termios one_key;   // the mode as the terminal took it
// How each signal was handled when the wait began, and which of them the
// wait catches: those that end the process, unless they were ignored.
struct sigaction previous[NSIG];
bool guarded[NSIG];
bool stop_caught[NSIG];  // the job-control stops the wait catches
// Blocked while any handler runs, and while the wait changes what they
// share; see terminal_signals().
sigset_t terminal_set;

bool in_foreground(int fd) { return tcgetpgrp(fd) == getpgrp(); }

// The wait changes these and nothing else: the canonical-mode and echo
// flags, VMIN and VTIME.
constexpr tcflag_t changed_flags = ICANON | ECHO;

bool our_changes_hold(const termios& now) {
    return (now.c_lflag & changed_flags) == (one_key.c_lflag & changed_flags) &&
           now.c_cc[VMIN] == one_key.c_cc[VMIN] && now.c_cc[VTIME] == one_key.c_cc[VTIME];
}

bool looks_like_one_key(const termios& now) {
    return (now.c_lflag & changed_flags) == 0 && now.c_cc[VMIN] == 1 && now.c_cc[VTIME] == 0;
}

// Takes back only what the wait changed; whatever else someone set in
// the meantime (stty -ixon from another terminal, say) stays.
termios with_our_changes_undone(termios now) {
    now.c_lflag = (now.c_lflag & ~changed_flags) | (as_found.c_lflag & changed_flags);
    now.c_cc[VMIN] = as_found.c_cc[VMIN];
    now.c_cc[VTIME] = as_found.c_cc[VTIME];
    return now;
}

bool same_mode(const termios& a, const termios& b) {
    if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag ||
        a.c_lflag != b.c_lflag)
        return false;
    for (int i = 0; i < NCCS; ++i)
        if (a.c_cc[i] != b.c_cc[i]) return false;
    return true;
}

// Handlers run with every signal that concerns the terminal blocked, so
// they never interleave. SIGTTOU among them: a handler only changes the
// mode after it has seen that the process is in the foreground, and must
// never be stopped on its way out.
sigset_t terminal_signals() {
    sigset_t all;
    sigemptyset(&all);
    for (int sig = 1; sig < NSIG; ++sig)
        if (ends_the_process(sig)) sigaddset(&all, sig);
    sigaddset(&all, SIGTSTP);
    sigaddset(&all, SIGTTIN);
    sigaddset(&all, SIGTTOU);
    sigaddset(&all, SIGCONT);
    return all;
}

void catch_signal(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    action.sa_mask = terminal_set;
    (void)sigaction(sig, &action, nullptr);
}

void end_by_signal(int sig);

// Only while the mode is on are the ending signals caught: then they must
// put the terminal back first. At any other time (in the background,
// stopped by Ctrl-Z) they keep their own action, so that the kernel ends
// even a stopped job at once.
void guard_ending_signals() {
    for (int sig = 1; sig < NSIG; ++sig)
        if (guarded[sig]) catch_signal(sig, end_by_signal);
}

void unguard_ending_signals() {
    for (int sig = 1; sig < NSIG; ++sig)
        if (guarded[sig]) (void)sigaction(sig, &previous[sig], nullptr);
}

// One key at a time, without echo; the signal keys stay on, so Ctrl-C,
// Ctrl-\ and Ctrl-Z act as they do anywhere else. Only from the
// foreground: from the background a mode change would disturb whoever has
// the terminal now. Whatever was typed before is dropped in the same step,
// so that only a fresh key ends the wait and no key sent once the mode is
// on can be lost.
bool enter_mode() {
    const int fd = tty_fd;
    if (fd < 0 || mode_is_set || !in_foreground(fd)) return false;
    termios now;
    if (tcgetattr(fd, &now) != 0) return false;
    // A stop that could not be caught may have left this wait's own mode
    // on the terminal: that is never the mode to go back to.
    if (!found_known || !looks_like_one_key(now)) {
        as_found = now;
        found_known = true;
    }
    termios wanted = now;
    wanted.c_lflag &= ~changed_flags;
    wanted.c_cc[VMIN] = 1;
    wanted.c_cc[VTIME] = 0;
    guard_ending_signals();
    if (tcsetattr(fd, TCSAFLUSH, &wanted) != 0) {
        unguard_ending_signals();
        return false;
    }
    if (tcgetattr(fd, &one_key) != 0) one_key = wanted;
    mode_is_set = 1;
    return true;
}

// Puts the terminal back. From the foreground, only the wait's own changes
// and only while they are still as it made them: another program on the
// same terminal may have set a mode of its own since, and that is left
// alone. From the background (continued after a stop that could not be
// caught), only when the terminal is exactly in the wait's mode: a shell's
// line editor at its prompt has a one-key mode of its own.
void leave_mode() {
    const int fd = tty_fd;
    if (fd < 0 || !mode_is_set) return;
    termios now;
    if (tcgetattr(fd, &now) == 0 &&
        (in_foreground(fd) ? our_changes_hold(now) : same_mode(now, one_key))) {
        const termios back = with_our_changes_undone(now);
        if (!same_mode(back, now)) (void)tcsetattr(fd, TCSANOW, &back);
    }
    mode_is_set = 0;
    unguard_ending_signals();
}

// The shell's notice of a stop or an end, and its prompt, start on a line
// of their own; once, however often the terminal is handed back.
void end_line() {
    if (!line_open) return;
    line_open = 0;
    // Nothing to be done here if it fails: the dialogue sees a broken
    // standard output at its close.
    if (write(STDOUT_FILENO, "\n", 1) < 0) return;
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
    end_line();
    leave_mode();
    raise_with_default_action(sig);
}

void catch_stop(int sig);

// Ctrl-Z, and SIGTTIN or SIGTTOU however they come: the shell gets its
// terminal back as it was while the program is stopped. On the way back
// (fg) the mode goes on again. An orphaned process group is not stopped
// at all, and then the mode goes straight back on.
void suspend(int sig, siginfo_t* info, void*) {
    const int saved_errno = errno;
    end_line();
    leave_mode();
    if ((sig == SIGTTIN || sig == SIGTTOU) && info && info->si_code == SI_KERNEL) {
        // The kernel's own for a read from the background: it comes again
        // when the read is tried again, and then the kernel stops the
        // process by the default action, unless fg has come in between.
        // A stop raised here could come after that fg's SIGCONT, and the
        // job would stay stopped in the foreground. resume() catches it
        // again.
        struct sigaction by_default {};
        by_default.sa_handler = SIG_DFL;
        (void)sigaction(sig, &by_default, nullptr);
        errno = saved_errno;
        return;
    }
    raise_with_default_action(sig);  // stops here until continued
    catch_stop(sig);
    (void)enter_mode();
    errno = saved_errno;
}

void catch_stop(int sig) {
    struct sigaction action {};
    action.sa_sigaction = suspend;
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    action.sa_mask = terminal_set;
    (void)sigaction(sig, &action, nullptr);
}

// Continued: by fg the mode goes on again, by bg or a kill it does not. A
// stop that could not be caught (SIGSTOP) left the mode on the terminal.
// Continued in the background, the program gives it back at once if
// nobody has changed it since; in the foreground, it keeps its mode if its
// own changes still hold, and sets it again if the shell has reset the
// terminal in the meantime.
void resume(int) {
    const int saved_errno = errno;
    const int fd = tty_fd;
    if (stop_caught[SIGTTIN]) catch_stop(SIGTTIN);
    if (stop_caught[SIGTTOU]) catch_stop(SIGTTOU);
    termios now;
    if (mode_is_set && fd >= 0) {
        if (!in_foreground(fd)) {
            leave_mode();
        } else if (tcgetattr(fd, &now) != 0 || !our_changes_hold(now)) {
            mode_is_set = 0;
            unguard_ending_signals();
        }
    }
    (void)enter_mode();
    errno = saved_errno;
}

// Caught for the whole wait, in the background too.
constexpr int job_control_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT};

// Blocks the terminal's signals for as long as it lives.
class signals_held {
public:
    signals_held() { (void)sigprocmask(SIG_BLOCK, &terminal_set, &before_); }
    ~signals_held() { (void)sigprocmask(SIG_SETMASK, &before_, nullptr); }
    signals_held(const signals_held&) = delete;
    signals_held& operator=(const signals_held&) = delete;

private:
    sigset_t before_;
};

// The terminal, borrowed for the wait: while this lives, the mode is on
// whenever the program is in the foreground, Ctrl-Z and fg take it off and
// put it back, and the ending signals put the terminal back first.
// Signals the process was told to ignore stay ignored.
class borrowed_terminal {
public:
    explicit borrowed_terminal(int fd) {
        terminal_set = terminal_signals();
        const signals_held held;
        tty_fd = fd;
        found_known = false;
        for (int sig = 1; sig < NSIG; ++sig) {
            guarded[sig] = false;
            if (!ends_the_process(sig) || sigaction(sig, nullptr, &previous[sig]) != 0) continue;
            guarded[sig] = previous[sig].sa_handler != SIG_IGN;
        }
        for (const int sig : job_control_signals) {
            (void)sigaction(sig, nullptr, &previous[sig]);
            stop_caught[sig] = sig != SIGCONT && previous[sig].sa_handler != SIG_IGN;
            if (stop_caught[sig])
                catch_stop(sig);
            else if (sig == SIGCONT && previous[sig].sa_handler != SIG_IGN)
                catch_signal(sig, resume);
        }
        // In the background the wait's read stops the process, as any
        // reader of the terminal is stopped; resume() sets the mode on fg.
        usable_ = enter_mode() || !in_foreground(fd);
    }

    // Whatever reached the terminal during the wait is the shell's no
    // more than what came before it.
    ~borrowed_terminal() {
        const signals_held held;
        if (mode_is_set && in_foreground(tty_fd)) (void)tcflush(tty_fd, TCIFLUSH);
        end_line();
        leave_mode();
        for (const int sig : job_control_signals) (void)sigaction(sig, &previous[sig], nullptr);
        tty_fd = -1;
    }

    borrowed_terminal(const borrowed_terminal&) = delete;
    borrowed_terminal& operator=(const borrowed_terminal&) = delete;

    bool usable() const { return usable_; }

private:
    bool usable_ = false;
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

// True once a read got at least one byte; false when the terminal has
// gone away or cannot be read from here (an orphaned background job).
bool read_a_key(int fd) {
    char bytes[64];
    for (;;) {
        const ssize_t got = read(fd, bytes, sizeof bytes);
        if (got > 0) return true;
        if (got == 0 || errno != EINTR) return false;
    }
}

long milliseconds_now() {
    timespec now{};
    (void)clock_gettime(CLOCK_MONOTONIC, &now);
    return long(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The rest of the key (an arrow or function key is several bytes, a UTF-8
// character too, and they need not come in one read), a held key's
// repeats, a paste: all read and dropped, so none of it is left for the
// shell to print or run. Bounded, so a held key cannot keep the program.
void swallow_the_rest(int fd) {
    const long until = milliseconds_now() + drain_limit_ms;
    char bytes[256];
    for (long left; (left = until - milliseconds_now()) > 0;) {
        pollfd more{fd, POLLIN, 0};
        const int ready = poll(&more, 1, int(left < key_gap_ms ? left : key_gap_ms));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || read(fd, bytes, sizeof bytes) <= 0) return;
    }
}

bool ignored(int sig) {
    struct sigaction now {};
    return sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

// A shell without job control starts an asynchronous command with SIGINT
// and SIGQUIT ignored, in the foreground group of whatever runs it: the
// keys typed on that terminal belong to that foreground, not to this
// program.
bool started_in_the_background_of_a_script() { return ignored(SIGINT) && ignored(SIGQUIT); }

void wait_on_the_terminal() {
    if (started_in_the_background_of_a_script()) return;
    // The controlling terminal, whatever standard input is. Without one
    // (a script, a service, CI) there is nobody to press a key.
    const file_descriptor tty(open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC));
    if (tty.get() < 0 || !isatty(tty.get())) return;
    const borrowed_terminal terminal(tty.get());
    if (!terminal.usable()) return;
    if (read_a_key(tty.get())) swallow_the_rest(tty.get());
}

}  // namespace

void wait_for_key(bool last_line_open) {
    line_open = last_line_open;
    wait_on_the_terminal();
    end_line();
}

bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

}  // namespace fraction
