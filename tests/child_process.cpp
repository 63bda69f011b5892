/*
 * Starts a child in a new session, on pipes or on a pseudo-terminal, and collects its output until
 * it ends or a deadline passes. The two constructors create the descriptors, give the child's ends
 * to start and keep the parent's ends for sending and reading. Reads poll first, so a silent child
 * cannot hold a test past its deadline. Once the child has been reaped, ending_ holds the result,
 * and it must be consulted before any further waitpid, as a pid can be reaped only once.
 */
#include "child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace child {
namespace {

// Call it straight after the system call, as the message is made from errno.
void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// Never negative, because poll takes a negative timeout as waiting without limit. Part
// milliseconds are cut off: 0.7 ms left gives 0.
int milliseconds_left(clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

// The reset to -1 makes a second call on the same variable harmless, even if the number has been
// reused since.
void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// The field that does not apply keeps its default: exit(3) gives exit_status 3 and signal 0, while
// SIGKILL gives signal 9 and exit_status -1.
ending decode(int status) {
    ending e;
    if (WIFEXITED(status)) {
        e.exited = true;
        e.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        e.signal = WTERMSIG(status);
    }
    return e;
}

// Every process still in the session: a shell's jobs live in process
// groups of their own, and outlive a shell that is killed.
void kill_session(pid_t session) {
    for (const pid_t pid : session_members(session)) kill(pid, SIGKILL);
}

}  // namespace

// Names in /proc that are not numbers become 0 through atoi and are skipped. A process that ends
// during the scan makes getsid return -1, so it drops out too.
std::vector<pid_t> session_members(pid_t session) {
    std::vector<pid_t> members;
    DIR* processes = opendir("/proc");
    if (!processes) return members;
    while (const dirent* entry = readdir(processes)) {
        const pid_t pid = pid_t(std::atoi(entry->d_name));
        if (pid > 0 && pid != session && getsid(pid) == session) members.push_back(pid);
    }
    closedir(processes);
    return members;
}

void process::start(const std::vector<std::string>& command,
                    const std::vector<std::string>& environment, int stdin_fd, int stdout_fd,
                    int stderr_fd, int terminal_fd) {
    // A program that ends before it has read all its input must not take
    // the test down with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    std::vector<char*> argv;
    for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    pid_ = fork();
    check(pid_ >= 0, "fork");
    if (pid_ == 0) {
        // The new session's id is the child's pid, which kill_session relies on. This must come
        // before TIOCSCTTY, since only a session leader can take a controlling terminal.
        setsid();
        if (terminal_fd >= 0) ioctl(terminal_fd, TIOCSCTTY, 0);
        const int wanted[] = {stdin_fd, stdout_fd, stderr_fd};
        for (int n = 0; n < 3; ++n) {
            if (wanted[n] == closed)
                close(n);
            else
                dup2(wanted[n], n);
        }
        // Comes after dup2, whose sources may be among these. A leftover write end of the child's
        // own input pipe would keep it from seeing end of file.
        for (int fd = 3; fd < 256; ++fd) close(fd);
        // As a user's shell starts a program, whatever started the tests:
        // run in the background of a script, they would have SIGINT and
        // SIGQUIT ignored, and the programs would not wait.
        for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
        // Blocked signals stay blocked across exec, so resetting the handlers alone would not be
        // enough.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // Adds to the inherited environment. putenv keeps the pointer itself, and the strings live
        // until exec.
        for (const auto& setting : environment) putenv(const_cast<char*>(setting.c_str()));
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        execvp(argv[0], argv.data());
        // Reached only if execvp fails. 127 is what shells report for a command not found, and
        // _exit skips the exit handlers and stream buffers copied from the parent.
        _exit(127);
    }
}

process::~process() {
    if (pid_ > 0) kill_session(pid_);
    if (pid_ > 0 && !ending_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close_fd(input_fd_);
    if (output_fd_ != input_fd_) close_fd(output_fd_);
}

// True means more may come, so a timeout or an interruption also counts as true and callers must
// watch the deadline themselves. One call reads at most 4096 bytes.
bool process::read_some(int fd, std::string& into, clock::time_point deadline) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, milliseconds_left(deadline)) <= 0) return true;
    char bytes[4096];
    const ssize_t got = read(fd, bytes, sizeof bytes);
    if (got <= 0) return got < 0 && errno == EINTR;
    into.append(bytes, std::size_t(got));
    return true;
}

// The break matters at end of file, which poll keeps reporting as ready.
void process::drain(int fd, std::string& into) {
    for (pollfd ready{fd, POLLIN, 0}; poll(&ready, 1, 0) > 0;)
        if (!read_some(fd, into, clock::now())) break;
}

// Each search starts again at from, so text split between two reads, such as "rea" and "dy", is
// still found.
bool process::read_until(std::string_view text, clock::time_point deadline, std::size_t from) {
    const auto found = [&] { return output_.find(text, from) != std::string::npos; };
    while (!found()) {
        if (clock::now() >= deadline) return false;
        if (!read_some(output_fd_, output_, deadline)) return found();
    }
    return true;
}

bool process::running() {
    if (ending_) return false;
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) ending_ = decode(status);
    return !ending_;
}

