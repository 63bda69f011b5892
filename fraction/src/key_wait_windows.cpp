#include "fraction/key_wait.h"

#include <conio.h>

namespace fraction {

// The console's own unechoed, unbuffered key read.
void wait_for_key() { (void)_getch(); }

}  // namespace fraction
