// The dialogue run in-process on in-memory streams, with a stand-in for
// the console's key wait.

#include "fraction/dialogue.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogue_cases.h"
#include "div/division.h"
#include "mul/multiplication.h"

namespace {

// What the stand-in key wait saw: how often it was called, how much of
// the output had reached the stream by then, and whether it was told the
// last line is open. output_size is the in-memory output's size, watched
// only while a dialogue runs.
struct key_waits {
    int count = 0;
    std::size_t flushed_at_wait = 0;
    bool told_line_open = false;
    const std::size_t* output_size = nullptr;
};

void stand_in_wait(void* context, bool last_line_open) {
    auto& waits = *static_cast<key_waits*>(context);
    ++waits.count;
    waits.flushed_at_wait = waits.output_size ? *waits.output_size : 0;
    waits.told_line_open = last_line_open;
}

bool never_a_terminal(void*, std::FILE*) { return false; }
bool always_a_terminal(void*, std::FILE*) { return true; }

struct run_result {
    int status;
    std::string output;  // empty where the caller brought the output stream
    std::string errors;
    std::string unread;  // what the dialogue left of its input
    key_waits waits;
};

// Runs the dialogue on input, with output in memory or, where given, to
// that stream, and standard error in memory.
run_result run_in_process(const fraction::fraction_op& op, const std::string& input,
                          bool (*is_terminal)(void*, std::FILE*) = always_a_terminal,
                          std::FILE* given_output = nullptr) {
    std::FILE* in = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::rewind(in);
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = given_output ? given_output : open_memstream(&buffer, &size);
    char* error_buffer = nullptr;
    std::size_t error_size = 0;
    std::FILE* err = open_memstream(&error_buffer, &error_size);
    key_waits waits;
    if (!given_output) waits.output_size = &size;

    // The dialogue closes its output itself.
    const int status =
        fraction::run_dialogue(op, {in, out, err, stand_in_wait, is_terminal, &waits});
    waits.output_size = nullptr;

    std::string unread;
    for (int c; (c = std::getc(in)) != EOF;) unread += char(c);
    std::fclose(err);
    std::fclose(in);
    run_result result{status, buffer ? std::string(buffer, size) : "",
                      std::string(error_buffer, error_size), unread, waits};
    std::free(buffer);
    std::free(error_buffer);
    return result;
}

const fraction::fraction_op& op_of(const cases::program_texts& texts) {
    return &texts == &cases::multiplication ? fraction::multiplication : fraction::division;
}

TEST(Dialogue, WritesTheWholeTranscriptThenWaitsOnce) {
    for (const auto& c : cases::all()) {
        SCOPED_TRACE(cases::describe(c));
        const run_result run = run_in_process(op_of(*c.texts), c.input);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, cases::expected_output(c));
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(run.waits.count, 1);
        EXPECT_EQ(run.waits.flushed_at_wait, run.output.size()) << "output not flushed before the wait";
        EXPECT_EQ(run.waits.told_line_open, !run.output.ends_with("\n"));
    }
}

// Output to a file or a pipe has no reader on screen to wait for.
TEST(Dialogue, DoesNotWaitWhenOutputIsNoTerminal) {
    for (const auto& c : cases::all()) {
        SCOPED_TRACE(cases::describe(c));
        const run_result run = run_in_process(op_of(*c.texts), c.input, never_a_terminal);
        EXPECT_EQ(run.output, cases::expected_output(c));
        EXPECT_EQ(run.waits.count, 0);
    }
}

// The read takes one fraction and stops: the rest of the line, and the
// lines after it, stay for whoever reads next.
TEST(Dialogue, LeavesUnreadInputInTheStream) {
    const run_result run =
        run_in_process(fraction::multiplication, "1/2\n3/4 rest\nnext line\n", never_a_terminal);
    EXPECT_EQ(run.unread, " rest\nnext line\n");
}

// A write that fails is seen where it fails, whatever the buffering, and
// so is a close that fails: one line, status 1.
TEST(Dialogue, ReportsAFailedWriteOrCloseOnce) {
    {
        SCOPED_TRACE("line-buffered output to /dev/full");
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        std::setvbuf(full, nullptr, _IOLBF, 0);
        const run_result run = run_in_process(fraction::division, "1/0\n", never_a_terminal, full);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, "fraction-division: write error: No space left on device\n");
    }
    {
        SCOPED_TRACE("a close that fails");
        cookie_io_functions_t failing_close{};
        failing_close.write = [](void*, const char*, std::size_t size) { return ssize_t(size); };
        failing_close.close = [](void*) {
            errno = EIO;
            return -1;
        };
        std::FILE* out = fopencookie(nullptr, "w", failing_close);
        ASSERT_NE(out, nullptr);
        const run_result run = run_in_process(fraction::division, "1/0\n", never_a_terminal, out);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, "fraction-division: write error: Input/output error\n");
    }
}

}  // namespace
