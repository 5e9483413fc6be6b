// A planted module cycle: two headers that include each other.
#pragma once

#include "qlxxref/planted_cycle_b.h"

int planted_cycle_a();
