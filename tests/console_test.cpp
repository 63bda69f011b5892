// The built programs on a pseudo-terminal that the test owns, where the
// final key wait reads the console: alone, and under an interactive shell
// with job control.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "child_process.h"
#include "dialogue_cases.h"
#include "programs.h"

namespace {

using namespace std::chrono_literals;
using child::in;

// The terminal echoes what is typed and turns "\n" into "\r\n" on output.
std::string on_screen(const std::string& text) { return programs::with_crlf(text); }

const cases::program_texts* const both[] = {&cases::multiplication, &cases::division};

// A program on its own terminal, brought to the final key wait.
struct waiting_program {
    child::on_terminal terminal;
    termios before;
    std::size_t shown_at_wait = 0;

    waiting_program(const cases::program_texts& texts, const std::string& typed,
                    const std::string& last_text, child::streams instead = {},
                    const std::vector<std::string>& command = {})
        : terminal(command.empty() ? programs::command(texts) : command, {}, instead),
          before(terminal.settings()) {
        EXPECT_TRUE(terminal.read_until(on_screen(cases::first_prompt), in(20s)));
        terminal.send(typed);
        EXPECT_TRUE(terminal.read_until(on_screen(last_text), in(20s))) << terminal.output();
        EXPECT_TRUE(terminal.wait_for_flags(0, ICANON | ECHO, in(20s))) << "no one-key mode";
        shown_at_wait = terminal.output().size();
    }

    // Still waiting a while after the wait began.
    bool keeps_waiting() {
        std::this_thread::sleep_for(300ms);
        return terminal.running();
    }

