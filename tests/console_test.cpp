// The built programs on a pseudo-terminal that the test owns, where the
// final key wait reads the console, with no shell to mend the terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>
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

// What the terminal shows of the last text once the wait is over: the
// program ends an open last line, so the next text starts a line of its own.
std::string shown_with_its_line_ended(const std::string& last) {
    return on_screen(last.ends_with("\n") ? last : last + "\n");
}

// A program on its own terminal, brought to the final key wait.
struct waiting_program {
    child::on_terminal terminal;
    termios before;
    std::size_t shown_at_wait = 0;

    // starting_in changes the terminal's settings before the program looks
    // at them, as a shell's stty before it would.
    waiting_program(const cases::program_texts& texts, const std::string& typed,
                    const std::string& last_text, child::streams instead = {},
                    const std::vector<std::string>& command = {},
                    void (*starting_in)(termios&) = nullptr)
        : terminal(command.empty() ? programs::command(texts) : command, {}, instead),
          before(terminal.settings()) {
        if (starting_in) {
            starting_in(before);
            terminal.set_settings(before);
        }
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
    void ends_on_a_key(int status = 0) {
        terminal.send("k");
        const auto end = terminal.wait(in(20s));
        ASSERT_TRUE(end) << "one key did not end the wait";
        EXPECT_TRUE(end->exited);
        EXPECT_EQ(end->exit_status, status);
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
        EXPECT_TRUE(program.terminal.output().ends_with(shown_with_its_line_ended(last)))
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

// Output to a file or a pipe has nobody reading it on screen: the program
// ends as soon as it is written, with the terminal untouched.
TEST(Console, DoesNotWaitWhenOutputIsNotTheTerminal) {
    struct {
        const cases::program_texts* texts;
        std::string typed;
        bool to_a_pipe;
    } const runs[] = {
        {&cases::multiplication, "2/3\n3/4\n", false},
        {&cases::division, "1/0\n", false},
        {&cases::division, "2/3\n3/4\n", true},
        {&cases::multiplication, "1/2\n1/0\n", true},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(run.texts->program) + (run.to_a_pipe ? " | " : " > ") + run.typed);
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        int pipe_ends[2];
        ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
        const int out = run.to_a_pipe ? pipe_ends[1] : fileno(file);
        child::on_terminal program(programs::command(*run.texts), {}, {.out = out});
        close(pipe_ends[1]);
        const termios before = program.settings();
        program.send(run.typed);
        const auto end = program.wait(in(20s));
        ASSERT_TRUE(end) << "waited for a key";
        EXPECT_TRUE(end->exited);
        EXPECT_EQ(end->exit_status, 0);
        EXPECT_TRUE(child::same_settings(before, program.settings()));
        std::string written;
        char bytes[4096];
        for (ssize_t got; (got = run.to_a_pipe ? read(pipe_ends[0], bytes, sizeof bytes)
                                               : pread(fileno(file), bytes, sizeof bytes,
                                                       off_t(written.size()))) > 0;)
            written.append(bytes, std::size_t(got));
        EXPECT_EQ(written, console::transcript(*run.texts, run.typed));
        close(pipe_ends[0]);
        std::fclose(file);
    }
}

// A shell without job control starts an asynchronous command with SIGINT
// and SIGQUIT ignored, in the foreground of the terminal: its keys are not
// the program's, so it does not wait. Either signal ignored alone (nohup,
// trap) changes nothing, and neither does a program that is not its
// process group's leader.
TEST(Console, WaitsOnlyWhereTheKeysAreItsOwn) {
    struct {
        const char* shell;
        const char* script;  // runs the program with the fractions from $in
        bool waits;
    } const runs[] = {
        {"/bin/sh", "\"$@\" < \"$in\" & wait", false},
        {"/bin/bash", "\"$@\" < \"$in\" & wait", false},
        {"/bin/sh", "trap '' INT QUIT; exec \"$@\" < \"$in\"", false},
        {"/bin/sh", "trap '' INT; exec \"$@\" < \"$in\"", true},
        {"/bin/sh", "trap '' QUIT; exec \"$@\" < \"$in\"", true},
        {"/bin/sh", "\"$@\" < \"$in\"; :", true},
    };
    const auto& texts = cases::division;
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(run.shell) + " -c '" + run.script + "'");
        const console::scratch files;
        std::vector<std::string> command{run.shell, "-c", std::string("in=$0; ") + run.script,
                                         files.input()};
        for (const auto& word : programs::command(texts)) command.push_back(word);
        if (run.waits) {
            waiting_program program(texts, "", texts.farewell, {}, command);
            ASSERT_TRUE(program.keeps_waiting()) << "did not wait for a key";
            program.ends_on_a_key();
            continue;
        }
        child::on_terminal program(command);
        const termios before = program.settings();
        const auto end = program.wait(in(20s));
        ASSERT_TRUE(end) << "waited for a key";
        EXPECT_TRUE(end->exited);
        EXPECT_EQ(end->exit_status, 0);
        EXPECT_TRUE(child::same_settings(before, program.settings()));
        EXPECT_TRUE(program.output().ends_with(shown_with_its_line_ended(texts.farewell)));
    }
}

