#pragma once

// What each program must write, kept apart from the programs' own constants,
// and the table of inputs with the transcript each one gives, as C++. The
// texts and the table are dialogue_transcripts.inc, which the web page's
// tests read too. The in-process tests and the tests of the built programs
// share it.

#include <string>
#include <utility>
#include <vector>

namespace cases {

struct program_texts {
    const char* program;  // the executable's name
    std::string heading, underline, invalid, farewell;
};

#define TEXTS(name, program, heading, underline, invalid, farewell) \
    inline const program_texts name{program, heading, underline, invalid, farewell};
#define PROMPTS(first, second)                  \
    inline const std::string first_prompt = first; \
    inline const std::string second_prompt = second;
#define RESULT_LINE(start, separator)                  \
    inline const std::string result_line_start = start; \
    inline const std::string result_line_separator = separator;
#define SHOWS(...)
#define REJECTS(...)
#include "dialogue_transcripts.inc"
#undef TEXTS
#undef PROMPTS
#undef RESULT_LINE
#undef SHOWS
#undef REJECTS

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
    return out + result_line_start + c.fractions + result_line_separator + c.combined +
           result_line_separator + c.reduced + t.farewell;
}

inline std::string describe(const dialogue_case& c) {
    std::string shown;
    for (char ch : c.input) shown += ch == '\n' ? std::string("\\n") : std::string(1, ch);
    return std::string(c.texts->program) + " <<< \"" + shown + "\"";
}

inline const std::vector<dialogue_case>& all() {
    using enum outcome;
#define TEXTS(...)
#define PROMPTS(...)
#define RESULT_LINE(...)
#define SHOWS(texts, input, fractions, combined, reduced) \
    shows(texts, input, fractions, combined, reduced),
#define REJECTS(texts, input, which) rejects(texts, input, which),
    static const std::vector<dialogue_case> table{
#include "dialogue_transcripts.inc"
    };
#undef TEXTS
#undef PROMPTS
#undef RESULT_LINE
#undef SHOWS
#undef REJECTS
    return table;
}

}  // namespace cases
