// The built programs driven through pipes, with no console, as a script
// or a service would run them.

#include <gtest/gtest.h>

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
        EXPECT_EQ(cases::without_nan_sign(program.output()),
                  programs::as_written(cases::expected_output(c)));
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
