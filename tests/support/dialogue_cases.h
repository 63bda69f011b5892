#pragma once

// What each program must write, kept apart from the programs' own constants
// and spelt out piece by piece, and the table of inputs with the transcript
// each one gives. The in-process tests and the tests of the built programs
// share it.

#include <string>
#include <utility>
#include <vector>

namespace cases {

struct program_texts {
    const char* program;  // the executable's name
    std::string heading, underline, invalid, farewell;
};

inline std::string spaces(std::size_t n) { return std::string(n, ' '); }

inline std::string banner_line(std::size_t indent) {
    return "\n\n" + spaces(indent) + ">" + std::string(22, '-') + "> WWW.EXAMPLE.COM <" +
           std::string(20, '-') + "<";
}

inline const program_texts multiplication{
    "fraction-multiplication",
    "\n\t\tYOUR WELCOME TO THE MULTIPLICATION OF FRACTION NUMBER.",
    "\n\t\t" + std::string(54, '*'),
    "\n NOT A VALID FRACTION NUMBER !" + spaces(7),
    "\n\n\n" + spaces(31) + "< THANK YOU FOR USING. >" + "\n\n" + spaces(3) +
        "< PROGRAM TO FIND MULTIPLICATION OF FRACTION NUMBER, BUILT ON 12-04-2015. >" +
        "\n\n" + spaces(32) + "-----< BY >-----" + banner_line(9) + spaces(29) + "\n",
};

inline const program_texts division{
    "fraction-division",
    "\n VISIT REGULAR ON WWW.EXAMPLE.COM",
    "\n" + std::string(34, '*'),
    "\n NOT A VALID FRACTION NUMBER !",
    "\n\n\n" + spaces(31) + "< THANK YOU FOR USING. >" + "\n\n" + spaces(5) +
        "< PROGRAM TO FIND DIVISION OF FRACTION NUMBER, BUILT ON 12-04-2015. >" + "\n\n" +
        spaces(32) + "-----< BY >-----" + banner_line(9),
};

inline const std::string first_prompt = "\n\n ENTER 1st FRACTION NUMBER (p/q): =";
inline const std::string second_prompt = "\n\n ENTER 2nd FRACTION NUMBER (p/q): =";

enum class outcome { rejects_first, rejects_second, shows_result };

struct dialogue_case {
    const program_texts* texts;
    std::string input;
    outcome ends;
    // With shows_result: the three groups of the result line, as in
    // "2/3/3/4", "6/12", "1/2". NaN is written without its sign, which is
    // the platform's.
    std::string fractions, combined, reduced;
};

inline dialogue_case shows(const program_texts& texts, std::string input, std::string fractions,
                           std::string combined, std::string reduced) {
    return {&texts, std::move(input), outcome::shows_result, std::move(fractions),
            std::move(combined), std::move(reduced)};
}

inline dialogue_case rejects(const program_texts& texts, std::string input, outcome which) {
    return {&texts, std::move(input), which, {}, {}, {}};
}

inline std::string expected_output(const dialogue_case& c) {
    const program_texts& t = *c.texts;
    std::string out = t.heading + t.underline + first_prompt;
    if (c.ends == outcome::rejects_first) return out + t.invalid;
    out += second_prompt;
    if (c.ends == outcome::rejects_second) return out + t.invalid;
    return out + "\n " + c.fractions + "\t\t=" + c.combined + "\t\t=" + c.reduced + t.farewell;
}

inline std::string describe(const dialogue_case& c) {
    std::string shown;
    for (char ch : c.input) shown += ch == '\n' ? std::string("\\n") : std::string(1, ch);
    return std::string(c.texts->program) + " <<< \"" + shown + "\"";
}

inline const std::vector<dialogue_case>& all() {
    using enum outcome;
    static const std::vector<dialogue_case> table{
        // Multiplication.
        shows(multiplication, "2/3\n3/4\n", "2/3/3/4", "6/12", "1/2"),
        shows(multiplication, "1/-2\n3/4\n", "-1/2/3/4", "-3/8", "-3/8"),
        shows(multiplication, "4/6\n3/1\n", "4/6/3/1", "12/6", "2/1"),
        shows(multiplication, "1.5/1\n1/1\n", "1.5/1/1/1", "1.5/1", "1.5/1"),
        // Any one character separates, a space or a line break included.
        shows(multiplication, "3:4\n1/1\n", "3/4/1/1", "3/4", "3/4"),
        shows(multiplication, "3 4\n5/7\n", "3/4/5/7", "15/28", "15/28"),
        shows(multiplication, "2/3\n3\n4\n", "2/3/3/4", "6/12", "1/2"),
        shows(multiplication, "2/3 3/4", "2/3/3/4", "6/12", "1/2"),
        // "3 / 4": the space is the separator and the second number fails at
        // the slash, leaving the denominator at zero.
        rejects(multiplication, "3 / 4\n1/2\n", rejects_first),
        // What the first read leaves is where the second one starts.
        rejects(multiplication, "2/3/4\n5\n", rejects_second),
        rejects(multiplication, "2/3x\n3/4\n", rejects_second),
        rejects(multiplication, "1/0\n2/3\n", rejects_first),
        rejects(multiplication, "1/-0\n2/3\n", rejects_first),
        rejects(multiplication, "1/2\n1/0\n", rejects_second),
        rejects(multiplication, "", rejects_first),
        rejects(multiplication, "7", rejects_first),
        rejects(multiplication, "1/2\n", rejects_second),
        rejects(multiplication, "abc\n", rejects_first),
        // The sign moves exactly, and the reduction ends for every input.
        shows(multiplication, "1/-2.5\n1/1\n", "-1/2.5/1/1", "-1/2.5", "-2/5"),
        shows(multiplication, "1/-0.5\n1/1\n", "-1/0.5/1/1", "-1/0.5", "-2/1"),
        shows(multiplication, "0/-5\n3/4\n", "-0/5/3/4", "-0/20", "-0/1"),
        shows(multiplication, "0/7\n1/1\n", "0/7/1/1", "0/7", "0/1"),
        shows(multiplication, "33554436/1\n1/3\n", "3.35544e+07/1/1/3",
             "3.35544e+07/3", "1.11848e+07/1"),
        shows(multiplication, "16777215/1\n1/1\n", "1.67772e+07/1/1/1",
             "1.67772e+07/1", "1.67772e+07/1"),
        shows(multiplication, "1e30/1\n1e30/1\n", "1e+30/1/1e+30/1", "inf/1",
             "inf/1"),
        shows(multiplication, "nan/1\n1/2\n", "nan/1/1/2", "nan/2", "nan/2"),
        shows(multiplication, "1/nan\n1/2\n", "1/nan/1/2", "1/nan", "1/nan"),
        shows(multiplication, "-inf/2\n1/-3\n", "-inf/2/-1/3", "inf/6", "inf/6"),
        // x86 makes inf * 0 a NaN with its sign bit set; a typed one has it too.
        shows(multiplication, "inf/1\n0/1\n", "inf/1/0/1", "nan/1", "nan/1"),
        shows(multiplication, "-nan/1\n1/2\n", "nan/1/1/2", "nan/2", "nan/2"),
        // Division.
        shows(division, "2/3\n3/4\n", "2/3/3/4", "8/9", "8/9"),
        shows(division, "1/2\n1/4\n", "1/2/1/4", "4/2", "2/1"),
        shows(division, "-1/2\n3/4\n", "-1/2/3/4", "-4/6", "-2/3"),
        shows(division, "3/4\n3/4\n", "3/4/3/4", "12/12", "1/1"),
        shows(division, "0/3\n0/5\n", "0/3/0/5", "0/0", "nan/nan"),
        shows(division, "1/2\n-3/4\n", "1/2/-3/4", "4/-6", "-2/3"),
        shows(division, "1/2\n0/4\n", "1/2/0/4", "4/0", "1/0"),
        shows(division, "5/1\n0.3/1\n", "5/1/0.3/1", "5/0.3", "1.67772e+07/1.00663e+06"),
        rejects(division, "1/0\n", rejects_first),
        rejects(division, "1/2\n3/-0\n", rejects_second),
        rejects(division, "", rejects_first),
    };
    return table;
}

}  // namespace cases