// Reading goes on during the wait because a child that fills its output buffer would block and
// never end. The short 10 ms reads let the end or the deadline be noticed soon.
std::optional<ending> process::wait(clock::time_point deadline) {
    bool output_open = true;
    while (running()) {
        if (clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            int status;
            waitpid(pid_, &status, 0);
            ending_ = decode(status);
            return std::nullopt;
        }
        if (output_open)
            output_open = read_some(output_fd_, output_, in(10ms));
        else
            poll(nullptr, 0, 5);
    }
    // What the child wrote just before it ended.
    drain(output_fd_, output_);
    return ending_;
}

void process::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = write(input_fd_, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;  // the child has stopped reading
        bytes.remove_prefix(std::size_t(put));
    }
}

piped::piped(const std::vector<std::string>& command, streams instead) {
    int in[2], out[2], err[2];
    check(pipe2(in, O_CLOEXEC) == 0 && pipe2(out, O_CLOEXEC) == 0 && pipe2(err, O_CLOEXEC) == 0,
          "pipe");
    start(command, {}, instead.in == -1 ? in[0] : instead.in,
          instead.out == -1 ? out[1] : instead.out, instead.err == -1 ? err[1] : instead.err, -1);
    // The parent must drop its copies of the child's ends, or reading the output would never reach
    // end of file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    input_fd_ = in[1];
    output_fd_ = out[0];
    error_fd_ = err[0];
}

piped::~piped() { close_fd(error_fd_); }

void piped::close_input() { close_fd(input_fd_); }

// Closing the input lets a child that reads to end of file finish. Errors are collected even when
// the deadline has passed.
std::optional<ending> piped::run(std::string_view input, clock::time_point deadline) {
    send(input);
    close_input();
    auto result = wait(deadline);
    drain(error_fd_, errors_);
    return result;
}

on_terminal::on_terminal(const std::vector<std::string>& command,
                         const std::vector<std::string>& environment, streams instead) {
    int controller, terminal;
    check(openpty(&controller, &terminal, nullptr, nullptr, nullptr) == 0, "openpty");
    fcntl(controller, F_SETFD, FD_CLOEXEC);
    fcntl(terminal, F_SETFD, FD_CLOEXEC);
    start(command, environment, instead.in == -1 ? terminal : instead.in,
          instead.out == -1 ? terminal : instead.out, instead.err == -1 ? terminal : instead.err,
          terminal);
    input_fd_ = output_fd_ = controller;
    // While this side is open, reads from the controller do not fail just because the child has
    // gone.
    terminal_fd_ = terminal;
}

on_terminal::~on_terminal() { close_fd(terminal_fd_); }

termios on_terminal::settings() const {
    termios now{};
    tcgetattr(terminal_fd_, &now);
    return now;
}

void on_terminal::set_settings(const termios& wanted) {
    tcsetattr(terminal_fd_, TCSANOW, &wanted);
}

bool on_terminal::wait_for_flags(tcflag_t set, tcflag_t clear, clock::time_point deadline) {
    for (;;) {
        const tcflag_t flags = settings().c_lflag;
        if ((flags & set) == set && (flags & clear) == 0) return true;
        if (clock::now() >= deadline) return false;
        // Reading between checks keeps a child from blocking on a full terminal before it changes
        // the mode.
        read_some(output_fd_, output_, in(5ms));
    }
}

int on_terminal::unread_input() const {
    // In canonical mode only whole lines count as readable.
    const termios as_is = settings();
    termios by_byte = as_is;
    by_byte.c_lflag &= ~tcflag_t(ICANON);
    // TCSANOW leaves pending input in place, where TCSAFLUSH would discard the bytes to be
    // counted.
    tcsetattr(terminal_fd_, TCSANOW, &by_byte);
    int count = 0;
    ioctl(terminal_fd_, FIONREAD, &count);
    tcsetattr(terminal_fd_, TCSANOW, &as_is);
    return count;
}

std::string on_terminal::take_unread(std::size_t count, clock::time_point deadline) {
    // What is typed reaches the terminal's input a moment after it is sent.
    while (std::size_t(unread_input()) < count && clock::now() < deadline) poll(nullptr, 0, 5);
    const termios as_is = settings();
    termios by_byte = as_is;
    by_byte.c_lflag &= ~tcflag_t(ICANON);
    // With both at 0, read returns 0 at once when nothing is left, which ends the loop below.
    by_byte.c_cc[VMIN] = 0;
    by_byte.c_cc[VTIME] = 0;
    tcsetattr(terminal_fd_, TCSANOW, &by_byte);
    std::string taken;
    char bytes[4096];
    for (ssize_t got; (got = read(terminal_fd_, bytes, sizeof bytes)) > 0;)
        taken.append(bytes, std::size_t(got));
    tcsetattr(terminal_fd_, TCSANOW, &as_is);
    return taken;
}

void on_terminal::resize(unsigned short rows, unsigned short columns) {
    const winsize size{rows, columns, 0, 0};
    ioctl(input_fd_, TIOCSWINSZ, &size);
}

// Compared field by field, since memcmp over the whole struct would take in padding too.
bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace child
