#include "key_read_posix.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace fraction {
namespace {

// How long the next byte of an unfinished key may take: an arrow or a
// function key over a slow link.
constexpr int key_gap_ms = 200;
// A paste comes as a burst, its bytes together or a few milliseconds
// apart. A person typing, even fast, leaves 40 ms or more between keys,
// and those keys are the shell's.
constexpr int burst_gap_ms = 15;
// A stream that never pauses (a terminal reporting every move of the
// mouse) does not keep the program.
constexpr int burst_limit_ms = 1000;

// Where a key stands after the bytes read so far.
class key_so_far {
public:
    // Takes the key's next byte; true once the key is whole.
    bool whole_with(unsigned char byte) {
        switch (part_) {
        case part::first:
            if (byte == escape) {
                part_ = part::after_escape;
                return false;
            }
            return character_whole_with(byte);
        case part::after_escape:
            if (byte == '[') {
                part_ = part::control_sequence;
                return false;
            }
            // SS3 (ESC O, as F1 sends it) and one character, or ESC
            // and a character, as Alt and a key send it.
            if (byte == 'O') {
                part_ = part::after_ss3;
                return false;
            }
            return character_whole_with(byte);
        case part::after_ss3:
            return character_whole_with(byte);
        case part::control_sequence:
            // Parameter bytes (0x30 to 0x3F) and intermediate bytes (0x20
            // to 0x2F) lead to the final byte; anything else ends it too.
            return byte < 0x20 || byte > 0x3f;
        case part::character:
            // A byte that cannot continue the character ends it as well.
            return (byte & 0xc0) != 0x80 || --continuations_left_ == 0;
        }
        return true;
    }

private:
    static constexpr unsigned char escape = 0x1b;

    // An ASCII byte is a character; a UTF-8 lead byte announces one to
    // three continuation bytes. Any other byte is a key of its own.
    bool character_whole_with(unsigned char byte) {
        continuations_left_ = byte >= 0xc2 && byte <= 0xdf   ? 1
                              : byte >= 0xe0 && byte <= 0xef ? 2
                              : byte >= 0xf0 && byte <= 0xf4 ? 3
                                                             : 0;
        part_ = part::character;
        return continuations_left_ == 0;
    }

    enum class part { first, after_escape, after_ss3, control_sequence, character };
    part part_ = part::first;
    int continuations_left_ = 0;
};

long milliseconds_now() {
    timespec now{};
    (void)clock_gettime(CLOCK_MONOTONIC, &now);
    return long(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// True when there is something to read before the deadline (a time in
// milliseconds_now()'s terms; negative: none); false at the deadline or
// when the terminal is gone.
bool input_before(int fd, long deadline) {
    for (;;) {
        long left = -1;
        if (deadline >= 0) {
            left = deadline - milliseconds_now();
            if (left < 0) left = 0;
        }
        pollfd ready{fd, POLLIN, 0};
        const int count = poll(&ready, 1, int(left));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0 || (ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
        return true;
    }
}

// One byte, as soon as there is one; false at the deadline or when the
// terminal is gone. With no deadline, the read itself waits, so that from
// the background it stops the process. A VMIN of 0, set by someone else
// during the wait, makes that read return nothing at once: then the poll
// waits for the byte.
bool next_byte(int fd, unsigned char& byte, long deadline) {
    for (;;) {
        if (deadline >= 0 && !input_before(fd, deadline)) return false;
        const ssize_t got = read(fd, &byte, 1);
        if (got == 1) return true;
        if (got < 0 && errno != EINTR) return false;
        if (got == 0 && deadline < 0 && !input_before(fd, deadline)) return false;
    }
}

// Reads and drops whatever keeps coming with no pause as long as a
// person's between two keys.
void swallow_burst(int fd) {
    const long until = milliseconds_now() + burst_limit_ms;
    char bytes[4096];
    for (long now; (now = milliseconds_now()) < until;) {
        const long gap_ends = now + burst_gap_ms;
        if (!input_before(fd, gap_ends < until ? gap_ends : until)) return;
        if (read(fd, bytes, sizeof bytes) < 0 && errno != EINTR) return;
    }
}

}  // namespace

void read_one_key(int fd) {
    unsigned char byte = 0;
    if (!next_byte(fd, byte, -1)) return;
    key_so_far key;
    while (!key.whole_with(byte))
        if (!next_byte(fd, byte, milliseconds_now() + key_gap_ms)) break;
    swallow_burst(fd);
}

}  // namespace fraction
