/*
 * Computes terminal settings purely on termios copies, so applying a result is left to the caller.
 * Setting and undoing walk the same flag table, but a character added to its table also needs a
 * value in with_the_wait_mode and a comparison in looks_like_one_key.
 */
#include "one_key_mode_posix.h"

namespace fraction {
namespace {

constexpr tcflag_t changed_flags[] = {ICANON, ECHO};
constexpr int changed_characters[] = {VMIN, VTIME};

}  // namespace

termios with_the_wait_mode(termios t) {
    for (const tcflag_t flag : changed_flags) t.c_lflag &= ~flag;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return t;
}

bool looks_like_one_key(const termios& t) {
    // Other local flags cannot cause a mismatch, as ours starts as a copy of t.
    const termios ours = with_the_wait_mode(t);
    return t.c_lflag == ours.c_lflag && t.c_cc[VMIN] == ours.c_cc[VMIN] && t.c_cc[VTIME] == ours.c_cc[VTIME];
}

termios with_the_wait_changes_undone(termios now, const termios& one_key,
                                     const termios& as_found) {
    // With ECHO on in as_found and off in one_key, an ECHO still off now comes back on.
    for (const tcflag_t flag : changed_flags)
        if ((now.c_lflag & flag) == (one_key.c_lflag & flag))
            now.c_lflag = (now.c_lflag & ~flag) | (as_found.c_lflag & flag);
    for (const int index : changed_characters)
        if (now.c_cc[index] == one_key.c_cc[index]) now.c_cc[index] = as_found.c_cc[index];
    return now;
}

bool same_mode(const termios& a, const termios& b) {
    if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag ||
        a.c_lflag != b.c_lflag)
        return false;
    for (int i = 0; i < NCCS; ++i)
        if (a.c_cc[i] != b.c_cc[i]) return false;
    return true;
}

}  // namespace fraction
