// The dialogue run in-process on in-memory streams, with a stand-in for
// the console's key wait.

#include "fraction/dialogue.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "dialogue_cases.h"
#include "div/division.h"
#include "mul/multiplication.h"

namespace {

// What the stand-in key wait saw: how often it was called, how much of
// the output had reached the stream by then, and whether it was told the
// last line is open.
int waits = 0;
const std::size_t* output_size = nullptr;
std::size_t flushed_at_wait = 0;
bool told_line_open = false;

void stand_in_wait(bool last_line_open) {
    ++waits;
    flushed_at_wait = *output_size;
    told_line_open = last_line_open;
}

bool never_a_terminal(std::FILE*) { return false; }
bool always_a_terminal(std::FILE*) { return true; }

struct run_result {
    int status;
    std::string output;
    std::string errors;
};

run_result run_in_process(const fraction::fraction_op& op, const std::string& input,
                          bool (*is_terminal)(std::FILE*) = always_a_terminal) {
    std::FILE* in = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::rewind(in);
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    char* error_buffer = nullptr;
    std::size_t error_size = 0;
    std::FILE* err = open_memstream(&error_buffer, &error_size);
    waits = 0;
    output_size = &size;

    // The dialogue closes its output itself.
    const int status = fraction::run_dialogue(op, {in, out, err, stand_in_wait, is_terminal});

    std::fclose(err);
    std::fclose(in);
    run_result result{status, std::string(buffer, size), std::string(error_buffer, error_size)};
    std::free(buffer);
    std::free(error_buffer);
    return result;
}

const fraction::fraction_op& record_of(const cases::program_texts& texts) {
    return &texts == &cases::multiplication ? fraction::multiplication : fraction::division;
}

TEST(Dialogue, WritesTheWholeTranscriptThenWaitsOnce) {
    for (const auto& c : cases::all()) {
        SCOPED_TRACE(cases::describe(c));
        const run_result run = run_in_process(record_of(*c.texts), c.input);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, cases::expected_output(c));
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(waits, 1);
        EXPECT_EQ(flushed_at_wait, run.output.size()) << "output not flushed before the wait";
        EXPECT_EQ(told_line_open, !run.output.ends_with("\n"));
    }
}

// Output to a file or a pipe has no reader on screen to wait for.
TEST(Dialogue, DoesNotWaitWhenOutputIsNoTerminal) {
    for (const auto& c : cases::all()) {
        SCOPED_TRACE(cases::describe(c));
        const run_result run = run_in_process(record_of(*c.texts), c.input, never_a_terminal);
        EXPECT_EQ(run.output, cases::expected_output(c));
        EXPECT_EQ(waits, 0);
    }
}

// The read takes one fraction and stops: the rest of the line, and the
// lines after it, stay for whoever reads next.
TEST(Dialogue, LeavesUnreadInputInTheStream) {
    std::FILE* in = std::tmpfile();
    std::fputs("1/2\n3/4 rest\nnext line\n", in);
    std::rewind(in);
    std::FILE* out = std::tmpfile();
    fraction::run_dialogue(fraction::multiplication, {in, out, stderr, [](bool) {}, never_a_terminal});
    char rest[64] = {};
    ASSERT_NE(std::fgets(rest, sizeof rest, in), nullptr);
    EXPECT_STREQ(rest, " rest\n");
    std::fclose(in);
}

// Runs a rejected fraction with this output stream; returns the status
// and what was written on standard error.
std::pair<int, std::string> run_with_output(std::FILE* out) {
    std::FILE* in = std::tmpfile();
    std::fputs("1/0\n", in);
    std::rewind(in);
    char* error_buffer = nullptr;
    std::size_t error_size = 0;
    std::FILE* err = open_memstream(&error_buffer, &error_size);
    const int status =
        fraction::run_dialogue(fraction::division, {in, out, err, [](bool) {}, never_a_terminal});
    std::fclose(err);
    std::fclose(in);
    std::string errors(error_buffer, error_size);
    std::free(error_buffer);
    return {status, errors};
}

// A write that fails is seen where it fails, whatever the buffering, and
// so is a close that fails: one line, status 1.
TEST(Dialogue, ReportsAFailedWriteOrCloseOnce) {
    {
        SCOPED_TRACE("line-buffered output to /dev/full");
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        std::setvbuf(full, nullptr, _IOLBF, 0);
        const auto [status, errors] = run_with_output(full);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(errors, "fraction-division: write error: No space left on device\n");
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
        const auto [status, errors] = run_with_output(out);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(errors, "fraction-division: write error: Input/output error\n");
    }
}

}  // namespace