// A key that sends several bytes is one press, however they are spaced
// within 200 ms once its second byte is there (a lone Esc's next byte
// within 20 ms), and a paste that ends the wait is swallowed whole, as it
// comes in a burst: none of it is left for the shell to print or run at
// its prompt.
TEST(Console, SwallowsAllOfAKeyOrAPaste) {
    std::string paste = "k";
    while (paste.size() < 4096) paste += "echo pasted line " + std::to_string(paste.size()) + "\n";
    paste.resize(4096);
    struct {
        std::vector<std::string> parts;
        std::chrono::milliseconds pause;
    } const keys[] = {
        {{"\x1b[A"}, 0ms},         // up arrow
        {{"\x1bOP"}, 0ms},         // F1
        {{"\x1b[15~"}, 0ms},       // F5
        {{"\xc3\xa9"}, 0ms},       // é in UTF-8
        {{"\x1bx"}, 0ms},          // Alt+x
        {{"\x1b", "[B"}, 2ms},     // down arrow, split
        {{"\x1b[", "A"}, 170ms},   // up arrow over a slow link
        {{"\x1b[15", "~"}, 170ms}, // F5, its final byte late
        {{"\x1bO", "P"}, 170ms},   // F1, after SS3
        {{"\xc3", "\xa9"}, 170ms}, // é, its second byte late
        {{paste}, 0ms},
        // A paste that a slow link brings in two parts, a few ms apart.
        {{paste.substr(0, 1000), paste.substr(1000)}, 4ms},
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

// The program is gone soon after the key: a line typed well after it is
// the shell's, and neither a held key's repeats nor an endless stream
// keep the program past a second.
TEST(Console, EndsSoonAfterTheKey) {
    const auto& texts = cases::multiplication;
    {
        waiting_program program(texts, "2/3\n3/4\n", texts.farewell);
        program.terminal.send("k");
        std::this_thread::sleep_for(700ms);
        const std::string later = "echo typed later\n";
        program.terminal.send(later);
        ASSERT_TRUE(program.terminal.wait(in(20s)));
        // The terminal takes in what is typed a moment after it is sent.
        for (const auto settled = in(2s); child::clock::now() < settled;) {
            if (program.terminal.unread_input() == int(later.size())) break;
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(program.terminal.unread_input(), int(later.size())) << "a later line was swallowed";
    }
    // After the key, the same byte again and again for 3 s, or until the
    // program ends. A held key repeats every 30 ms or so, and its repeats
    // are the shell's; a stream with no pause (a mouse-reporting terminal,
    // a fast auto-repeat) is a burst, swallowed for a second and no longer.
    struct {
        const char* what;
        std::chrono::milliseconds pace, at_least, under;
    } const streams[] = {
        {"a held key", 30ms, 0ms, 2500ms},
        {"a byte every 5 ms", 5ms, 900ms, 2000ms},
    };
    for (const auto& stream : streams) {
        SCOPED_TRACE(stream.what);
        waiting_program program(texts, "2/3\n3/4\n", texts.farewell);
        program.terminal.send("k");
        const auto key = child::clock::now();
        while (program.terminal.running() && child::clock::now() < key + 3s) {
            std::this_thread::sleep_for(stream.pace);
            program.terminal.send("k");
        }
        const auto kept_for = child::clock::now() - key;
        ASSERT_TRUE(program.terminal.wait(in(20s)));
        EXPECT_GE(kept_for, stream.at_least) << "the burst was not swallowed";
        EXPECT_LT(kept_for, stream.under) << "the stream kept the program";
    }
}

// What is typed after the key reaches the shell exactly, whatever came
// before it: a lone Esc as the key, a paste in pieces, or output held by
// Ctrl-S while the wait puts the terminal back (the last line is left
// open, so that ending it has to wait for Ctrl-Q).
TEST(Console, WhatIsTypedAfterTheKeyIsTheShells) {
    struct part {
        std::string bytes;
        std::chrono::milliseconds then;  // the pause after it
    };
    // Typed at 40 ms a key, a fast typist's pace.
    const auto typed = [](const std::string& text) {
        std::vector<part> keys;
        for (const char c : text) keys.push_back({std::string(1, c), 40ms});
        return keys;
    };
    const auto with = [](std::vector<part> first, const std::vector<part>& then) {
        first.insert(first.end(), then.begin(), then.end());
        return first;
    };
    struct {
        const char* what;
        std::vector<part> parts;
        std::string shell_gets;
    } const runs[] = {
        {"Esc, then a command", with({{"\x1b", 40ms}}, typed("echo hello world\n")),
         "echo hello world\n"},
        {"a paste in three pieces 5 ms apart, then ok",
         with({{"x", 5ms}, {"yz", 5ms}, {"w", 100ms}}, typed("ok\n")), "ok\n"},
        {"Ctrl-S, a key, ls, Ctrl-Q",
         with(with({{"\x13", 50ms}, {"k", 100ms}}, typed("ls\n")), {{"\x11", 0ms}}), "ls\n"},
    };
    const auto& texts = cases::multiplication;
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        waiting_program program(texts, "1/0\n", texts.invalid);
        for (const auto& p : run.parts) {
            program.terminal.send(p.bytes);
            std::this_thread::sleep_for(p.then);
        }
        const auto end = program.terminal.wait(in(20s));
        ASSERT_TRUE(end);
        EXPECT_EQ(end->exit_status, 0);
        EXPECT_EQ(program.terminal.take_unread(run.shell_gets.size(), in(2s)), run.shell_gets);
        EXPECT_TRUE(child::same_settings(program.before, program.terminal.settings()));
    }
}

// A signal that ends the wait: typed, or sent directly.
struct ending_signal {
    const char* key;  // typed, or nullptr to send the signal directly
    int sig;
};

// Each signal ends the wait by that signal, with the last line ended and
// the terminal put back first: here no shell is there to mend it.
void ends_by_each(std::initializer_list<ending_signal> ways) {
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
            EXPECT_TRUE(program.terminal.output().ends_with(shown_with_its_line_ended(texts->farewell)));
        }
    }
}

