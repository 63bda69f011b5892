#pragma once

#include <cstdio>

namespace fraction {

// Blocks until one fresh key is pressed on the console and swallows it,
// without echo and without waiting for Enter. The dialogue calls it only
// when standard output is the console: the wait keeps a result on screen
// until it has been read, and output to a file or a pipe, or to a terminal
// other than the one the keys come from, needs no reader here.
//
// Reads the console itself, never standard input, and discards whatever
// was typed before the wait began, so neither buffered input nor lines
// typed ahead can end it. It takes one key: one byte, one UTF-8
// character, or one escape sequence (ESC and a character, SS3 and a
// character, or a control sequence up to its final byte). A terminal
// sends a key's bytes in one write: after a lone ESC, the next byte is
// part of the key only if it comes within 20 ms, so that Esc and then a
// command typed at once leave the command whole; once ESC [, ESC O or a
// UTF-8 lead byte has come, each further byte may come up to 200 ms after
// the one before, as over a slow link. A paste that ends the wait is
// dropped as far as it comes as a burst, with the key or a few
// milliseconds behind it; what is typed after the key, even at 40 ms a
// key, is the shell's, exactly as typed.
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
//   only from the foreground. Putting the terminal back from there, it
//   gives each of the four its value as found if it is still as the wait
//   set it; one that someone else changed during the wait stays as they
//   set it, and so does everything else.
// - Ctrl-Z, and SIGTTIN or SIGTTOU however sent, give the terminal back
//   and stop the process; fg sets the mode again. Continued in the
//   background after SIGSTOP, it gives the terminal back if it is still
//   exactly in the wait's mode, and otherwise leaves it alone.
// - A signal that ends the process puts the terminal back first and then
//   ends it by that signal. Signals ignored at start stay ignored.
//
// On Windows:
// - It reads the console with _getch (an arrow or another two-code key is
//   one key) and then drops what is already in the console's input buffer
//   or follows with gaps under about 8 ms (at most the timer's tick), for
//   a second at most; mouse, focus and window events do not make it last.
// - It waits only when standard output is a console handle: a file, a
//   pipe or NUL needs no wait. Without a console it returns at once.
// - A program started with start /b, its output on the console, waits
//   beside cmd and takes a key meant for it: nothing tells such a start
//   from a foreground one.
//
// Limits:
// - Signals 32 and 33 on Linux are reserved by the C library and cannot
//   be caught; they end the process with the terminal left in the wait's
//   mode.
// - Two waits on one terminal at once (two programs with output on
//   screen, as under make -j2) end with the terminal as found, but the
//   second may not stay one-key.
// - A held key's repeats after the first are the shell's, as for any
//   program that reads one key: a keyboard starts to repeat a quarter of
//   a second or more after the press, long after a paste's burst.
// - fish, unlike POSIX shells, does not ignore SIGINT and SIGQUIT for the
//   asynchronous commands of its scripts, so such a command waits and
//   takes keys meant for the script's foreground (fish -c 'prog < in &;
//   read x').
// - After SIGSTOP, which cannot be caught, and then bg, busybox sh's line
//   editor may take the wait's mode for its own, and keep it.
// - Under timeout(1) in a script, with output on the terminal, the program
//   runs in a process group of its own, in the background: the wait's
//   read stops it until the time is out. Nothing tells this from a job
//   put in the background on purpose (a subshell's job has its parent in
//   its group as well), which must stop until fg; timeout --foreground
//   is the remedy.
// - Alt+[ and Alt+O send what begins an escape sequence: as the key, they
//   take a character typed within 200 ms after them.
void wait_for_key(bool last_line_open);

// True when the stream writes to the console itself: on a POSIX system,
// the process's controlling terminal, not just any terminal.
bool is_terminal(std::FILE* stream);

}  // namespace fraction
