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

#include <cstdint>
#include <cstdio>

namespace fraction {

namespace {

// _getch reads the console's own input, whatever standard input is, and
// without echo. Keys typed before the wait are still queued there, so they
// are dropped first: only a fresh key ends the wait.
void wait_on_the_console() {
    HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr);
    if (input == INVALID_HANDLE_VALUE) return;  // no console: nobody to press a key
    (void)FlushConsoleInputBuffer(input);
    (void)CloseHandle(input);
    (void)_getch();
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
