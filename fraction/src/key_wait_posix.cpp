// The key wait on a POSIX terminal.
//
// The wait borrows the controlling terminal and keeps track of it through
// three states:
//
//   mode on      In the foreground, with ICANON and ECHO off, VMIN 1 and
//                VTIME 0; the ending signals are caught so that they put
//                the terminal back before the process ends.
//   handed back  Stopped (Ctrl-Z, SIGTTIN, SIGTTOU) or in the background:
//                the terminal is as found, save what someone else set
//                meanwhile; the ending signals have their own action again,
//                so that a kill ends even a stopped job at once.
//   put back     The wait is over: the terminal is as found, save what
//                someone else set meanwhile, and every handler is gone.
//
// The transitions:
//
//   start, in the foreground        -> mode on (typed-ahead input dropped)
//   start, in the background        -> handed back; the read stops the job
//   Ctrl-Z, SIGTTIN, SIGTTOU        -> handed back, then stopped; on fg
//                                      -> mode on
//   SIGSTOP (not caught) then SIGCONT
//     in the background             -> handed back, only if the terminal
//                                      is still exactly in the wait's mode
//     in the foreground             -> mode on: kept while canonical mode
//                                      stays off, set anew if the shell
//                                      reset the terminal
//   an ending signal, mode on       -> put back, then ended by that signal
//   a key, or the terminal gone     -> put back
//
// Whenever the terminal is handed back or put back with standard output's
// last line open, that line is ended, once.

#include "fraction/key_wait.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "key_read_posix.h"
#include "one_key_mode_posix.h"

