#pragma once

// The key wait's terminal mode, as values: what it sets, and what putting
// the terminal back makes of the settings found there. Nothing here reads
// or changes a terminal, and all of it is safe in a signal handler.

#include <termios.h>

namespace fraction {

// t with the wait's mode: canonical input and echo off, VMIN 1, VTIME 0.
// These four settings are all the wait changes.
termios with_the_wait_mode(termios t);

// True when t already looks like the wait's mode, as a stop that could not
// be caught may leave the terminal.
bool looks_like_one_key(const termios& t);

// now, with each of the four settings that is still as in one_key (the
// wait's mode as the terminal took it) given its value in as_found; one
// that someone else changed during the wait stays as they set it, and so
// does everything else (stty -ixon from another terminal, say).
termios with_the_wait_changes_undone(termios now, const termios& one_key,
                                     const termios& as_found);

// Every flag and every control character alike.
bool same_mode(const termios& a, const termios& b);

}  // namespace fraction
