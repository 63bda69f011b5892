#pragma once

#include <cstdio>

namespace fraction {

// Blocks until one fresh key is pressed on the console and swallows it,
// without echo and without waiting for Enter. Reads the console itself,
// never standard input, and discards whatever was typed before the wait
// began, so neither buffered input nor lines typed ahead can end it. The
// bytes of one key (an arrow, a function key, a UTF-8 character) may come
// up to 200 ms apart; everything that has reached the console when the
// wait ends is discarded too, so nothing is left for the shell.
//
// Returns at once when the process has no console to read. Never changes
// the console's mode from the background: there it stops, as any reader of
// the terminal does, until it is brought to the foreground. A signal that
// ends the process puts the console back first (only if it is still in the
// mode the wait set) and then ends it by that signal.
void wait_for_key();

// True when the stream writes to the console itself.
bool is_terminal(std::FILE* stream);

}  // namespace fraction
