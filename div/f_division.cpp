/*
 * Runs the shared dialogue on division's op and exits with its status.
 */
#include "div/division.h"
#include "fraction/dialogue.h"

int main() { return fraction::run_dialogue(fraction::division); }
