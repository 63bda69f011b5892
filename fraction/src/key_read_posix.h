#pragma once

// Reading the one key that ends the wait, from a terminal already in a
// one-key mode. Nothing here touches signals or the terminal's settings:
// a signal that interrupts a read or a poll is left to its handler, and
// the read goes on.

namespace fraction {

// Returns once one whole key has been read and dropped, with the paste
// that came with it, or when the terminal is gone or cannot be read from
// here. One key is one byte, one UTF-8 character, or one escape sequence:
// ESC and a character, SS3 (ESC O) and a character, or a control sequence
// (ESC [) up to its final byte. The byte after a lone ESC belongs to the
// key only if it comes within 20 ms, as the bytes of one write do; every
// later byte of a key still unfinished may come up to 200 ms after the
// one before it. After the key, only a burst is read: bytes that are
// there with it, or that follow within a few milliseconds, as a paste
// does; whatever comes later (a command typed next, a held key's repeats)
// is left on the terminal for the shell.
//
// The first byte is taken by a blocking read, so that from the background
// the kernel stops the process, as it stops any reader of the terminal.
void read_one_key(int fd);

}  // namespace fraction
