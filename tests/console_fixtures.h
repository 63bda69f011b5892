#pragma once

// What the console tests share: the programs' texts as a terminal shows
// them, and files for a program's standard input and output.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "dialogue_cases.h"
#include "programs.h"

namespace console {

// The terminal echoes what is typed and turns "\n" into "\r\n" on output.
inline std::string on_screen(const std::string& text) { return programs::with_crlf(text); }

inline const cases::program_texts* const both[] = {&cases::multiplication, &cases::division};

// The command that starts the program (its launcher's words, if any, and
// its path), each word quoted for a shell.
inline std::string quoted_program(const cases::program_texts& texts) {
    std::string quoted;
    for (const auto& word : programs::command(texts))
        quoted += (quoted.empty() ? "'" : " '") + word + "'";
    return quoted;
}

// The whole transcript that the table gives for this input.
inline std::string transcript(const cases::program_texts& texts, const std::string& typed) {
    for (const auto& c : cases::all())
        if (c.texts == &texts && c.input == typed) return cases::expected_output(c);
    return "(no such case: " + typed + ")";
}

// Files for a program's standard input and output, in a folder of their own.
struct scratch {
    const std::string typed;
    std::string folder = programs::setting("TMPDIR", "/tmp") + "/fraction-console-XXXXXX";

    explicit scratch(std::string input = "2/3\n3/4\n") : typed(std::move(input)) {
        if (mkdtemp(folder.data())) std::ofstream(this->input()) << typed;
    }
    ~scratch() {
        std::remove(input().c_str());
        std::remove(output().c_str());
        rmdir(folder.c_str());
    }
    scratch(const scratch&) = delete;
    scratch& operator=(const scratch&) = delete;

    std::string input() const { return folder + "/in"; }
    std::string output() const { return folder + "/out"; }
    std::string written() const {
        std::stringstream text;
        text << std::ifstream(output()).rdbuf();
        return text.str();
    }
};

}  // namespace console
