#include "fraction/dialogue.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#ifdef _WIN32
#include <winerror.h>

#include <cstdlib>  // _doserrno
#endif

#include "fraction/key_wait.h"
#include "fraction/lowest_terms.h"
#include "fraction/sign_rule.h"

namespace fraction {
namespace {

constexpr char first_prompt[] = "\n\n ENTER 1st FRACTION NUMBER (p/q): =";
constexpr char second_prompt[] = "\n\n ENTER 2nd FRACTION NUMBER (p/q): =";

// The Windows C runtime has no errno for a pipe whose reader has gone and
// says EINVAL, keeping the system's own reason in _doserrno; the message
// names what happened, as elsewhere. Called right after the failure.
int named_errno(int e) {
#ifdef _WIN32
    if (e == EINVAL && (_doserrno == ERROR_NO_DATA || _doserrno == ERROR_BROKEN_PIPE ||
                        _doserrno == ERROR_PIPE_NOT_CONNECTED))
        return EPIPE;
#endif
    return e;
}

// A stream's first failure, with errno as it was then: by the end of the
// run, errno says nothing about it any more.
struct failure {
    bool seen = false;
    bool reported = false;
    int error = 0;

    void note(int e) {
        if (seen) return;
        seen = true;
        error = named_errno(e);
    }
};

// glibc writes the NaN that x86 arithmetic makes as "-nan", other C
// libraries as "nan"; a NaN's sign means nothing, so it is never shown.
double shown(float v) {
    return std::isnan(v) ? double(std::numeric_limits<float>::quiet_NaN()) : double(v);
}

bool ends_its_line(const char* text) {
    const std::size_t length = std::strlen(text);
    return length > 0 && text[length - 1] == '\n';
}

class exchange {
public:
    exchange(const fraction_op& op, const console& io) : op_(op), io_(io) {}

    void write(const char* text) {
        if (std::fputs(text, io_.out) < 0) write_failure_.note(errno);
    }

    // The result line is also what the web page's answer card reads its
    // numbers from (web/answer_card.mjs): both are tested against one table
    // of transcripts, tests/support/dialogue_transcripts.inc.
    void write_result(fraction first, fraction second, fraction combined, fraction reduced) {
        if (std::fprintf(io_.out, "\n %g/%g/%g/%g\t\t=%g/%g\t\t=%g/%g", shown(first.num),
                         shown(first.dnum), shown(second.num), shown(second.dnum),
                         shown(combined.num), shown(combined.dnum), shown(reduced.num),
                         shown(reduced.dnum)) < 0)
            write_failure_.note(errno);
    }

    // Reads "p?q": a number, exactly one separator character of any kind, a
    // number. The prompt is flushed first so that it is seen even when
    // output is a pipe. A number that fails to convert keeps the zero it
    // started with, so a failed or ended read shows up as a zero
    // denominator. Only a read error, which also stops a conversion short,
    // is told apart from the end of input.
    void ask(const char* prompt, float& num, float& dnum) {
        write(prompt);
        flush();
        if (!input_goes_on()) return;
        if (std::fscanf(io_.in, "%g%*c%g", &num, &dnum) < 2 && std::ferror(io_.in))
            read_failure_.note(errno);
    }

    // Writes the run's last text, then the wait and the close, each report
    // where its reason says:
    int end_with(const char* last_text) {
        // The text and the flush first: the wait must find the result on
        // screen, and a write that fails is known before it is reported.
        write(last_text);
        flush();
        // The wait is for someone who reads the result on screen: output
        // to a file or a pipe ends the run as soon as it is written.
        const bool on_screen = io_.is_terminal(io_.context, io_.out);
        bool line_open = on_screen && !ends_its_line(last_text);
        // A message on the same screen starts a line of its own, so the
        // line is ended here, before the report, and the wait is told so.
        if (line_open && io_.is_terminal(io_.context, io_.err) &&
            (read_failure_.seen || write_failure_.seen)) {
            write("\n");
            flush();
            line_open = false;
        }
        // Before the wait, so that someone at the console sees the failure
        // while the wait lasts.
        report();
        if (on_screen) io_.wait_for_key(io_.context, line_open);
        // After the wait: the dialogue owns the end of out, and output that
        // never reached its file shows only at the close...
        if (std::fclose(io_.out) != 0) write_failure_.note(errno);
        // ...so a failure first seen there is reported last; one reported
        // already is not reported again.
        report();
        // The status last, from every failure seen on the way.
        return read_failure_.seen || write_failure_.seen ? 1 : 0;
    }

private:
    // The next byte is taken on its own first: where reading fails at all,
    // it fails there, with errno as the failed read left it, which some C
    // libraries' scanf (mingw-w64's) clear on the way out.
    bool input_goes_on() {
        const int next = std::getc(io_.in);
        if (next != EOF) return std::ungetc(next, io_.in) != EOF;
        if (std::ferror(io_.in)) read_failure_.note(errno);
        return false;
    }

    void flush() {
        if (std::fflush(io_.out) != 0) write_failure_.note(errno);
    }

    void report() {
        report(read_failure_, "read error");
        report(write_failure_, "write error");
    }

    void report(failure& f, const char* what) {
        if (!f.seen || f.reported) return;
        f.reported = true;
        if (f.error != 0)
            std::fprintf(io_.err, "%s: %s: %s\n", op_.program, what, std::strerror(f.error));
        else
            std::fprintf(io_.err, "%s: %s\n", op_.program, what);
        std::fflush(io_.err);
    }

    const fraction_op& op_;
    const console& io_;
    failure read_failure_;
    failure write_failure_;
};

}  // namespace

int run_dialogue(const fraction_op& op, const console& io) {
    float num1 = 0, dnum1 = 0, num2 = 0, dnum2 = 0;
    exchange talk(op, io);

    talk.write(op.heading);
    talk.write(op.underline);

    talk.ask(first_prompt, num1, dnum1);
    if (dnum1 == 0) return talk.end_with(op.invalid);
    talk.ask(second_prompt, num2, dnum2);
    if (dnum2 == 0) return talk.end_with(op.invalid);

    move_sign_to_numerator(num1, dnum1);
    move_sign_to_numerator(num2, dnum2);

    const fraction combined = op.pair(op.pair_context, {num1, dnum1}, {num2, dnum2});
    const fraction reduced = lowest_terms(combined.num, combined.dnum);

    talk.write_result({num1, dnum1}, {num2, dnum2}, combined, reduced);
    return talk.end_with(op.farewell);
}

int run_dialogue(const fraction_op& op) {
    const console process{stdin, stdout, stderr,
                          [](void*, bool last_line_open) { wait_for_key(last_line_open); },
                          [](void*, std::FILE* stream) { return is_terminal(stream); }};
    return run_dialogue(op, process);
}

}  // namespace fraction
