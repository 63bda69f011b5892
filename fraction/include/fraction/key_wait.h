#pragma once

namespace fraction {

// Blocks until one key is pressed on the console and swallows it, without
// echo and without waiting for Enter. Reads the console itself, never
// standard input, so nothing that input still holds can end the wait.
// Returns at once when the process has no console to read.
void wait_for_key();

}  // namespace fraction
