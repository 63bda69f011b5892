#pragma once

// The built programs as a user meets them: started in a session of their
// own, so that they have no controlling terminal unless the test gives them
// one, and never left running past a deadline.

#include <termios.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace child {

using clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

inline clock::time_point in(clock::duration d) { return clock::now() + d; }

// How a child ended, as waitpid reports it.
struct ending {
    bool exited = false;
    int exit_status = -1;
    int signal = 0;  // non-zero when a signal ended it
};

// Common to both kinds of child: output collected as it arrives, and
// waiting for the process with a bound. When it goes, it kills the child
// and everything left in its session, so that a failed test leaves no
// job behind.
class process {
public:
    process(const process&) = delete;
    process& operator=(const process&) = delete;

    // Everything the child wrote so far.
    const std::string& output() const { return output_; }

    // Reads until the output from offset on holds text; false if the
    // deadline comes first.
    bool read_until(std::string_view text, clock::time_point deadline, std::size_t from = 0);

    // True while the child has not ended.
    bool running();

    // Waits for the child to end, reading its output on the way; kills it
    // at the deadline and returns nothing.
    std::optional<ending> wait(clock::time_point deadline);

    void send(std::string_view bytes);
    pid_t pid() const { return pid_; }

protected:
    process() = default;
    ~process();
    void start(const std::vector<std::string>& command,
               const std::vector<std::string>& environment, int stdin_fd, int stdout_fd,
               int stderr_fd, int terminal_fd);
    // Reads what is there within the time left; false at end of output.
    bool read_some(int fd, std::string& into, clock::time_point deadline);
    // Takes what is there now, without waiting.
    void drain(int fd, std::string& into);

    pid_t pid_ = -1;
    int input_fd_ = -1;
    int output_fd_ = -1;
    std::string output_;
    std::optional<ending> ending_;
};

// A standard stream given to a child in place of its pipe: an open file
// descriptor, or closed for none at all.
inline constexpr int closed = -2;
struct streams {
    int in = -1;  // -1: the pipe
    int out = -1;
    int err = -1;  // the terminal's or the pipe's, as the others
};

// Standard input, output and error are pipes (unless streams says
// otherwise); no console at all.
class piped : public process {
public:
    explicit piped(const std::vector<std::string>& command, streams instead = {});
    ~piped();
    void close_input();
    const std::string& errors() const { return errors_; }
    // Sends input, closes it, and waits for the end.
    std::optional<ending> run(std::string_view input, clock::time_point deadline);

private:
    int error_fd_ = -1;
    std::string errors_;
};

// On a pseudo-terminal the test owns, which is the child's controlling
// terminal and its standard input, output and error, unless streams gives
// it others.
class on_terminal : public process {
public:
    explicit on_terminal(const std::vector<std::string>& command,
                         const std::vector<std::string>& environment = {}, streams instead = {});
    ~on_terminal();

    termios settings() const;
    // Changes the terminal's settings as another program on it would.
    void set_settings(const termios& wanted);
    // Waits until the terminal's local flags have these bits set and clear.
    bool wait_for_flags(tcflag_t set, tcflag_t clear, clock::time_point deadline);
    // Bytes typed but not yet read by anybody, whole lines or not.
    int unread_input() const;
    // Reads and returns those bytes, as the next program on the terminal
    // (a shell) would get them, once count of them are there or the
    // deadline comes.
    std::string take_unread(std::size_t count, clock::time_point deadline);
    // A new window size, as a terminal emulator sets it when its window
    // is resized: the foreground gets SIGWINCH.
    void resize(unsigned short rows, unsigned short columns);

private:
    int terminal_fd_ = -1;  // the child's side, kept open to look at it
};

bool same_settings(const termios& a, const termios& b);

// The processes in a child's session, the child itself left out.
std::vector<pid_t> session_members(pid_t session);

}  // namespace child
