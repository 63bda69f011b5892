// The Windows programs under wine with standard input on a pseudo-terminal,
// which wine turns into a console, and standard output to a file: the key
// wait is the platform's own console read.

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

bool file_holds(std::FILE* file, const std::string& text, child::clock::time_point deadline) {
    while (contents(file).find(text) == std::string::npos) {
        if (child::clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Keys typed ahead, a whole empty line among them, do not end the wait;
// one fresh key does, unechoed, and the file gets the transcript as it is.
TEST(WindowsConsole, WaitsAfterTheFarewellUntilOneKey) {
    struct {
        const cases::program_texts* texts;
        const char* typed;  // Enter is a carriage return on a raw terminal
        bool rejected;
    } const runs[] = {
        {&cases::multiplication, "2/3\r3/4\r", false},
        {&cases::division, "2/3\r3/4\r\r", false},
        {&cases::division, "1/0\r\r", true},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.texts->program);
        std::FILE* output = std::tmpfile();
        ASSERT_NE(output, nullptr);
        child::on_terminal program(programs::command(*run.texts), {}, {.out = fileno(output)});
        // Wine's console switches the terminal to raw mode itself; what is
        // typed before that is lost.
        ASSERT_TRUE(program.wait_for_flags(0, ICANON, in(30s)));
        program.send(run.typed);
        const auto& last = run.rejected ? run.texts->invalid : run.texts->farewell;
        ASSERT_TRUE(file_holds(output, programs::as_written(last), in(30s))) << contents(output);
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(program.running()) << "did not wait for a key";

        const std::size_t before_key = program.output().size();
        program.send("k");
        const auto end = program.wait(in(30s));
        ASSERT_TRUE(end) << "one key did not end the wait";
        EXPECT_TRUE(end->exited);
        EXPECT_EQ(end->exit_status, 0);
        EXPECT_EQ(program.output().find('k', before_key), std::string::npos) << "the key was echoed";
        EXPECT_TRUE(contents(output).ends_with(programs::as_written(last)));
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

// With the console as its output, the program ends its last line when the
// wait is over, so that the prompt after it starts a line of its own.
TEST(WindowsConsole, EndsTheLastLineOnTheConsole) {
    child::on_terminal program(programs::command(cases::division));
    ASSERT_TRUE(program.wait_for_flags(0, ICANON, in(30s)));
    program.send("2/3\r3/4\r");
    ASSERT_TRUE(screen_shows(program, "<--------------------<", in(30s))) << program.output();
    std::this_thread::sleep_for(300ms);
    const std::size_t before_key = program.output().size();
    program.send("k");
    const auto end = program.wait(in(30s));
    ASSERT_TRUE(end);
    EXPECT_NE(program.output().find('\n', before_key), std::string::npos)
        << testing::PrintToString(program.output().substr(before_key));
}

}  // namespace
