/*
 * Hands the multiplication op to the shared dialogue and exits with its result.
 */
#include "fraction/dialogue.h"
#include "mul/multiplication.h"

int main() { return fraction::run_dialogue(fraction::multiplication); }
