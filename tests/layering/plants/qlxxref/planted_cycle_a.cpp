/*
 * Pulls in the header cycle; the function itself only returns 0.
 */
#include "qlxxref/planted_cycle_a.h"

int planted_cycle_a() { return 0; }