// Every signal whose default action ends the process. Those that dump
// core, and the highest real-time signal, have tests of their own: an
// emulator treats them apart (cmake/presets/linux.json says how).
TEST(Console, EndingSignalsRestoreTheTerminal) {
    ends_by_each({
        {"\x03", SIGINT},     {nullptr, SIGTERM},   {nullptr, SIGHUP},       {nullptr, SIGUSR1},
        {nullptr, SIGUSR2},   {nullptr, SIGALRM},   {nullptr, SIGPIPE},      {nullptr, SIGVTALRM},
        {nullptr, SIGPROF},   {nullptr, SIGXCPU},   {nullptr, SIGRTMIN},     {nullptr, SIGRTMIN + 1},
        {nullptr, SIGSYS},    {nullptr, SIGXFSZ},
#ifdef SIGPOLL
        {nullptr, SIGPOLL},
#endif
#ifdef SIGPWR
        {nullptr, SIGPWR},
#endif
#ifdef SIGSTKFLT
        {nullptr, SIGSTKFLT},
#endif
    });
}

TEST(Console, SignalsThatDumpCoreRestoreTheTerminal) {
    ends_by_each({{"\x1c", SIGQUIT},
                  {nullptr, SIGABRT},
                  {nullptr, SIGSEGV},
                  {nullptr, SIGTRAP},
                  {nullptr, SIGBUS},
                  {nullptr, SIGFPE},
                  {nullptr, SIGILL}});
}

TEST(Console, TheHighestRealTimeSignalRestoresTheTerminal) {
    ends_by_each({{nullptr, SIGRTMAX}});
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
                            {"/bin/sh", "-c",
                             "trap '' USR1 TERM; exec " + console::quoted_program(texts)});
    kill(program.terminal.pid(), SIGUSR1);
    kill(program.terminal.pid(), SIGTERM);
    ASSERT_TRUE(program.keeps_waiting()) << "an ignored signal ended the wait";
    program.ends_on_a_key();
}

