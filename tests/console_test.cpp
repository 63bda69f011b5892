// The built programs on a pseudo-terminal that the test owns, where the
// final key wait reads the console.

#include <gtest/gtest.h>
#include <signal.h>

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

// A program on its own terminal, brought to the final key wait.
struct waiting_program {
    child::on_terminal terminal;
    termios before;
    std::size_t shown_at_wait = 0;

    waiting_program(const cases::program_texts& texts, const std::string& input,
                    const std::string& last_text)
        : terminal(programs::command(texts)), before(terminal.settings()) {
        EXPECT_TRUE(terminal.read_until(on_screen(cases::first_prompt), in(20s)));
        terminal.send(input);
        EXPECT_TRUE(terminal.read_until(on_screen(last_text), in(20s))) << terminal.output();
        EXPECT_TRUE(terminal.wait_for_flags(0, ICANON | ECHO, in(20s))) << "no one-key mode";
        shown_at_wait = terminal.output().size();
    }
};

struct wait_case {
    const cases::program_texts* texts;
    std::string input;
    bool rejected;  // ends with the invalid text instead of the farewell
};

const wait_case wait_cases[] = {
    // The rest of the second line stays in the input buffer.
    {&cases::multiplication, "2/3\n3/4 and more\n", false},
    {&cases::division, "2/3\n3/4\n", false},
    {&cases::multiplication, "1/0\n", true},
    {&cases::division, "1/2\n5/0\n", true},
};

TEST(Console, WaitsForOneFreshKeyWithoutEcho) {
    for (const auto& c : wait_cases) {
        SCOPED_TRACE(c.texts->program + (" <<< " + c.input));
        waiting_program program(*c.texts, c.input,
                                c.rejected ? c.texts->invalid : c.texts->farewell);
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(program.terminal.running()) << "did not wait for a key";

        program.terminal.send("k");
        const auto end = program.terminal.wait(in(20s));
        ASSERT_TRUE(end) << "one key did not end the wait";
        EXPECT_TRUE(end->exited);
        EXPECT_EQ(end->exit_status, 0);
        EXPECT_EQ(program.terminal.output().find('k', program.shown_at_wait), std::string::npos)
            << "the key was echoed";
        EXPECT_TRUE(child::same_settings(program.before, program.terminal.settings()));
    }
}

// A key that sends several bytes is one press, and none of its bytes is
// left for the shell to print at its prompt.
TEST(Console, SwallowsAllOfAMultiByteKey) {
    const std::vector<std::vector<std::string>> keys{
        {"\x1b[A"},          // up arrow
        {"\x1bOP"},          // F1
        {"\x1b[15~"},        // F5
        {"\xc3\xa9"},        // é in UTF-8
        {"\x1b", "[B"},      // down arrow, split across two writes
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(testing::PrintToString(key));
        waiting_program program(cases::multiplication, "2/3\n3/4\n", cases::multiplication.farewell);
        for (const auto& part : key) {
            program.terminal.send(part);
            std::this_thread::sleep_for(2ms);
        }
        const auto end = program.terminal.wait(in(20s));
        ASSERT_TRUE(end);
        EXPECT_EQ(end->exit_status, 0);
        EXPECT_EQ(program.terminal.unread_input(), 0);
    }
}

// A signal during the wait ends the program by that signal, as the shell
// expects, and only after the terminal is back as it was.
TEST(Console, SignalsEndTheWaitWithTheTerminalRestored) {
    struct {
        const char* key;  // typed, or nullptr to send the signal directly
        int sig;
    } const ways[] = {{"\x03", SIGINT}, {"\x1c", SIGQUIT}, {nullptr, SIGTERM}, {nullptr, SIGHUP}};
    for (const auto& way : ways) {
        for (const auto* texts : {&cases::multiplication, &cases::division}) {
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

// Under a job-control shell: Ctrl-Z stops the program with the terminal
// given back, fg resumes the wait in its one-key mode, and one key, with
// no Enter, ends it with status 0.
TEST(Console, SuspendsAndResumesUnderAShell) {
    for (const auto* texts : {&cases::multiplication, &cases::division}) {
        SCOPED_TRACE(texts->program);
        child::on_terminal shell({"/bin/bash", "--norc", "--noprofile", "--noediting", "-i"},
                                 {"PS1=ready> ", "HISTFILE=/dev/null"});
        ASSERT_TRUE(shell.read_until("ready> ", in(20s)));
        shell.send("'" + programs::command(*texts).back() + "'\n");
        ASSERT_TRUE(shell.read_until(on_screen(cases::first_prompt), in(20s)));
        shell.send("2/3\n3/4\n");
        ASSERT_TRUE(shell.read_until(on_screen(texts->farewell), in(20s)));
        ASSERT_TRUE(shell.wait_for_flags(0, ICANON | ECHO, in(20s)));

        const std::size_t before_stop = shell.output().size();
        shell.send("\x1a");
        ASSERT_TRUE(shell.read_until("Stopped", in(20s), before_stop)) << shell.output();
        ASSERT_TRUE(shell.read_until("ready> ", in(20s), before_stop));
        EXPECT_TRUE(shell.wait_for_flags(ICANON | ECHO, 0, in(20s)));

        shell.send("fg\n");
        ASSERT_TRUE(shell.wait_for_flags(0, ICANON | ECHO, in(20s))) << "not back in one-key mode";
        const std::size_t before_key = shell.output().size();
        shell.send("k");
        ASSERT_TRUE(shell.read_until("ready> ", in(20s), before_key));
        shell.send("echo \"status=$?\"\n");
        EXPECT_TRUE(shell.read_until("status=0", in(20s), before_key)) << shell.output();
        shell.send("exit\n");
        EXPECT_TRUE(shell.wait(in(20s)));
    }
}

}  // namespace
