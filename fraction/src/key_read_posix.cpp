#include "key_read_posix.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>

namespace fraction {
namespace {

// CLOCK_MONOTONIC as a std::chrono clock, counting milliseconds in 64
// bits whatever the size of a long. std::chrono::steady_clock would make
// the programs need the C++ library, and a finer count 64-bit divisions,
// which on 32-bit machines come from libgcc_s: the C library alone is
// enough.
struct clock {
    using duration = std::chrono::duration<std::int64_t, std::milli>;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<clock>;
    static time_point now() {
        timespec now{};
        (void)clock_gettime(CLOCK_MONOTONIC, &now);
        return time_point(duration(std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000));
    }
};
using namespace std::chrono_literals;

// No deadline at all: the wait for the key's first byte.
using deadline = std::optional<clock::time_point>;

// How long the next byte of an unfinished key may take: an arrow or a
// function key over a slow link, once its second byte has come.
constexpr auto key_gap = 200ms;
// After a lone Esc, the next byte belongs to the key only if it follows
// at once. A terminal sends Alt and a key, or an escape sequence, in one
// write, and its bytes arrive together or a millisecond or two apart; a
// person typing, even fast, leaves 40 ms or more between keys, and a
// command typed right after Esc is the shell's. 20 ms lies well between
// the two, with room for a loaded machine on either side.
constexpr auto escape_gap = 20ms;
// A paste comes as a burst, its bytes together or a few milliseconds
// apart. A person typing, even fast, leaves 40 ms or more between keys,
// and those keys are the shell's.
constexpr auto burst_gap = 15ms;
// A stream that never pauses (a terminal reporting every move of the
// mouse) does not keep the program.
constexpr auto burst_limit = 1000ms;

// Where a key stands after the bytes read so far.
class key_so_far {
public:
    // How long the key's next byte may take after the last one.
    clock::duration gap() const { return part_ == part::after_escape ? escape_gap : key_gap; }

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

// The poll's timeout for what is left until the deadline: -1 for none.
int poll_timeout(const deadline& until) {
    if (!until) return -1;
    const clock::rep left = (*until - clock::now()).count();
    if (left <= 0) return 0;
    return left < std::numeric_limits<int>::max() ? int(left) : std::numeric_limits<int>::max();
}

// True when there is something to read before the deadline; false at
// the deadline or when the terminal is gone.
bool input_before(int fd, const deadline& until) {
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const int count = poll(&ready, 1, poll_timeout(until));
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
bool next_byte(int fd, unsigned char& byte, const deadline& until) {
    for (;;) {
        if (until && !input_before(fd, until)) return false;
        const ssize_t got = read(fd, &byte, 1);
        if (got == 1) return true;
        if (got < 0 && errno != EINTR) return false;
        if (got == 0 && !until && !input_before(fd, until)) return false;
    }
}

// Reads and drops whatever keeps coming with no pause as long as a
// person's between two keys.
void swallow_burst(int fd) {
    const auto until = clock::now() + burst_limit;
    char bytes[4096];
    for (clock::time_point now; (now = clock::now()) < until;) {
        if (!input_before(fd, std::min(now + burst_gap, until))) return;
        if (read(fd, bytes, sizeof bytes) < 0 && errno != EINTR) return;
    }
}

}  // namespace

void read_one_key(int fd) {
    unsigned char byte = 0;
    if (!next_byte(fd, byte, std::nullopt)) return;
    key_so_far key;
    while (!key.whole_with(byte))
        if (!next_byte(fd, byte, clock::now() + key.gap())) break;
    swallow_burst(fd);
}

}  // namespace fraction
