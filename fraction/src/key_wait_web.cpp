#include "fraction/key_wait.h"

#include <unistd.h>

// In WebAssembly the console is whatever runs the module: the page's
// terminal, or nothing at all under node. Both services come from the
// module's host (web/console_library.js), which alone knows which it is.
extern "C" {
void fraction_wait_for_key();
int fraction_is_terminal(int fd);
}

namespace fraction {

// The host drops the keys typed before the wait and resolves on the next
// one; with no console it returns at once. The page's note that the
// program has ended then starts on a line of its own.
void wait_for_key(bool last_line_open) {
    fraction_wait_for_key();
    if (last_line_open && write(STDOUT_FILENO, "\n", 1) < 0) return;
}

bool is_terminal(std::FILE* stream) { return fraction_is_terminal(fileno(stream)) != 0; }

}  // namespace fraction
