#include "fraction/dialogue.h"

#include "fraction/key_wait.h"
#include "fraction/lowest_terms.h"

namespace fraction {
namespace {

constexpr char first_prompt[] = "\n\n ENTER 1st FRACTION NUMBER (p/q): =";
constexpr char second_prompt[] = "\n\n ENTER 2nd FRACTION NUMBER (p/q): =";

void write(const console& io, const char* text) { std::fputs(text, io.out); }

// Reads "p?q": a number, exactly one separator character of any kind, a
// number. The prompt is flushed first so that it is seen even when output is
// a pipe. How many numbers were converted is not looked at: a number that
// fails to convert keeps the zero it started with, so a failed or ended read
// shows up as a zero denominator.
void ask(const console& io, const char* prompt, float& num, float& dnum) {
    write(io, prompt);
    std::fflush(io.out);
    (void)std::fscanf(io.in, "%g%*c%g", &num, &dnum);
}

// Negation is exact, so the fraction keeps its value: 1/-2.5 is -1/2.5.
// A strict less-than leaves -0 and NaN alone.
void move_sign_to_numerator(float& num, float& dnum) {
    if (dnum < 0) {
        num = -num;
        dnum = -dnum;
    }
}

int wait_and_end(const console& io) {
    std::fflush(io.out);
    io.wait_for_key();
    return 0;
}

int reject(const fraction_op& op, const console& io) {
    write(io, op.invalid);
    return wait_and_end(io);
}

}  // namespace

int run_dialogue(const fraction_op& op, const console& io) {
    float num1 = 0, dnum1 = 0, num2 = 0, dnum2 = 0;

    write(io, op.heading);
    write(io, op.underline);

    ask(io, first_prompt, num1, dnum1);
    if (dnum1 == 0) return reject(op, io);
    ask(io, second_prompt, num2, dnum2);
    if (dnum2 == 0) return reject(op, io);

    move_sign_to_numerator(num1, dnum1);
    move_sign_to_numerator(num2, dnum2);

    const auto [num3, dnum3] = op.pair({num1, dnum1}, {num2, dnum2});
    const auto [num4, dnum4] = lowest_terms(num3, dnum3);

    std::fprintf(io.out, "\n %g/%g/%g/%g\t\t=%g/%g\t\t=%g/%g",
                 double(num1), double(dnum1), double(num2), double(dnum2),
                 double(num3), double(dnum3), double(num4), double(dnum4));
    write(io, op.farewell);
    return wait_and_end(io);
}

int run_dialogue(const fraction_op& op) {
    return run_dialogue(op, console{stdin, stdout, wait_for_key});
}

}  // namespace fraction
