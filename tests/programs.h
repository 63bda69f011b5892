#pragma once

// The programs under test: by default the ones this build made. The
// environment can point at others, such as the Windows build run under
// wine or the WebAssembly build under node (tests/CMakeLists.txt sets
// these for each suite; empty counts as unset):
//
//   FRACTION_PROGRAM_DIR     folder of the programs; default: this build's
//   FRACTION_PROGRAM_SUFFIX  after each program's name: ".exe" for the
//                            Windows build, ".js" for the WebAssembly one
//   FRACTION_LAUNCHER        the command that starts each program, words
//                            separated by spaces: qemu-user with its
//                            options in a cross build (from its
//                            CMAKE_CROSSCOMPILING_EMULATOR), wine, node;
//                            default: none, the program starts itself
//   FRACTION_CRLF=1          standard output is in text mode and writes
//                            each line break as CR LF (Windows)
//   FRACTION_NODE_RUNNER=1   the programs run under node (under_node())

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue_cases.h"

namespace programs {

inline std::string setting(const char* name, const char* otherwise) {
    const char* value = std::getenv(name);
    return value && *value ? value : otherwise;
}

// The Windows build (run under wine, say): its programs are .exe files.
inline bool windows_build() { return setting("FRACTION_PROGRAM_SUFFIX", "") == ".exe"; }

inline std::vector<std::string> command(const cases::program_texts& texts) {
    std::vector<std::string> words;
    // The launcher may bring options, such as an emulator's target root:
    // its words are separated by spaces, and none holds one.
    std::istringstream launcher(setting("FRACTION_LAUNCHER", ""));
    for (std::string word; launcher >> word;) words.push_back(word);
    words.push_back(setting("FRACTION_PROGRAM_DIR", FRACTION_PROGRAM_DIR) + "/" + texts.program +
                    setting("FRACTION_PROGRAM_SUFFIX", ""));
    return words;
}

// Node, which runs the WebAssembly build, opens /dev/null in place of a
// closed standard stream and ignores SIGPIPE before the program starts, so
// the program can see neither.
inline bool under_node() { return setting("FRACTION_NODE_RUNNER", "") == "1"; }

// Each "\n" as "\r\n", as a terminal or a text-mode stream writes it.
inline std::string with_crlf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// The text as the program's standard output carries it.
inline std::string as_written(const std::string& text) {
    return setting("FRACTION_CRLF", "") == "1" ? with_crlf(text) : text;
}

}  // namespace programs
