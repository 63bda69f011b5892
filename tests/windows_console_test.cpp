// The Windows programs under wine on a pseudo-terminal, which wine turns
// into a console, with standard output on it or to a file: the key wait
// is the platform's own console read.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <thread>

#include "child_process.h"
#include "dialogue_cases.h"
#include "programs.h"

namespace {

using namespace std::chrono_literals;
using child::in;

std::string contents(std::FILE* file) {
    std::string text;
    char bytes[4096];
    for (off_t at = 0;;) {
        const ssize_t got = pread(fileno(file), bytes, sizeof bytes, at);
        if (got <= 0) return text;
        text.append(bytes, std::size_t(got));
        at += got;
    }
}

// With its output to a file or a pipe, nobody reads the result on
// screen: the program ends as soon as it has written it, without a key.
TEST(WindowsConsole, DoesNotWaitWithOutputToAFileOrAPipe) {
    struct {
        const cases::program_texts* texts;
        const char* typed;  // Enter is a carriage return on a raw terminal
        bool rejected;
        bool to_a_pipe;
    } const runs[] = {
        {&cases::multiplication, "2/3\r3/4\r", false, false},
        {&cases::division, "1/0\r", true, false},
        {&cases::division, "2/3\r3/4\r", false, true},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(run.texts->program) + (run.to_a_pipe ? " | " : " > "));
        std::FILE* output = std::tmpfile();
        ASSERT_NE(output, nullptr);
        int pipe_ends[2];
        ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
        child::on_terminal program(programs::command(*run.texts), {},
                                   {.out = run.to_a_pipe ? pipe_ends[1] : fileno(output)});
        close(pipe_ends[1]);
        // Wine's console switches the terminal to raw mode itself; what is
        // typed before that is lost.
        ASSERT_TRUE(program.wait_for_flags(0, ICANON, in(30s)));
        program.send(run.typed);
        const auto end = program.wait(in(30s));
        ASSERT_TRUE(end) << "waited for a key";
        EXPECT_TRUE(end->exited);
        EXPECT_EQ(end->exit_status, 0);
        std::string written = contents(output);
        char bytes[4096];
        for (ssize_t got; run.to_a_pipe && (got = read(pipe_ends[0], bytes, sizeof bytes)) > 0;)
            written.append(bytes, std::size_t(got));
        const auto& last = run.rejected ? run.texts->invalid : run.texts->farewell;
        EXPECT_TRUE(written.ends_with(programs::as_written(last))) << written;
        close(pipe_ends[0]);
        std::fclose(output);
    }
}

// What wine's console shows on the terminal, without its escape sequences
// (it draws character by character, moving and hiding the cursor between).
std::string visible(const std::string& drawn) {
    std::string shown;
    for (std::size_t at = 0; at < drawn.size(); ++at) {
        if (drawn[at] != '\x1b') {
            shown += drawn[at];
            continue;
        }
        if (at + 1 < drawn.size() && drawn[at + 1] == '[') ++at;
        while (at + 1 < drawn.size() && !std::isalpha(static_cast<unsigned char>(drawn[at + 1]))) ++at;
        ++at;  // the final letter
    }
    return shown;
}

bool screen_shows(child::on_terminal& program, const std::string& text,
                  child::clock::time_point deadline) {
    while (visible(program.output()).find(text) == std::string::npos) {
        if (child::clock::now() >= deadline) return false;
        program.read_until("\x1b", in(50ms), program.output().size());
    }
    return true;
}

// With the console as its output, keys typed ahead, a whole empty line
// among them, do not end the wait; one fresh key does, unechoed, and the
// program ends its last line, so that the prompt after it starts a line
// of its own.
TEST(WindowsConsole, WaitsForOneKeyWithOutputOnTheConsole) {
    struct {
        const cases::program_texts* texts;
        const char* typed;
        const char* last_shown;  // the end of the last text, as drawn
    } const runs[] = {
        {&cases::division, "2/3\r3/4\r", "<--------------------<"},
        {&cases::multiplication, "2/3\r3/4\r\r", "<--------------------<"},
        {&cases::division, "1/0\r\r", "!"},  // wine draws a space as a cursor move
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(run.texts->program) + " " + testing::PrintToString(run.typed));
        child::on_terminal program(programs::command(*run.texts));
        ASSERT_TRUE(program.wait_for_flags(0, ICANON, in(30s)));
        program.send(run.typed);
        ASSERT_TRUE(screen_shows(program, run.last_shown, in(30s))) << program.output();
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(program.running()) << "did not wait for a key";
        const std::size_t before_key = program.output().size();
        program.send("z");
        const auto end = program.wait(in(30s));
        ASSERT_TRUE(end) << "one key did not end the wait";
        EXPECT_TRUE(end->exited);
        EXPECT_EQ(end->exit_status, 0);
        const std::string after_key = visible(program.output().substr(before_key));
        EXPECT_EQ(after_key.find('z'), std::string::npos) << "the key was echoed";
        EXPECT_NE(program.output().find('\n', before_key), std::string::npos)
            << testing::PrintToString(program.output().substr(before_key));
    }
}

}  // namespace
