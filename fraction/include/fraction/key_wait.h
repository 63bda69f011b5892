#pragma once

#include <cstdio>

namespace fraction {

// Blocks until one fresh key is pressed on the console and swallows it,
// without echo and without waiting for Enter. The dialogue calls it only
// when standard output is the console: the wait keeps a result on screen
// until it has been read, and output to a file or a pipe needs no reader.
//
// Reads the console itself, never standard input, and discards whatever
// was typed before the wait began, so neither buffered input nor lines
// typed ahead can end it. The bytes of one key (an arrow, a function key,
// a UTF-8 character) may come up to 200 ms apart; a paste or a held key's
// repeats are read and dropped for at most about a second after the key,
// and what arrives later is the shell's, as for any program.
//
// When last_line_open is true, standard output's last line has no end
// yet: the wait ends it, once, before it hands the console back (on a
// stop, on a signal that ends the process, or at its end), so that the
// shell's notice or prompt starts a line of its own. When it returns, that
// line is ended.
//
// On a POSIX terminal:
// - It returns at once when the process has no controlling terminal, or
//   when it was started with SIGINT and SIGQUIT both ignored, as a shell
//   without job control starts an asynchronous command: the keys then
//   belong to whoever runs in the foreground.
// - It changes only the canonical-mode and echo flags, VMIN and VTIME, and
//   only from the foreground. Putting the terminal back, it undoes only
//   those changes, and only while they are still as it made them;
//   everything else someone changes during the wait stays.
// - Ctrl-Z, and SIGTTIN or SIGTTOU however sent, give the terminal back
//   and stop the process; fg sets the mode again. Continued in the
//   background after SIGSTOP, it gives the terminal back if it is still
//   exactly in the wait's mode, and otherwise leaves it alone.
// - A signal that ends the process puts the terminal back first and then
//   ends it by that signal. Signals ignored at start stay ignored.
//
// Limits: signals 32 and 33 on Linux are reserved by the C library and
// cannot be caught; they end the process with the terminal left in the
// wait's mode. Two waits on one terminal at once (two programs with output
// on screen, as under make -j2) end with the terminal as found, but the
// second may not stay one-key.
void wait_for_key(bool last_line_open);

// True when the stream writes to the console itself.
bool is_terminal(std::FILE* stream);

}  // namespace fraction