    // One key ends the wait with status 0, unechoed, the terminal as it
    // was and nothing left on it to read.
    void ends_on_a_key() {
        terminal.send("k");
        const auto end = terminal.wait(in(20s));
        ASSERT_TRUE(end) << "one key did not end the wait";
        EXPECT_TRUE(end->exited);
        EXPECT_EQ(end->exit_status, 0);
        EXPECT_EQ(terminal.output().find('k', shown_at_wait), std::string::npos) << "echoed";
        EXPECT_TRUE(child::same_settings(before, terminal.settings()));
        EXPECT_EQ(terminal.unread_input(), 0);
    }
};

struct wait_case {
    const cases::program_texts* texts;
    std::string typed;
    bool rejected;  // ends with the invalid text instead of the farewell
};

// A key typed ahead, even a whole line, is not a fresh key. When the wait
// ends, the shell's prompt gets a line of its own.
TEST(Console, WaitsForOneFreshKeyWithoutEcho) {
    const wait_case wait_cases[] = {
        // The rest of the second line stays in the input buffer.
        {&cases::multiplication, "2/3\n3/4 and more\n", false},
        {&cases::division, "2/3\n3/4\n", false},
        {&cases::multiplication, "2/3\n3/4\n\n", false},
        {&cases::division, "2/3\n3/4\n\n\n", false},
        {&cases::multiplication, "1/0\n\n", true},
        {&cases::division, "1/2\n5/0\n", true},
    };
    for (const auto& c : wait_cases) {
        SCOPED_TRACE(c.texts->program + (" <<< " + c.typed));
        const std::string& last = c.rejected ? c.texts->invalid : c.texts->farewell;
        waiting_program program(*c.texts, c.typed, last);
        ASSERT_TRUE(program.keeps_waiting()) << "did not wait for a key";
        program.ends_on_a_key();
        const std::string line_end = last.ends_with("\n") ? "" : "\n";
        EXPECT_TRUE(program.terminal.output().ends_with(on_screen(last + line_end)))
            << testing::PrintToString(program.terminal.output().substr(program.shown_at_wait));
    }
}

// With the fractions from a file, the wait still reads the terminal, not
// what standard input has left.
TEST(Console, ReadsTheTerminalNotStandardInput) {
    std::FILE* input = std::tmpfile();
    ASSERT_NE(input, nullptr);
    std::fputs("2/3\n3/4\nmore input\n", input);
    std::rewind(input);
    waiting_program program(cases::division, "", cases::division.farewell,
                            {.in = fileno(input)});
    ASSERT_TRUE(program.keeps_waiting()) << "the wait read standard input";
    program.ends_on_a_key();
    std::fclose(input);
}

// A key that sends several bytes is one press, however they are spaced
// within 100 ms, and a paste during the wait is swallowed whole: none of
// it is left for the shell to print or run at its prompt.
TEST(Console, SwallowsAllOfAKeyOrAPaste) {
    std::string paste = "k";
    while (paste.size() < 3000) paste += "echo pasted line " + std::to_string(paste.size()) + "\n";
    struct {
        std::vector<std::string> parts;
        std::chrono::milliseconds pause;
    } const keys[] = {
        {{"\x1b[A"}, 0ms},         // up arrow
        {{"\x1bOP"}, 0ms},         // F1
        {{"\x1b[15~"}, 0ms},       // F5
        {{"\xc3\xa9"}, 0ms},       // é in UTF-8
        {{"\x1b", "[B"}, 2ms},     // down arrow, split
        {{"\x1b", "[A"}, 100ms},   // up arrow over a slow link
        {{paste}, 0ms},
        {{paste.substr(0, 1000), paste.substr(1000)}, 20ms},
    };
    for (const auto* texts : both) {
        for (const auto& key : keys) {
            const std::string shown = testing::PrintToString(key.parts).substr(0, 40);
            SCOPED_TRACE(std::string(texts->program) + " " + shown);
            waiting_program program(*texts, "2/3\n3/4\n", texts->farewell);
            for (const auto& part : key.parts) {
                program.terminal.send(part);
                std::this_thread::sleep_for(key.pause);
            }
            const auto end = program.terminal.wait(in(20s));
            ASSERT_TRUE(end);
            EXPECT_EQ(end->exit_status, 0);
            EXPECT_EQ(program.terminal.unread_input(), 0);
            EXPECT_TRUE(child::same_settings(program.before, program.terminal.settings()));
        }
    }
}

// Every signal whose default action ends the process ends the wait by
// that signal, with the terminal put back first: here no shell is there
// to mend it.
TEST(Console, EndingSignalsRestoreTheTerminal) {
    struct {
        const char* key;  // typed, or nullptr to send the signal directly
        int sig;
    } const ways[] = {
        {"\x03", SIGINT},     {"\x1c", SIGQUIT},     {nullptr, SIGTERM}, {nullptr, SIGHUP},
        {nullptr, SIGUSR1},   {nullptr, SIGUSR2},    {nullptr, SIGALRM}, {nullptr, SIGPIPE},
        {nullptr, SIGVTALRM}, {nullptr, SIGPROF},    {nullptr, SIGXCPU}, {nullptr, SIGABRT},
        {nullptr, SIGSEGV},   {nullptr, SIGRTMIN + 1},
    };
    for (const auto& way : ways) {
        for (const auto* texts : both) {
            SCOPED_TRACE(std::string(texts->program) + " " + strsignal(way.sig));
            waiting_program program(*texts, "2/3\n3/4\n", texts->farewell);
            if (way.key)
                program.terminal.send(way.key);
            else
                kill(program.terminal.pid(), way.sig);
            const auto end = program.terminal.wait(in(20s));
            ASSERT_TRUE(end);
            EXPECT_EQ(end->signal, way.sig);
            EXPECT_TRUE(child::same_settings(program.before, program.terminal.settings()));
        }
    }
}

// With no job-control shell above it, Ctrl-Z cannot stop the program; the
// wait goes on in its one-key mode.
TEST(Console, CtrlZWithNoShellKeepsWaiting) {
    waiting_program program(cases::division, "2/3\n3/4\n", cases::division.farewell);
    program.terminal.send("\x1a");
    ASSERT_TRUE(program.keeps_waiting());
    ASSERT_TRUE(program.terminal.wait_for_flags(0, ICANON | ECHO, in(20s))) << "one-key mode lost";
    program.ends_on_a_key();
}

// nohup and trap '' ignore signals for the programs they start; the wait
// must not catch them anyway.
TEST(Console, IgnoredSignalsStayIgnored) {
    const auto& texts = cases::multiplication;
    waiting_program program(texts, "2/3\n3/4\n", texts.farewell, {},
                            {"/bin/sh", "-c", "trap '' USR1 TERM; exec \"$0\"",
                             programs::command(texts).back()});
    kill(program.terminal.pid(), SIGUSR1);
    kill(program.terminal.pid(), SIGTERM);
    ASSERT_TRUE(program.keeps_waiting()) << "an ignored signal ended the wait";
    program.ends_on_a_key();
}

std::string quoted_program(const cases::program_texts& texts) {
    return "'" + programs::command(texts).back() + "'";
}

// Files for a program's standard input and output, in a folder of their own.
struct scratch {
    const std::string typed = "2/3\n3/4\n";
    std::string folder = programs::setting("TMPDIR", "/tmp") + "/fraction-console-XXXXXX";

