// The built programs driven through pipes, with no console, as a script
// or a service would run them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "child_process.h"
#include "dialogue_cases.h"
#include "programs.h"

namespace {

using namespace std::chrono_literals;
using child::in;

TEST(Piped, EveryTranscriptByteForByte) {
    for (const auto& c : cases::all()) {
        SCOPED_TRACE(cases::describe(c));
        child::piped program(programs::command(*c.texts));
        const auto end = program.run(c.input, in(20s));
        ASSERT_TRUE(end) << "still running after 20 s";
        EXPECT_TRUE(end->exited);
        EXPECT_EQ(end->exit_status, 0);
        EXPECT_EQ(program.output(), programs::as_written(cases::expected_output(c)));
        EXPECT_EQ(program.errors(), "");
    }
}

// Each prompt reaches the pipe before the program waits for the answer,
// and with nobody to press a key the program ends on its own, its input
// still open.
TEST(Piped, PromptsBeforeEachReadAndEndsWithoutAConsole) {
    for (const auto* texts : {&cases::multiplication, &cases::division}) {
        SCOPED_TRACE(texts->program);
        child::piped program(programs::command(*texts));
        ASSERT_TRUE(program.read_until(programs::as_written(cases::first_prompt), in(20s)));
        program.send("2/3\n");
        ASSERT_TRUE(program.read_until(programs::as_written(cases::second_prompt), in(20s)));
        program.send("3/4\n");
        const auto end = program.wait(in(20s));
        ASSERT_TRUE(end) << "still running after 20 s";
        EXPECT_TRUE(end->exited);
        EXPECT_EQ(end->exit_status, 0);
        EXPECT_TRUE(program.output().ends_with(programs::as_written(texts->farewell)));
    }
}

}  // namespace

namespace {

struct broken_stream {
    const char* what;
    const char* in_path;   // standard input from here, or nullptr
    const char* out_path;  // standard output to here, or nullptr
    bool in_closed, out_closed;
    const char* message;   // what the program must write on standard error
    const char* under_wine;  // the same where Windows gives another reason
};

int open_or_close(const char* path, bool closed, int flags) {
    if (closed) return child::closed;
    return path ? open(path, flags | O_CLOEXEC) : -1;
}

// A stream that fails is a failure the caller sees: one line on standard
// error and status 1. The dialogue itself is as it would be, so a failed
// read still ends with the invalid text. End of input is no failure.
TEST(Piped, ReportsFailedReadsAndWrites) {
    const broken_stream cases_of_failure[] = {
        {"output to a full disk", nullptr, "/dev/full", false, false,
         "write error: No space left on device", nullptr},
        {"output closed", nullptr, nullptr, false, true, "write error: Bad file descriptor", nullptr},
        // Wine gives a directory, and a closed descriptor, an invalid handle.
        {"input a directory", "/", nullptr, false, false, "read error: Is a directory",
         "read error: Invalid argument"},
        {"input closed", nullptr, nullptr, true, false, "read error: Bad file descriptor",
         "read error: Invalid argument"},
    };
    for (const auto* texts : {&cases::multiplication, &cases::division}) {
        for (const auto& c : cases_of_failure) {
            if (programs::under_node() && (c.in_closed || c.out_closed)) continue;
            SCOPED_TRACE(std::string(texts->program) + ", " + c.what);
            const int input = open_or_close(c.in_path, c.in_closed, O_RDONLY);
            const int output = open_or_close(c.out_path, c.out_closed, O_WRONLY);
            child::piped program(programs::command(*texts), {input, output});
            if (input >= 0) close(input);
            if (output >= 0) close(output);
            const auto end = program.run("2/3\n3/4\n", in(20s));
            ASSERT_TRUE(end) << "still running after 20 s";
            EXPECT_TRUE(end->exited);
            EXPECT_EQ(end->exit_status, 1);
            const char* why = programs::windows_build() && c.under_wine ? c.under_wine : c.message;
            EXPECT_EQ(program.errors(),
                      programs::as_written(std::string(texts->program) + ": " + why + "\n"));
            if (c.in_path || c.in_closed) {
                EXPECT_EQ(program.output(), programs::as_written(texts->heading + texts->underline +
                                                                 cases::first_prompt + texts->invalid));
            }
        }
    }
}

// A reader that goes away, whether it was never there or goes after a
// little as head -c 10 does, ends the program by SIGPIPE, as it ends a
// filter. Where there is no SIGPIPE (Windows) or it is ignored (node), the
// failed write is reported as what happened: Windows' C runtime calls it an
// invalid argument, which the message must not repeat.
TEST(Piped, EndsBySigpipeWhenTheReaderIsGone) {
    for (const std::size_t taken : {0u, 10u}) {
        SCOPED_TRACE(testing::Message() << "the reader takes " << taken << " bytes");
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        if (taken == 0) close(ends[0]);
        child::piped program(programs::command(cases::multiplication), {-1, ends[1]});
        close(ends[1]);
        if (taken > 0) {
            char bytes[16];
            for (std::size_t got = 0; got < taken;) {
                pollfd output{ends[0], POLLIN, 0};
                ASSERT_EQ(poll(&output, 1, 30'000), 1) << "nothing written";
                const ssize_t n = read(ends[0], bytes, taken - got);
                ASSERT_GT(n, 0);
                got += std::size_t(n);
            }
            close(ends[0]);
        }
        const auto end = program.run("2/3\n3/4\n", in(30s));
        ASSERT_TRUE(end);
        if (programs::windows_build() || programs::under_node()) {
            EXPECT_TRUE(end->exited);
            EXPECT_EQ(end->exit_status, 1);
            EXPECT_EQ(program.errors(),
                      programs::as_written("fraction-multiplication: write error: Broken pipe\n"));
        } else {
            EXPECT_EQ(end->signal, SIGPIPE);
        }
    }
}

}  // namespace
