// The built programs under interactive shells with job control, on a
// pseudo-terminal that the test owns: bash, which puts its terminal back
// after a job stops, and dash, which leaves it as the job left it.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "child_process.h"
#include "console_fixtures.h"
#include "dialogue_cases.h"
#include "programs.h"

namespace {

using namespace std::chrono_literals;
using child::in;
using console::both;
using console::on_screen;
using console::quoted_program;

const std::vector<std::string> bash{"/bin/bash", "--norc", "--noprofile", "--noediting", "-i"};
const std::vector<std::string> dash{"/bin/dash", "-i"};
// As a user meets bash: with its line editor, which sets a mode of its own
// at each prompt.
const std::vector<std::string> bash_with_line_editing{"/bin/bash", "--norc", "--noprofile", "-i"};

// An interactive shell on its own terminal, with job control.
struct shell {
    child::on_terminal terminal;
    termios settled{};

    explicit shell(const std::vector<std::string>& command = bash)
        : terminal(command, {"PS1=ready> ", "HISTFILE=/dev/null", "ENV=/dev/null"}) {
        EXPECT_TRUE(terminal.read_until("ready> ", in(20s)));
        settled = terminal.settings();
    }
    ~shell() {
        terminal.send("exit\n");
        terminal.wait(in(5s));
    }

    std::size_t mark() const { return terminal.output().size(); }

    // Types a line and waits for what it shows, then for the next prompt.
    bool run(const std::string& line, const std::string& shows = "") {
        const std::size_t from = mark();
        terminal.send(line + "\n");
        const bool shown = terminal.read_until(shows, in(20s), from);
        const std::size_t after = shown ? terminal.output().find(shows, from) + shows.size() : from;
        if (shown && terminal.read_until("ready> ", in(20s), after)) return true;
        ADD_FAILURE() << "after " << line << ":\n" << terminal.output().substr(from);
        return false;
    }

    // Started in the foreground and brought to the key wait, with last,
    // the text it ends with, on screen.
    bool at_the_wait(const cases::program_texts& texts, const std::string& typed,
                     const std::string& last, const std::string& command = "") {
        terminal.send((command.empty() ? quoted_program(texts) : command) + "\n");
        if (!terminal.read_until(on_screen(cases::first_prompt), in(20s))) return false;
        terminal.send(typed);
        return terminal.read_until(on_screen(last), in(20s)) &&
               terminal.wait_for_flags(0, ICANON | ECHO, in(20s));
    }

    // The same, after a calculation that runs to its farewell.
    bool at_the_wait(const cases::program_texts& texts) {
        return at_the_wait(texts, "2/3\n3/4\n", texts.farewell);
    }

    // The one job's process, the leader of its process group.
    pid_t job() const {
        for (const pid_t pid : child::session_members(terminal.pid()))
            if (getpgid(pid) == pid) return pid;
        return -1;
    }

    // The shell tells of a stop, and has its prompt and its own mode back.
    void sees_it_stop(std::size_t from) {
        EXPECT_TRUE(terminal.read_until("Stopped", in(20s), from)) << terminal.output().substr(from);
        EXPECT_TRUE(terminal.read_until("ready> ", in(20s), from));
        EXPECT_TRUE(terminal.wait_for_flags(ICANON | ECHO, 0, in(20s))) << "left in one-key mode";
        EXPECT_TRUE(child::same_settings(settled, terminal.settings()));
    }

    void stop() {
        const std::size_t from = mark();
        terminal.send("\x1a");
        sees_it_stop(from);
    }

    // Brought back by fg, in one-key mode again; the first key ends it,
    // and its last line, already ended, is not ended again.
    void resumes_and_ends_on_a_key(const cases::program_texts& texts) {
        const std::size_t at_fg = mark();
        terminal.send("fg\n");
        // The shell names the job it brings back.
        ASSERT_TRUE(terminal.read_until(texts.program, in(20s), at_fg)) << terminal.output();
        ASSERT_TRUE(terminal.read_until("\r\n", in(20s), terminal.output().find(texts.program, at_fg)));
        ASSERT_TRUE(terminal.wait_for_flags(0, ICANON | ECHO, in(20s))) << "not back in one-key mode";
        std::this_thread::sleep_for(100ms);
        ends_on_a_key(true);
    }

    // One key, with no Enter, ends the wait with status 0. Where the last
    // line was already ended, nothing but the prompt follows the key.
    void ends_on_a_key(bool line_already_ended = false) {
        const std::size_t before_key = mark();
        terminal.send("k");
        ASSERT_TRUE(terminal.read_until("ready> ", in(20s), before_key)) << terminal.output();
        if (line_already_ended) {
            EXPECT_EQ(terminal.output().substr(before_key), "ready> ");
        }
        EXPECT_TRUE(run("echo \"status=$?\"", "status=0\r\n"));
    }

