#include "fraction/key_wait.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <conio.h>
#include <io.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace fraction {

namespace {

// A paste, or input another program writes, lands in the console's input
// buffer at once or in pieces a few milliseconds apart; a person's keys
// come 40 ms or more apart, however fast they type. A wait may last up to
// the system timer's tick (about 16 ms) however short it is asked to be,
// still well below that.
constexpr std::chrono::milliseconds burst_gap{8};
// A stream of keys that never pauses (a fast auto-repeat) does not keep
// the program.
constexpr std::chrono::milliseconds burst_limit{1000};

// Reads and drops everything in the input buffer now. True when a key
// event was among it: mouse, focus and window events do not make a burst
// last, so a mouse moved over the console cannot keep the wait going.
bool drop_pending(HANDLE input) {
    bool keys = false;
    for (DWORD pending = 0; GetNumberOfConsoleInputEvents(input, &pending) && pending > 0;) {
        INPUT_RECORD records[128];
        DWORD got = 0;
        if (!ReadConsoleInputW(input, records, DWORD(sizeof records / sizeof *records), &got) ||
            got == 0)
            break;
        for (DWORD i = 0; i < got; ++i) keys = keys || records[i].EventType == KEY_EVENT;
    }
    return keys;
}

// After the key: what came with it, and what follows it with no quiet gap
// of a burst's length, is a paste that ended the wait and goes with the
// key. The first quiet gap ends the wait, or a second of keys without
// one; what is typed after it is the shell's.
void drop_the_burst(HANDLE input) {
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + burst_limit;
    auto quiet_from = clock::now();
    for (;;) {
        if (drop_pending(input)) quiet_from = clock::now();
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            std::min(quiet_from + burst_gap, until) - clock::now());
        if (left.count() <= 0) return;
        // Returns as soon as the buffer holds an event, or when the gap is over.
        if (WaitForSingleObject(input, DWORD(left.count())) == WAIT_FAILED) return;
    }
}

// _getch reads the console's own input, whatever standard input is, and
// without echo: one key, an arrow or a function key too, though it comes
// as two codes. Keys typed before the wait are still queued there, so they
// are dropped first: only a fresh key ends the wait.
void wait_on_the_console() {
    HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr);
    if (input == INVALID_HANDLE_VALUE) return;  // no console: nobody to press a key
    (void)FlushConsoleInputBuffer(input);
    (void)_getch();
    drop_the_burst(input);
    (void)CloseHandle(input);
}

}  // namespace

void wait_for_key(bool last_line_open) {
    wait_on_the_console();
    // The prompt after the program starts a line of its own.
    if (last_line_open) {
        (void)std::fputs("\n", stdout);
        (void)std::fflush(stdout);
    }
}

// A console handle has a console mode; a file, a pipe or NUL has none
// (_isatty would call NUL a terminal).
bool is_terminal(std::FILE* stream) {
    const std::intptr_t handle = _get_osfhandle(_fileno(stream));
    DWORD mode = 0;
    return handle != -1 && GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode) != 0;
}

}  // namespace fraction
