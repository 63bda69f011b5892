// A helper of the Windows console tests, run under wine beside the program
// in the same console: once a trigger file exists, it writes one key press
// into the console's input (the key that ends the program's wait), then
// one event of the given kind every 5 ms for 3 s, as a held key, a mouse
// moved over the window or a window that keeps gaining focus would.
// Usage: console-events TRIGGER_FILE key|mouse|focus

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstring>

namespace {

INPUT_RECORD key(wchar_t character, bool down) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = WORD(character - L'a' + 'A');
    record.Event.KeyEvent.uChar.UnicodeChar = character;
    return record;
}

bool write_events(HANDLE input, const INPUT_RECORD* records, DWORD count) {
    DWORD written = 0;
    return WriteConsoleInputW(input, records, count, &written) && written == count;
}

// One event of the kind, the step-th of its run.
bool write_one(HANDLE input, const char* kind, unsigned step) {
    if (std::strcmp(kind, "key") == 0) {
        const INPUT_RECORD press[] = {key(L'm', true), key(L'm', false)};
        return write_events(input, press, 2);
    }
    INPUT_RECORD record{};
    if (std::strcmp(kind, "mouse") == 0) {
        record.EventType = MOUSE_EVENT;
        record.Event.MouseEvent.dwEventFlags = MOUSE_MOVED;
        record.Event.MouseEvent.dwMousePosition = {SHORT(step % 80), SHORT(step % 24)};
    } else {
        record.EventType = FOCUS_EVENT;
        record.Event.FocusEvent.bSetFocus = step % 2 == 0;
    }
    return write_events(input, &record, 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr);
    if (input == INVALID_HANDLE_VALUE) return 1;
    for (DWORD waited = 0; GetFileAttributesA(argv[1]) == INVALID_FILE_ATTRIBUTES; waited += 5) {
        if (waited > 120000) return 1;
        Sleep(5);
    }
    const INPUT_RECORD press[] = {key(L'z', true), key(L'z', false)};
    if (!write_events(input, press, 2)) return 1;
    const ULONGLONG start = GetTickCount64();
    for (unsigned step = 0; GetTickCount64() - start < 3000; ++step) {
        if (!write_one(input, argv[2], step)) return 1;
        Sleep(5);
    }
    return 0;
}