namespace fraction {
namespace {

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

// Caught for the whole wait, in the background too.
constexpr int job_control_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT};

// Everything the signal handlers share with the wait. It is filled in
// with the terminal's signals blocked, before any handler is installed,
// and changed afterwards only by the handlers, which block each other,
// or with those signals blocked. All that runs in a handler is
// async-signal-safe.
struct shared_state {
    volatile sig_atomic_t tty_fd = -1;
    volatile sig_atomic_t mode_on = 0;    // the terminal is in the mode set here
    volatile sig_atomic_t line_open = 0;  // standard output's last line has no end yet
    bool found_known = false;             // as_found holds what this wait found
    termios as_found{};                   // the terminal before the wait changed it
    termios one_key{};                    // the wait's mode, as the terminal took it
    // How each signal was handled when the wait began, and which of them
    // the wait catches: those that end the process, unless ignored, and
    // the job-control stops, unless ignored.
    struct sigaction previous[NSIG]{};
    bool guarded[NSIG]{};
    bool stop_caught[NSIG]{};
    // Blocked while any handler runs; see terminal_signals().
    sigset_t terminal_set{};
};

shared_state wait_state;

bool in_foreground(int fd) { return tcgetpgrp(fd) == getpgrp(); }

// Handlers run with every signal that concerns the terminal blocked, so
// they never interleave. SIGTTOU among them: a handler only changes the
// mode after it has seen that the process is in the foreground, and must
// never be stopped on its way out.
sigset_t terminal_signals() {
    sigset_t all;
    sigemptyset(&all);
    for (int sig = 1; sig < NSIG; ++sig)
        if (ends_the_process(sig)) sigaddset(&all, sig);
    for (const int sig : job_control_signals) sigaddset(&all, sig);
    return all;
}

void catch_signal(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    action.sa_mask = wait_state.terminal_set;
    (void)sigaction(sig, &action, nullptr);
}

void end_by_signal(int sig);

// Only while the mode is on are the ending signals caught: then they must
// put the terminal back first. At any other time (in the background,
// stopped by Ctrl-Z) they keep their own action, so that the kernel ends
// even a stopped job at once.
void guard_ending_signals() {
    for (int sig = 1; sig < NSIG; ++sig)
        if (wait_state.guarded[sig]) catch_signal(sig, end_by_signal);
}

void unguard_ending_signals() {
    for (int sig = 1; sig < NSIG; ++sig)
        if (wait_state.guarded[sig]) (void)sigaction(sig, &wait_state.previous[sig], nullptr);
}

// Handed back or put back -> mode on. One key at a time, without echo;
// the signal keys stay on, so Ctrl-C, Ctrl-\ and Ctrl-Z act as they do
// anywhere else. Only from the foreground: from the background a mode
// change would disturb whoever has the terminal now. Whatever was typed
// before is dropped in the same step, so that only a fresh key ends the
// wait and no key sent once the mode is on can be lost.
bool enter_mode() {
    shared_state& s = wait_state;
    const int fd = s.tty_fd;
    if (fd < 0 || s.mode_on || !in_foreground(fd)) return false;
    termios now;
    if (tcgetattr(fd, &now) != 0) return false;
    // A stop that could not be caught may have left this wait's own mode
    // on the terminal: that is never the mode to go back to.
    if (!s.found_known || !looks_like_one_key(now)) {
        s.as_found = now;
        s.found_known = true;
    }
    const termios wanted = with_the_wait_mode(now);
    guard_ending_signals();
    if (tcsetattr(fd, TCSAFLUSH, &wanted) != 0) {
        unguard_ending_signals();
        return false;
    }
    if (tcgetattr(fd, &s.one_key) != 0) s.one_key = wanted;
    s.mode_on = 1;
    return true;
}

// Mode on -> handed back, the terminal left as it is: where the shell has
// reset the terminal there is nothing to put back, and leave_mode() ends
// here once it has put back what was there.
void forget_mode() {
    wait_state.mode_on = 0;
    unguard_ending_signals();
}

// Mode on -> handed back or put back. From the foreground, each of the
// wait's own changes that still holds is undone. From the background
// (continued after a stop that could not be caught), only when the
// terminal is exactly in the wait's mode: a shell's line editor at its
// prompt has a one-key mode of its own.
void leave_mode() {
    shared_state& s = wait_state;
    const int fd = s.tty_fd;
    if (fd < 0 || !s.mode_on) return;
    termios now;
    if (tcgetattr(fd, &now) == 0 && (in_foreground(fd) || same_mode(now, s.one_key))) {
        const termios back = with_the_wait_changes_undone(now, s.one_key, s.as_found);
        if (!same_mode(back, now)) (void)tcsetattr(fd, TCSANOW, &back);
    }
    forget_mode();
}

// The shell's notice of a stop or an end, and its prompt, start on a line
// of their own; once, however often the terminal is handed back.
void end_line() {
    if (!wait_state.line_open) return;
    wait_state.line_open = 0;
    // Nothing to be done here if it fails: the dialogue sees a broken
    // standard output at its close.
    if (write(STDOUT_FILENO, "\n", 1) < 0) return;
}

// The signal's own action again, as the kernel gives it to a process
// that never changed it.
void take_default_action(int sig) {
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    (void)sigaction(sig, &by_default, nullptr);
}

void raise_with_default_action(int sig) {
    take_default_action(sig);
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
        take_default_action(sig);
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
    action.sa_mask = wait_state.terminal_set;
    (void)sigaction(sig, &action, nullptr);
}

// Continued: by fg the mode goes on again, by bg or a kill it does not. A
// stop that could not be caught (SIGSTOP) left the mode on the terminal.
// Continued in the background, the program gives it back at once if
// nobody has changed it since. In the foreground, it keeps its mode while
// canonical mode stays off, and sets it again if the shell has reset the
// terminal in the meantime (with canonical mode on, no key could end the
// wait before Enter).
void resume(int) {
    shared_state& s = wait_state;
    const int saved_errno = errno;
    const int fd = s.tty_fd;
    if (s.stop_caught[SIGTTIN]) catch_stop(SIGTTIN);
    if (s.stop_caught[SIGTTOU]) catch_stop(SIGTTOU);
    termios now;
    if (s.mode_on && fd >= 0) {
        if (!in_foreground(fd)) {
            leave_mode();
        } else if (tcgetattr(fd, &now) != 0 || (now.c_lflag & ICANON) != 0) {
            forget_mode();
        }
    }
    (void)enter_mode();
    errno = saved_errno;
}

// Blocks the terminal's signals for as long as it lives.
class signals_held {
public:
    signals_held() { (void)sigprocmask(SIG_BLOCK, &wait_state.terminal_set, &before_); }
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
        shared_state& s = wait_state;
        s.terminal_set = terminal_signals();
        const signals_held held;
        s.tty_fd = fd;
        s.found_known = false;
        for (int sig = 1; sig < NSIG; ++sig) {
            s.guarded[sig] = false;
            if (!ends_the_process(sig) || sigaction(sig, nullptr, &s.previous[sig]) != 0) continue;
            s.guarded[sig] = s.previous[sig].sa_handler != SIG_IGN;
        }
        for (const int sig : job_control_signals) {
            (void)sigaction(sig, nullptr, &s.previous[sig]);
            s.stop_caught[sig] = sig != SIGCONT && s.previous[sig].sa_handler != SIG_IGN;
            if (s.stop_caught[sig])
                catch_stop(sig);
            else if (sig == SIGCONT && s.previous[sig].sa_handler != SIG_IGN)
                catch_signal(sig, resume);
        }
        // In the background the wait's read stops the process, as any
        // reader of the terminal is stopped; resume() sets the mode on fg.
        usable_ = enter_mode() || !in_foreground(fd);
    }

    // Put back. Nothing is flushed here: once the key and its burst are
    // read, whatever comes is typed for the shell, the very next key
    // included.
    ~borrowed_terminal() {
        shared_state& s = wait_state;
        const signals_held held;
        end_line();
        leave_mode();
        for (const int sig : job_control_signals) (void)sigaction(sig, &s.previous[sig], nullptr);
        s.tty_fd = -1;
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
    read_one_key(tty.get());
}

}  // namespace

void wait_for_key(bool last_line_open) {
    wait_state.line_open = last_line_open;
    wait_on_the_terminal();
    end_line();
}

// The controlling terminal itself, the one the wait reads: tcgetpgrp()
// fails with ENOTTY on any other terminal, and a descriptor opened from
// /dev/tty cannot be told from the terminal behind it by fstat(). On
// Linux it answers for a pseudo-terminal's controlling side as well, for
// the terminal on the other side, so that side (which alone has a
// TIOCGPTN) is left out: output written there is not on any screen.
// tcgetsid() would say as much, but qemu-user garbles its answer.
bool is_terminal(std::FILE* stream) {
    const int fd = fileno(stream);
    if (tcgetpgrp(fd) == -1) return false;
#ifdef TIOCGPTN
    unsigned int number = 0;
    if (ioctl(fd, TIOCGPTN, &number) == 0) return false;
#endif
    return true;
}

}  // namespace fraction