// Someone else changes the terminal during the wait (stty from another
// terminal, another program): each of the four settings the wait changes
// goes back to its value as found only if it is still as the wait set it,
// and whatever else was changed stays; a SIGCONT in between changes
// nothing of this. The run starts in min 5 time 3 (harmless with
// canonical input), so that VMIN and VTIME as found differ from the
// wait's own.
TEST(Console, PutsBackEachSettingOnItsOwn) {
    using change = void (*)(termios&);
    struct {
        const char* what;
        change made;        // by someone else, during the wait
        bool continued;     // a SIGCONT after the change
        const char* keys;   // what ends the wait after the change
        change kept;        // what of it the terminal keeps at the end
    } const runs[] = {
        {"nothing", [](termios&) {}, false, "k", [](termios&) {}},
        {"icanon", [](termios& t) { t.c_lflag |= ICANON; }, false, "k\r", [](termios&) {}},
        {"echo", [](termios& t) { t.c_lflag |= ECHO; }, false, "k", [](termios&) {}},
        {"min 0", [](termios& t) { t.c_cc[VMIN] = 0; }, false, "k",
         [](termios& t) { t.c_cc[VMIN] = 0; }},
        {"time 2", [](termios& t) { t.c_cc[VTIME] = 2; }, false, "k",
         [](termios& t) { t.c_cc[VTIME] = 2; }},
        {"min 0 time 5", [](termios& t) { t.c_cc[VMIN] = 0; t.c_cc[VTIME] = 5; }, false, "k",
         [](termios& t) { t.c_cc[VMIN] = 0; t.c_cc[VTIME] = 5; }},
        {"-ixon", [](termios& t) { t.c_iflag &= ~tcflag_t(IXON); }, false, "k",
         [](termios& t) { t.c_iflag &= ~tcflag_t(IXON); }},
        {"-ixon, then SIGCONT", [](termios& t) { t.c_iflag &= ~tcflag_t(IXON); }, true, "k",
         [](termios& t) { t.c_iflag &= ~tcflag_t(IXON); }},
        {"erase ^H, then SIGCONT", [](termios& t) { t.c_cc[VERASE] = '\b'; }, true, "k",
         [](termios& t) { t.c_cc[VERASE] = '\b'; }},
        {"min 0, then SIGCONT", [](termios& t) { t.c_cc[VMIN] = 0; }, true, "k",
         [](termios& t) { t.c_cc[VMIN] = 0; }},
        {"a line editor's echo -ixon, then SIGCONT",
         [](termios& t) { t.c_lflag |= ECHO; t.c_iflag &= ~tcflag_t(IXON); }, true, "k",
         [](termios& t) { t.c_iflag &= ~tcflag_t(IXON); }},
    };
    const auto& texts = cases::division;
    const auto min_5_time_3 = [](termios& t) {
        t.c_cc[VMIN] = 5;
        t.c_cc[VTIME] = 3;
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        waiting_program program(texts, "2/3\n3/4\n", texts.farewell, {}, {}, min_5_time_3);
        // The wait reads its mode back just after setting it, to know
        // which of its changes the driver made: a change of ours before
        // that reading would count as the wait's own.
        std::this_thread::sleep_for(100ms);
        termios changed = program.terminal.settings();
        run.made(changed);
        program.terminal.set_settings(changed);
        if (run.continued) kill(program.terminal.pid(), SIGCONT);
        std::this_thread::sleep_for(100ms);
        program.terminal.send(run.keys);
        const auto end = program.terminal.wait(in(20s));
        ASSERT_TRUE(end);
        EXPECT_EQ(end->exit_status, 0);
        termios expected = program.before;
        run.kept(expected);
        const termios after = program.terminal.settings();
        EXPECT_TRUE(child::same_settings(expected, after))
            << "icanon " << bool(after.c_lflag & ICANON) << ", echo " << bool(after.c_lflag & ECHO)
            << ", min " << int(after.c_cc[VMIN]) << ", time " << int(after.c_cc[VTIME]);
    }
}

// A resize of the terminal's window sends SIGWINCH, which is no reason to
// end: the wait goes on in its one-key mode, and one key ends it.
TEST(Console, KeepsWaitingThroughAResize) {
    waiting_program program(cases::multiplication, "2/3\n3/4\n", cases::multiplication.farewell);
    program.terminal.resize(40, 100);
    program.terminal.resize(24, 80);
    ASSERT_TRUE(program.keeps_waiting()) << "a resize ended the wait";
    ASSERT_TRUE(program.terminal.wait_for_flags(0, ICANON | ECHO, in(1s))) << "one-key mode lost";
    program.ends_on_a_key();
}

