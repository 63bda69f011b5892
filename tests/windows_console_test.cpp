// The Windows programs under wine with standard input on a pseudo-terminal,
// which wine turns into a console, and standard output to a file: the key
// wait is the platform's own console read.

#include <gtest/gtest.h>
#include <unistd.h>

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

TEST(WindowsConsole, WaitsAfterTheFarewellUntilOneKey) {
    struct {
        const cases::program_texts* texts;
        const char* typed;  // Enter is a carriage return on a raw terminal
        bool rejected;
    } const runs[] = {
        {&cases::multiplication, "2/3\r3/4\r", false},
        {&cases::division, "2/3\r3/4\r", false},
        {&cases::division, "1/0\r", true},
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

        program.send("k");
        const auto end = program.wait(in(30s));
        ASSERT_TRUE(end) << "one key did not end the wait";
        EXPECT_TRUE(end->exited);
        EXPECT_EQ(end->exit_status, 0);
        std::fclose(output);
    }
}

}  // namespace