    // Bash tells of the job's end at a later prompt, once it has reaped
    // the job, which it may put off until it next runs a program.
    bool ends_on(const std::string& kill, const std::string& told) {
        const std::size_t from = mark();
        terminal.send(kill + "\n");
        for (auto deadline = in(20s); child::clock::now() < deadline;) {
            if (terminal.read_until(told, in(200ms), from)) return true;
            terminal.send("/bin/true\n");
        }
        ADD_FAILURE() << "after " << kill << ":\n" << terminal.output().substr(from);
        return false;
    }

    // No job left, and the terminal as the shell had it.
    void expect_all_done() {
        const std::size_t from = mark();
        EXPECT_TRUE(run("jobs; echo jobs-done", "jobs-done\r\n"));
        EXPECT_EQ(terminal.output().find("Stopped", from), std::string::npos)
            << terminal.output().substr(from);
        EXPECT_TRUE(child::same_settings(settled, terminal.settings()));
    }
};

// Ctrl-Z gives the shell its terminal back as it was, fg resumes the wait
// in its one-key mode, as often as the user likes; one key, with no Enter,
// then ends it with status 0.
TEST(ConsoleJobs, SuspendsAndResumesUnderBash) {
    for (const auto* texts : both) {
        SCOPED_TRACE(texts->program);
        shell sh;
        ASSERT_TRUE(sh.at_the_wait(*texts));
        for (int round = 0; round < 2; ++round) {
            sh.stop();
            sh.terminal.send("fg\n");
            ASSERT_TRUE(sh.terminal.wait_for_flags(0, ICANON | ECHO, in(20s)))
                << "not back in one-key mode";
        }
        sh.ends_on_a_key();
        sh.expect_all_done();
    }
}

// Dash mends nothing: each way of stopping the program must give the
// terminal back itself, with the last line ended first so that the
// shell's notice starts a line of its own, twice over; fg sets the
// one-key mode again, and the first key then ends the wait.
TEST(ConsoleJobs, EveryStopGivesTheTerminalBackUnderDash) {
    struct {
        const char* what;
        const char* key;  // typed, or nullptr to send the signal with kill
        int sig;
    } const ways[] = {
        {"Ctrl-Z", "\x1a", SIGTSTP},
        {"kill -TSTP", nullptr, SIGTSTP},
        {"kill -TTIN", nullptr, SIGTTIN},
        {"kill -TTOU", nullptr, SIGTTOU},
    };
    struct {
        const cases::program_texts* texts;
        const char* typed;
        const std::string* last;
    } const runs[] = {
        {&cases::division, "2/3\n3/4\n", &cases::division.farewell},
        {&cases::multiplication, "1/0\n", &cases::multiplication.invalid},
    };
    for (const auto& way : ways) {
        for (const auto& run : runs) {
            SCOPED_TRACE(std::string(way.what) + ", " + run.texts->program + " <<< " + run.typed);
            shell sh(dash);
            ASSERT_TRUE(sh.at_the_wait(*run.texts, run.typed, *run.last));
            const pid_t job = sh.job();
            ASSERT_GT(job, 0);
            for (int round = 0; round < 2; ++round) {
                const std::size_t from = sh.mark();
                if (way.key)
                    sh.terminal.send(way.key);
                else
                    kill(job, way.sig);
                sh.sees_it_stop(from);
                if (round == 0) {
                    const std::string stopped = sh.terminal.output().substr(from);
                    EXPECT_TRUE(stopped.starts_with("\r\n[1]")) << testing::PrintToString(stopped);
                }
                if (round == 1) break;
                sh.terminal.send("fg\n");
                ASSERT_TRUE(sh.terminal.wait_for_flags(0, ICANON | ECHO, in(20s)));
            }
            sh.resumes_and_ends_on_a_key(*run.texts);
            sh.expect_all_done();
        }
    }
}

// An ending signal, sent while the last line is open, ends that line
// before the shell tells of the end.
TEST(ConsoleJobs, TheShellsNoticeOfAnEndStartsItsOwnLine) {
    shell sh(dash);
    ASSERT_TRUE(sh.at_the_wait(cases::division, "1/0\n", cases::division.invalid));
    const std::size_t from = sh.mark();
    kill(sh.job(), SIGTERM);
    ASSERT_TRUE(sh.terminal.read_until("Terminated", in(20s), from));
    EXPECT_TRUE(sh.terminal.output().substr(from).starts_with("\r\n"))
        << testing::PrintToString(sh.terminal.output().substr(from));
    sh.expect_all_done();
}

// SIGSTOP cannot be caught, and dash leaves the terminal in the program's
// mode. Continued in the background, the program gives the terminal back
// if it is still exactly in that mode, and otherwise leaves whatever mode
// is there alone; fg then brings the wait back in one-key mode. This
// stops the shell's job with SIGSTOP and makes the change (if any) to the
// terminal; each test then continues the job in the background.
void stop_with_sigstop(shell& sh, void (*change)(termios&)) {
    ASSERT_TRUE(sh.at_the_wait(cases::division));
    const pid_t job = sh.job();
    ASSERT_GT(job, 0);
    const std::size_t from = sh.mark();
    kill(job, SIGSTOP);
    ASSERT_TRUE(sh.terminal.read_until("Stopped", in(20s), from));
    ASSERT_TRUE(sh.terminal.read_until("ready> ", in(20s), from));
    if (change) {
        termios changed = sh.terminal.settings();
        change(changed);
        sh.terminal.set_settings(changed);
    }
}

TEST(ConsoleJobs, GivesItsModeBackWhenContinuedInTheBackground) {
    shell sh(dash);
    ASSERT_NO_FATAL_FAILURE(stop_with_sigstop(sh, nullptr));
    kill(sh.job(), SIGCONT);
    EXPECT_TRUE(sh.terminal.wait_for_flags(ICANON | ECHO, 0, in(20s))) << "left in one-key mode";
    EXPECT_TRUE(child::same_settings(sh.settled, sh.terminal.settings()));
    sh.resumes_and_ends_on_a_key(cases::division);
    sh.expect_all_done();
}

// A mode someone set meanwhile (a line editor's, or the wait's own with a
// change made by stty from elsewhere) is left alone from the background,
// and, found at fg, is never taken for the one to go back to.
TEST(ConsoleJobs, LeavesAnotherModeAloneWhenContinuedInTheBackground) {
    const auto no_flow_control_nor_crnl = [](termios& t) { t.c_iflag &= ~tcflag_t(IXON | ICRNL); };
    shell sh(dash);
    ASSERT_NO_FATAL_FAILURE(stop_with_sigstop(sh, no_flow_control_nor_crnl));
    const termios editor = sh.terminal.settings();
    kill(sh.job(), SIGCONT);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(child::same_settings(editor, sh.terminal.settings())) << "changed from the background";
    sh.resumes_and_ends_on_a_key(cases::division);
    termios kept = sh.settled;
    no_flow_control_nor_crnl(kept);
    EXPECT_TRUE(child::same_settings(kept, sh.terminal.settings()))
        << "not the mode found before the stop, with the change kept";
    sh.terminal.set_settings(sh.settled);
    sh.expect_all_done();
}

// Bash puts its own mode back when a job stops, SIGSTOP included; after
// fg the wait sets its one-key mode again, and one key ends it.
TEST(ConsoleJobs, SetsItsModeAgainAfterSigstopAndFg) {
    shell sh;
    ASSERT_TRUE(sh.at_the_wait(cases::multiplication));
    const std::size_t from = sh.mark();
    kill(sh.job(), SIGSTOP);
    sh.sees_it_stop(from);
    sh.resumes_and_ends_on_a_key(cases::multiplication);
    sh.expect_all_done();
}

// With SIGTSTP ignored, Ctrl-Z stops nothing: the wait goes on in its
// one-key mode.
TEST(ConsoleJobs, AnIgnoredCtrlZDoesNotStop) {
    const auto& texts = cases::division;
    shell sh;
    ASSERT_TRUE(sh.at_the_wait(texts, "2/3\n3/4\n", texts.farewell,
                               "sh -c \"trap '' TSTP; exec " + quoted_program(texts) + "\""));
    const std::size_t from = sh.mark();
    sh.terminal.send("\x1a");
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(sh.terminal.wait_for_flags(0, ICANON | ECHO, in(1s))) << "one-key mode lost";
    EXPECT_EQ(sh.terminal.output().find("Stopped", from), std::string::npos) << "stopped";
    sh.ends_on_a_key();
    sh.expect_all_done();
}

// A job stopped at the wait, or waiting from the background, ends on a
// plain kill, and never stops itself again on its way out.
TEST(ConsoleJobs, StoppedOrBackgroundJobsEndOnKill) {
    for (const auto* texts : both) {
        SCOPED_TRACE(texts->program);
        {
            shell sh;
            ASSERT_TRUE(sh.at_the_wait(*texts));
            sh.stop();
            EXPECT_TRUE(sh.ends_on("kill %1", "Terminated"));
            sh.expect_all_done();
        }
        {
            shell sh;
            const console::scratch files;
            ASSERT_TRUE(sh.run(quoted_program(*texts) + " <" + files.input() + " &"));
            ASSERT_TRUE(sh.run("sleep 0.5; jobs", "Stopped"));
            EXPECT_TRUE(sh.ends_on("kill %1", "Terminated"));
            sh.expect_all_done();
        }
    }
}

// Started in the background with its output on screen, the program writes
// everything, stops at the wait as a reader of the terminal from the
// background does, and after fg waits for a key in its one-key mode.
TEST(ConsoleJobs, WaitsForAKeyAfterFg) {
    const auto& texts = cases::division;
    shell sh;
    const console::scratch files;
    const std::size_t from = sh.mark();
    ASSERT_TRUE(sh.run(quoted_program(texts) + " <" + files.input() + " &"));
    ASSERT_TRUE(sh.run("sleep 0.5; jobs", "Stopped"));
    EXPECT_NE(sh.terminal.output().find(on_screen(texts.farewell + "\n"), from), std::string::npos);
    EXPECT_TRUE(child::same_settings(sh.settled, sh.terminal.settings()));
    sh.resumes_and_ends_on_a_key(texts);
    sh.expect_all_done();
}

// Where the result is not on screen, nothing waits: each of these command
// lines ends on its own, with the terminal as the shell had it, and keys
// typed next are the shell's.
TEST(ConsoleJobs, EndsAtOnceWhereNobodySeesTheResult) {
    const auto& mul = cases::multiplication;
    const auto& div = cases::division;
    const console::scratch files;
    const std::string in = " <" + files.input();
    struct {
        std::string line, shows;
    } const lines[] = {
        {"x=$(" + quoted_program(div) + in + "); echo \"got ${#x}\"",
         "got " + std::to_string(console::transcript(div, files.typed).size()) + "\r\n"},
        {quoted_program(mul) + in + " | grep -c =", "\r\n3\r\n"},
        {quoted_program(mul) + in + " >" + files.output() + "; echo \"done $?\"", "done 0\r\n"},
        {quoted_program(div) + in + " >" + files.output() + " & wait $!; echo \"waited $?\"",
         "waited 0\r\n"},
        {quoted_program(mul) + in + " | " + quoted_program(div) + " >" + files.output() +
             "; echo \"both $?\"",
         "both 0\r\n"},
        // A script's asynchronous command does not take the keys typed at
        // the prompt after the script.
        {"sh -c \"" + quoted_program(div) + in + " & sleep 0.3\"; echo typed-1", "typed-1\r\n"},
    };
    shell sh;
    for (const auto& line : lines) {
        SCOPED_TRACE(line.line);
        EXPECT_TRUE(sh.run(line.line, line.shows));
        EXPECT_TRUE(child::same_settings(sh.settled, sh.terminal.settings()));
    }
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(sh.run("echo typed-2", "typed-2\r\n"));
    sh.expect_all_done();
}

// What is typed straight after the key is the shell's, whole: the wait
// takes the key alone, never the keys of a command typed next at a
// person's pace, under bash with its own line editor.
TEST(ConsoleJobs, ACommandTypedRightAfterTheKeyRunsWhole) {
    const std::string command = "echo ok''1\r";
    for (const auto gap : {40ms, 80ms, 120ms}) {
        SCOPED_TRACE(std::to_string(gap.count()) + " ms a key");
        shell sh(bash_with_line_editing);
        ASSERT_TRUE(sh.at_the_wait(cases::multiplication));
        const std::size_t from = sh.mark();
        sh.terminal.send(" ");
        for (const char key : command) {
            std::this_thread::sleep_for(gap);
            sh.terminal.send(std::string(1, key));
        }
        EXPECT_TRUE(sh.terminal.read_until("ok1\r\n", in(10s), from))
            << testing::PrintToString(sh.terminal.output().substr(from));
        EXPECT_EQ(sh.terminal.output().find("not found", from), std::string::npos)
            << testing::PrintToString(sh.terminal.output().substr(from));
    }
}

// In a pipeline only the last program's output is on screen, so only it
// waits: one key, with no Enter, ends the pipeline.
TEST(ConsoleJobs, APipelineWaitsOnceForOneKey) {
    shell sh;
    const console::scratch files;
    sh.terminal.send(quoted_program(cases::multiplication) + " <" + files.input() + " | " +
                     quoted_program(cases::division) + "\n");
    ASSERT_TRUE(sh.terminal.wait_for_flags(0, ICANON | ECHO, in(20s)));
    std::this_thread::sleep_for(300ms);
    sh.ends_on_a_key();
    sh.expect_all_done();
}

}  // namespace