// Output on another terminal than the controlling one (prog > /dev/pts/B
// started from A): the result is on B, where the keys do not come from,
// so the program does not wait, and leaves its own terminal untouched.
TEST(Console, DoesNotWaitWithOutputOnAnotherTerminal) {
    int other_controller, other;
    ASSERT_EQ(openpty(&other_controller, &other, nullptr, nullptr, nullptr), 0);
    for (const auto* texts : both) {
        SCOPED_TRACE(texts->program);
        child::on_terminal program(programs::command(*texts), {}, {.out = other});
        const termios before = program.settings();
        program.send("2/3\n3/4\n");
        const auto end = program.wait(in(20s));
        ASSERT_TRUE(end) << "waited for a key";
        EXPECT_EQ(end->exit_status, 0);
        EXPECT_TRUE(child::same_settings(before, program.settings()));
        const std::string expected = on_screen(console::transcript(*texts, "2/3\n3/4\n"));
        std::string shown;
        char bytes[4096];
        for (pollfd ready{other_controller, POLLIN, 0};
             shown.size() < expected.size() && poll(&ready, 1, 2000) > 0;) {
            const ssize_t got = read(other_controller, bytes, sizeof bytes);
            if (got <= 0) break;
            shown.append(bytes, std::size_t(got));
        }
        EXPECT_EQ(shown, expected);
    }
    // Nor on a terminal's controlling side, whose foreground the kernel
    // reports for the terminal on the other side: what is written there is
    // that terminal's input, on no screen.
    for (const auto* texts : both) {
        SCOPED_TRACE(std::string(texts->program) + " > the controlling side");
        child::on_terminal program(programs::command(*texts), {}, {.out = other_controller});
        const termios before = program.settings();
        program.send("2/3\n3/4\n");
        const auto end = program.wait(in(20s));
        ASSERT_TRUE(end) << "waited for a key";
        EXPECT_EQ(end->exit_status, 0);
        EXPECT_TRUE(child::same_settings(before, program.settings()));
        tcflush(other, TCIFLUSH);
    }
    close(other);
    close(other_controller);
}

// A read error while the program still waits for the key. With standard
// error on screen, the message is there, on a line of its own, before the
// key: someone at the console sees it. With standard error in a file, the
// last line stays open through the wait, which ends it once.
TEST(Console, ReportsAReadErrorAndEndsTheLineOnce) {
    struct {
        const char* what;
        bool errors_on_screen;
        const char* after_the_key;  // what the screen shows once the key is pressed
    } const runs[] = {
        {"standard error on screen", true, ""},
        {"standard error in a file", false, "\r\n"},
    };
    for (const auto& run : runs) {
        for (const auto* texts : both) {
            SCOPED_TRACE(std::string(texts->program) + ", " + run.what);
            const int directory = open("/", O_RDONLY | O_CLOEXEC);
            ASSERT_GE(directory, 0);
            std::FILE* errors = std::tmpfile();
            ASSERT_NE(errors, nullptr);
            child::on_terminal program(programs::command(*texts), {},
                                       {.in = directory,
                                        .err = run.errors_on_screen ? -1 : fileno(errors)});
            close(directory);
            const std::string message =
                std::string(texts->program) + ": read error: Is a directory\n";
            const std::string shown_at_wait =
                on_screen(run.errors_on_screen ? texts->invalid + "\n" + message : texts->invalid);
            ASSERT_TRUE(program.read_until(shown_at_wait, in(20s))) << program.output();
            ASSERT_TRUE(program.wait_for_flags(0, ICANON | ECHO, in(20s))) << "no one-key mode";
            std::this_thread::sleep_for(300ms);
            ASSERT_TRUE(program.running()) << "did not wait for a key";
            EXPECT_TRUE(program.output().ends_with(shown_at_wait))
                << testing::PrintToString(program.output());
            const std::size_t before_key = program.output().size();
            program.send("k");
            const auto end = program.wait(in(20s));
            ASSERT_TRUE(end);
            EXPECT_EQ(end->exit_status, 1);
            EXPECT_EQ(program.output().substr(before_key), run.after_the_key);
            char written[256] = {};
            EXPECT_GE(pread(fileno(errors), written, sizeof written - 1, 0), 0);
            EXPECT_EQ(std::string(written), run.errors_on_screen ? "" : message);
            std::fclose(errors);
        }
    }
}

}  // namespace