    scratch() {
        EXPECT_NE(mkdtemp(folder.data()), nullptr);
        std::ofstream(input()) << typed;
    }
    ~scratch() {
        std::remove(input().c_str());
        std::remove(output().c_str());
        rmdir(folder.c_str());
    }
    std::string input() const { return folder + "/in"; }
    std::string output() const { return folder + "/out"; }
    std::string written() const {
        std::stringstream text;
        text << std::ifstream(output()).rdbuf();
        return text.str();
    }
};

// The whole transcript that the table gives for this input.
std::string transcript(const cases::program_texts& texts, const std::string& typed) {
    for (const auto& c : cases::all())
        if (c.texts == &texts && c.input == typed) return cases::expected_output(c);
    ADD_FAILURE() << "no such case: " << typed;
    return {};
}

// An interactive bash on its own terminal, with job control.
struct shell {
    child::on_terminal terminal{{"/bin/bash", "--norc", "--noprofile", "--noediting", "-i"},
                                {"PS1=ready> ", "HISTFILE=/dev/null"}};
    termios settled{};

    shell() {
        EXPECT_TRUE(terminal.read_until("ready> ", in(20s)));
        settled = terminal.settings();
    }
    ~shell() {
        terminal.send("exit\n");
        terminal.wait(in(20s));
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

    // Started in the foreground and brought to the key wait.
    bool at_the_wait(const cases::program_texts& texts) {
        terminal.send(quoted_program(texts) + "\n");
        if (!terminal.read_until(on_screen(cases::first_prompt), in(20s))) return false;
        terminal.send("2/3\n3/4\n");
        return terminal.read_until(on_screen(texts.farewell), in(20s)) &&
               terminal.wait_for_flags(0, ICANON | ECHO, in(20s));
    }

    // Started in the background, it writes everything, then stops at the
    // wait as a reader of the terminal from the background does.
    bool stopped_in_the_background(const cases::program_texts& texts, const scratch& files) {
        return run(quoted_program(texts) + " <" + files.input() + " >" + files.output() + " &") &&
               run("sleep 0.5; jobs", "Stopped");
    }

    void stop() {
        const std::size_t from = mark();
        terminal.send("\x1a");
        EXPECT_TRUE(terminal.read_until("Stopped", in(20s), from)) << terminal.output();
        EXPECT_TRUE(terminal.read_until("ready> ", in(20s), from));
        EXPECT_TRUE(terminal.wait_for_flags(ICANON | ECHO, 0, in(20s))) << "left in one-key mode";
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
        EXPECT_EQ(terminal.output().find("Stopped", from), std::string::npos) << terminal.output().substr(from);
        EXPECT_TRUE(child::same_settings(settled, terminal.settings()));
    }
};

// Ctrl-Z gives the shell its terminal back as it was, fg resumes the wait
// in its one-key mode, as often as the user likes; one key, with no Enter,
// then ends it with status 0.
TEST(Console, SuspendsAndResumesUnderAShell) {
    for (const auto* texts : both) {
        SCOPED_TRACE(texts->program);
        shell bash;
        ASSERT_TRUE(bash.at_the_wait(*texts));
        for (int round = 0; round < 2; ++round) {
            bash.stop();
            bash.terminal.send("fg\n");
            ASSERT_TRUE(bash.terminal.wait_for_flags(0, ICANON | ECHO, in(20s)))
                << "not back in one-key mode";
        }
        const std::size_t before_key = bash.mark();
        bash.terminal.send("k");
        ASSERT_TRUE(bash.terminal.read_until("ready> ", in(20s), before_key));
        EXPECT_TRUE(bash.run("echo \"status=$?\"", "status=0\r\n"));
        bash.expect_all_done();
    }
}

// A job stopped at the wait, or waiting from the background, ends on a
// plain kill, and never stops itself again on its way out.
TEST(Console, StoppedOrBackgroundJobsEndOnKill) {
    for (const auto* texts : both) {
        SCOPED_TRACE(texts->program);
        {
            shell bash;
            ASSERT_TRUE(bash.at_the_wait(*texts));
            bash.stop();
            EXPECT_TRUE(bash.ends_on("kill %1", "Terminated"));
            bash.expect_all_done();
        }
        {
            shell bash;
            scratch files;
            ASSERT_TRUE(bash.stopped_in_the_background(*texts, files));
            EXPECT_TRUE(bash.ends_on("kill %1", "Terminated"));
            bash.expect_all_done();
            EXPECT_EQ(files.written(), transcript(*texts, files.typed));
        }
    }
}

// Started in the background, the program waits for fg, and then for a key
// in its one-key mode.
TEST(Console, WaitsForAKeyAfterFg) {
    const auto& texts = cases::division;
    shell bash;
    scratch files;
    ASSERT_TRUE(bash.stopped_in_the_background(texts, files));
    EXPECT_TRUE(child::same_settings(bash.settled, bash.terminal.settings()));
    bash.terminal.send("fg\n");
    ASSERT_TRUE(bash.terminal.wait_for_flags(0, ICANON | ECHO, in(20s))) << "no one-key mode";
    const std::size_t before_key = bash.mark();
    bash.terminal.send("k");
    ASSERT_TRUE(bash.terminal.read_until("ready> ", in(20s), before_key));
    EXPECT_TRUE(bash.run("echo \"status=$?\"", "status=0\r\n"));
    bash.expect_all_done();
    EXPECT_EQ(files.written(), transcript(texts, files.typed));
}

// Both programs wait on one terminal at once: each puts back only the mode
// it set, so the terminal ends as it was before the pipeline.
TEST(Console, APipelineLeavesTheTerminalAsItWas) {
    shell bash;
    scratch files;
    bash.terminal.send(quoted_program(cases::multiplication) + " <" + files.input() + " | " +
                       quoted_program(cases::division) + " >" + files.output() + "\n");
    ASSERT_TRUE(bash.terminal.wait_for_flags(0, ICANON | ECHO, in(20s)));
    std::this_thread::sleep_for(300ms);  // both at their wait
    const std::size_t before_keys = bash.mark();
    // Whichever reads the first key may put the terminal back; then the
    // other needs a whole line.
    bash.terminal.send("k");
    std::this_thread::sleep_for(500ms);
    bash.terminal.send("k\r");
    ASSERT_TRUE(bash.terminal.read_until("ready> ", in(20s), before_keys)) << bash.terminal.output();
    bash.expect_all_done();
}

}  // namespace
